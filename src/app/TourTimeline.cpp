// The tour through the timeline: secrets and cards, a like, the share and actions panels, the
// report reasons, the one-time tips, a pull to refresh and the phone-book card.
#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include "app/AppDelegate.h"
#include "app/Tour.h"
#include "panels/MainAgainstView.h"
#include "panels/ReportReasonView.h"
#include "panels/ShareBlurView.h"
#include "panels/Tips.h"
#include "screens/feed/FeedSectionMap.h"
#include "screens/feed/MainViewCell.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/lists/RefreshControl.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/overlays/AlertView.h"

namespace {

// The timeline is one shared controller, and every helper below reads its table and its data
// through this accessor.
MainViewController& timeline() {
    return MainViewController::sharedInstance();
}

// Counts the entries of the feed's data array. The section map uses this count to place the card
// rows among the secrets.
int secretCount() {
    return static_cast<int>(timeline().feedDataArray().size());
}

// Scrolls the section to the top and gives its row.
TableViewCell* rowAt(int section) {
    // A section out of range gives nullptr without scrolling; this includes the -1 that sectionOf
    // returns for an absent kind, so steps can pass a search result straight in. The scroll comes
    // before the lookup so the row is on screen when its cell is asked for.
    TableView* table = timeline().feedTableView();
    if (section < 0 || section >= table->numberOfSections()) return nullptr;
    table->scrollToRowAtIndexPath({section, 0});
    return table->cellForRowAtIndexPath({section, 0});
}

// Gives nullptr both when rowAt found nothing and when the row is not a MainViewCell, such as a
// card row.
MainViewCell* secretRowAt(int section) {
    return qobject_cast<MainViewCell*>(rowAt(section));
}

// The section of the first row of a kind.
int sectionOf(FeedSectionMap::Kind kind) {
    // Builds a fresh map from the current secret count and the pending phone-book flag, so the
    // answer follows the list as it stands now. The first matching section wins.
    const FeedSectionMap map(secretCount(), MainViewController::phoneBookPending());
    for (int section = 0; section < map.sectionCount(); ++section)
        if (map.rowAt(section).kind == kind) return section;
    return -1;
}

// Searches every descendant of root and returns the first visible ShareBlurView the predicate
// accepts. A null root gives nullptr, so callers can pass the content view of a cell that was not
// found.
ShareBlurView* overlayWith(QWidget* root, const std::function<bool(ShareBlurView*)>& has) {
    if (!root) return nullptr;
    for (ShareBlurView* overlay : root->findChildren<ShareBlurView*>())
        if (overlay->isVisible() && has(overlay)) return overlay;
    return nullptr;
}

// Tip overlays are told apart only by their integer "tag" property, which the tip steps match
// against 20, 30, 40 or 50.
ShareBlurView* tipOverlay(MainViewCell* cell, int tag) {
    return cell ? overlayWith(cell->contentView(),
                              [tag](ShareBlurView* o) { return o->property("tag").toInt() == tag; })
                : nullptr;
}

// Removes every ShareBlurView under root, visible or hidden. Unlike overlayWith, it needs a
// non-null root.
void closeOverlays(QWidget* root) {
    for (ShareBlurView* overlay : root->findChildren<ShareBlurView*>())
        overlay->removeFromSuperview();
}

// A finger on the timeline's rows, in the list's own coordinates.
void touchTimeline(QEvent::Type type, int y) {
    // Events go to the viewport, where the rows are drawn, at a fixed x of 160. Press and move
    // hold the left button, while a release reports no held buttons, as a real drag does.
    QWidget* viewport = timeline().feedTableView()->viewport();
    const QPointF at(160, y);
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    // sendEvent delivers synchronously, so the table has handled each event of the drag before the
    // next one is built.
    QApplication::sendEvent(viewport, &event);
}

bool pulledFarEnough() {
    return timeline().feedTableView()->pullDistance() >= RefreshControl::kTriggerDistance;
}

// Does nothing when the cell or its tip overlay is gone. Otherwise it clicks the tip's okBtn, and
// the matching confirmed step then waits for the overlay to disappear.
void pressOk(MainViewCell* cell, int tag) {
    if (ShareBlurView* overlay = tipOverlay(cell, tag))
        overlay->tip()->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
}

}  // namespace

void Tour::pullTimeline() {
    // The offset is reset to 0 before the drag starts.
    timeline().feedTableView()->setContentOffset(0);
    // A press at y 80 is followed by twelve moves, 100, 120, and so on up to 320, with the finger
    // left down at 320.
    touchTimeline(QEvent::MouseButtonPress, 80);
    for (int y = 100; y <= 320; y += 20)
        touchTimeline(QEvent::MouseMove, y);
}

// Sends the release at 320, where pullTimeline left the finger, only if the pull reached the
// trigger distance. Otherwise it sends nothing and returns false.
bool Tour::letGoOfTimeline() {
    if (!pulledFarEnough()) return false;
    touchTimeline(QEvent::MouseButtonRelease, 320);
    return true;
}

void Tour::addTimelineSteps() {
    // Captured by the steps whose overlays are searched for outside a cell: the report reasons,
    // the report confirmation and the tips' clean-up.
    QWidget* window = delegate_.window();
    // The second and third secrets: the first one is what the sign-up's picture shows.
    step(
        QStringLiteral("timeline-secrets"), [] { rowAt(1); },
        [] {
            // Needs at least two secrets, a secret cell at section 1, and a list scrolled away
            // from its top. The secretRowAt call in the check scrolls to that row again.
            return secretCount() >= 2 && secretRowAt(1) != nullptr &&
                   timeline().feedTableView()->contentOffset() > 0;
        });
    // Each card step scrolls to the first row of its kind. The check repeats the lookup, so it
    // fails for as long as the map has no row of that kind.
    step(
        QStringLiteral("timeline-question-card"),
        [] { rowAt(sectionOf(FeedSectionMap::Kind::Question)); },
        [] { return rowAt(sectionOf(FeedSectionMap::Kind::Question)) != nullptr; });
    step(
        QStringLiteral("timeline-friend-number-card"),
        [] { rowAt(sectionOf(FeedSectionMap::Kind::FriendNum)); },
        [] { return rowAt(sectionOf(FeedSectionMap::Kind::FriendNum)) != nullptr; });
    step(
        QStringLiteral("timeline-like"),
        [] {
            if (MainViewCell* cell = secretRowAt(0))
                cell->findChild<QPushButton*>(QStringLiteral("likeBtn"))->click();
        },
        [] {
            // Liked, and the heart's jump is over.
            const auto& list = timeline().feedDataArray();
            MainViewCell* cell = secretRowAt(0);
            // An empty list or a missing cell fails the check rather than indexing into the list.
            // isOwnZanFeed equal to 1 is the liked state on the data, and a like button with no
            // graphics effect is taken as the jump being over.
            return !list.empty() && list[0]->isOwnZanFeed == 1 && cell &&
                   !cell->findChild<QPushButton*>(QStringLiteral("likeBtn"))->graphicsEffect();
        });
    step(
        QStringLiteral("share-panel"),
        [] {
            if (MainViewCell* cell = secretRowAt(0))
                cell->findChild<QPushButton*>(QStringLiteral("cellShareBtn"))->click();
        },
        [] {
            // The share panel counts as open when a visible overlay inside the first secret's cell
            // has a cellShare view.
            return overlayWith(secretRowAt(0) ? secretRowAt(0)->contentView() : nullptr,
                               [](ShareBlurView* o) { return o->cellShare() != nullptr; });
        });
    step(
        QStringLiteral("actions-panel"),
        [] {
            MainViewCell* cell = secretRowAt(0);
            if (!cell) return;
            // Clears the share overlay left by the previous step before the actions button is
            // pressed.
            closeOverlays(cell->contentView());
            cell->findChild<QPushButton*>(QStringLiteral("otherBtn"))->click();
        },
        [] {
            return overlayWith(secretRowAt(0) ? secretRowAt(0)->contentView() : nullptr,
                               [](ShareBlurView* o) { return o->mainAgainst() != nullptr; });
        });
    step(
        QStringLiteral("report-reasons"),
        [] {
            // Presses the report button of the open actions overlay in the first cell. It does
            // nothing if no such overlay is showing.
            if (ShareBlurView* actions =
                    overlayWith(secretRowAt(0)->contentView(),
                                [](ShareBlurView* o) { return o->mainAgainst() != nullptr; }))
                actions->mainAgainst()
                    ->findChild<QPushButton*>(QStringLiteral("againstBtn"))
                    ->click();
        },
        [window] {
            // The reasons overlay is looked for across the whole window, not just inside the cell.
            return overlayWith(window, [](ShareBlurView* o) { return o->reason() != nullptr; });
        });
    step(
        QStringLiteral("reported"),
        [window] {
            // Picks the first reason button, reasonBtn0. The step passes once alertShows finds an
            // alert with the given text.
            if (ShareBlurView* reasons =
                    overlayWith(window, [](ShareBlurView* o) { return o->reason() != nullptr; }))
                reasons->reason()->findChild<QPushButton*>(QStringLiteral("reasonBtn0"))->click();
        },
        [this] { return alertShows(QStringLiteral("举报成功")); });
    // The tips stand over sections 5, 6, 9 and 10 of a list of four or more secrets.
    struct TipStep {
        const char* name;
        // The section whose row carries this tip.
        int section;
        // The value of the overlay's "tag" property that identifies this tip.
        int tag;
    };
    // Each tip adds two steps, the tip showing and the tip confirmed, so the four tips add eight
    // steps.
    for (const TipStep& tip :
         {TipStep{"tip-share", 5, 20}, TipStep{"tip-like", 6, 30},
          TipStep{"tip-outside-circle", 9, 40}, TipStep{"tip-circle", 10, 50}}) {
        step(
            QString::fromLatin1(tip.name),
            [this, window, tip] {
                // Clears what the report steps left behind: alerts, overlays in the first cell (or
                // in the whole window when there is no such cell), and the window's reason
                // overlays. It then reloads the table before scrolling to the tip's section.
                dismissAlerts();
                closeOverlays(secretRowAt(0) ? secretRowAt(0)->contentView() : window);
                for (ShareBlurView* reasons : window->findChildren<ShareBlurView*>())
                    if (reasons->reason()) reasons->removeFromSuperview();
                timeline().feedTableView()->reloadData();
                rowAt(tip.section);
            },
            [tip] {
                MainViewCell* cell = secretRowAt(tip.section);
                // With fewer than four secrets, or no secret cell at the section, the step passes
                // at once.
                if (!cell || secretCount() < 4) return true;  // no tip due: nothing to see
                const QString address = cell->feed()->addressStr;
                // Whether a tip is due depends on the secret's address. Tag 40 needs a non-empty
                // address without "朋友"; tag 50 needs an empty address or one containing "朋友圈";
                // tags 20 and 30 are always due. For example, an empty address makes tag 40 not
                // due and tag 50 due.
                const bool due =
                    tip.tag == 40 ? !address.isEmpty() && !address.contains(QStringLiteral("朋友"))
                    : tip.tag == 50
                        ? address.isEmpty() || address.contains(QStringLiteral("朋友圈"))
                        : true;
                // Passes when the overlay's presence matches whether it is due, so a tip that is
                // absent and not due also passes.
                return (tipOverlay(cell, tip.tag) != nullptr) == due;
            });
        step(
            QString::fromLatin1(tip.name) + QStringLiteral("-confirmed"),
            [tip] { pressOk(secretRowAt(tip.section), tip.tag); },
            [tip] { return tipOverlay(secretRowAt(tip.section), tip.tag) == nullptr; });
    }
    // Held down: the picture shows the rows pulled down and the spinner's arc. The finger
    // lets go before signing out (letGoOfTimeline), which refreshes the list.
    step(
        QStringLiteral("pull-to-refresh"), [this] { pullTimeline(); },
        [] { return pulledFarEnough(); });
}

void Tour::addPhoneBookSteps() {
    step(
        QStringLiteral("phone-book-card"),
        [] {
            timeline().updatePhoneBook();  // no address book: it stays to be asked for
            // Reloads after the phone-book update so the table's rows follow the current pending
            // flag before the card's section is looked up.
            timeline().feedTableView()->reloadData();
            rowAt(sectionOf(FeedSectionMap::Kind::PhoneBook));
        },
        [] {
            // Passes only while the phone-book request is still pending and its card row can be
            // found.
            return MainViewController::phoneBookPending() &&
                   rowAt(sectionOf(FeedSectionMap::Kind::PhoneBook)) != nullptr;
        });
    step(
        QStringLiteral("phone-book-request"),
        [] {
            if (TableViewCell* card = rowAt(sectionOf(FeedSectionMap::Kind::PhoneBook)))
                card->findChild<QPushButton*>(QStringLiteral("handleBtn"))->click();
        },
        [this] {
            // The permission overlay is searched for across the whole window, matched by its
            // allowPhoneBook view.
            return overlayWith(delegate_.window(),
                               [](ShareBlurView* o) { return o->allowPhoneBook() != nullptr; });
        });
}
