// The tour through a secret's detail: a friend's secret with its comments, the header pulled,
// a comment written and shown as the newest floor, a comment liked and un-liked, one's own
// comment refusing a like, the top bar's picture, and a secret from outside the circle with
// its locked input.
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <memory>

#include "app/AppDelegate.h"
#include "app/Tour.h"
#include "model/Feed.h"
#include "screens/feed/DetailInputView.h"
#include "screens/feed/DetailSecretViewController.h"
#include "screens/feed/DetailViewCell.h"
#include "screens/feed/MainViewController.h"
#include "toolkit/controls/DelegateTextField.h"
#include "toolkit/controls/KeyboardEmulator.h"
#include "toolkit/controls/RemoteImageView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/overlays/ActivityIndicator.h"

namespace {

// Written as the comment, then matched exactly as the text of the newest entry in the detail's
// comments.
const QString kComment = QStringLiteral("抱抱你，一切都会好起来的");
// A secret counts as in the circle only when its address equals this text exactly.
const QString kCircle = QStringLiteral("朋友圈");

// A secret of the timeline (not the first, which the timeline's steps reported): the circle's
// one with the most comments, or one from outside the circle.
std::shared_ptr<Feed> pickSecret(bool inCircle) {
    // The loop starts at index 1, skipping the first secret. Secrets with an empty address never
    // qualify. With inCircle false, any other non-empty address qualifies.
    const auto& secrets = MainViewController::sharedInstance().feedDataArray();
    std::shared_ptr<Feed> best;
    for (std::size_t i = 1; i < secrets.size(); ++i) {
        const std::shared_ptr<Feed>& feed = secrets[i];
        if ((feed->addressStr == kCircle) != inCircle || feed->addressStr.isEmpty()) continue;
        // Because the comparison is strict, the earlier secret wins a tie. For example, with
        // comment counts 3, 5 and 5, the first 5 is kept.
        if (!best || feed->commentNum > best->commentNum) best = feed;
    }
    return best;
}

void openSecret(bool inCircle) {
    // When no secret qualifies, nothing opens, and the step's reached check times out.
    if (const std::shared_ptr<Feed> feed = pickSecret(inCircle))
        MainViewController::sharedInstance().gotoDetailViewCtl(feed, true);
}

// A finger on the list: pressed, moved, and let go when asked.
void touch(TableView* table, QEvent::Type type, int y) {
    QWidget* viewport = table->viewport();
    // Every touch lands at x 160. y is in the viewport's coordinates, which the global position is
    // derived from.
    const QPointF at(160, y);
    // A release reports no buttons still held; a press or a move reports the left button as down.
    QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// The row of the comment, scrolled into the middle of the list.
DetailViewCell* rowOf(DetailSecretViewController* detail, int index) {
    TableView* table = detail->detailTableView();
    // The row is scrolled to the middle without animation before its cell is asked for. The cast
    // gives null if the cell is not a DetailViewCell.
    table->scrollToRowAtIndexPath({0, index}, TableView::ScrollPosition::Middle, false);
    return qobject_cast<DetailViewCell*>(table->cellForRowAtIndexPath({0, index}));
}

// Gives the index of the first comment whose like state equals state, or -1 when there is none or
// detail is null. The steps use 0 for not liked, 1 for liked, and -1 for the tour's own comment.
int indexOfState(DetailSecretViewController* detail, int32_t state) {
    if (!detail) return -1;
    const auto& comments = detail->dataArray();
    for (std::size_t i = 0; i < comments.size(); ++i)
        if (static_cast<int32_t>(comments[i]->isOwnZanComment) == state) return static_cast<int>(i);
    return -1;
}

void pressLike(DetailSecretViewController* detail, int index) {
    // A negative index, which indexOfState gives when nothing matches, presses nothing.
    if (!detail || index < 0) return;
    if (DetailViewCell* cell = rowOf(detail, index))
        cell->findChild<QPushButton*>(QStringLiteral("detailLikeBtn"))->click();
}

}  // namespace

void Tour::addDetailSteps() {
    // Null unless the detail screen is both on screen and the top view controller, so every check
    // below can test it first.
    auto detail = [this]() -> DetailSecretViewController* {
        if (!onScreen("DetailSecretViewController")) return nullptr;
        return qobject_cast<DetailSecretViewController*>(delegate_.window()->topViewController());
    };
    // Runs on the detail screen when it is there; a step whose screen is gone times out.
    auto onDetail = [detail](std::function<void(DetailSecretViewController*)> act) {
        return [detail, act] {
            if (DetailSecretViewController* screen = detail()) act(screen);
        };
    };
    // Exact equality: true only once the input view has come to rest directly above the emulated
    // keyboard, not part-way through its move.
    auto lifted = [detail] {
        DetailSecretViewController* screen = detail();
        return screen && screen->inputView()->y() == screen->height() -
                                                         KeyboardEmulator::kKeyboardHeight -
                                                         DetailInputView::kHeight;
    };
    step(
        QStringLiteral("detail-friend-secret"), [] { openSecret(true); },
        [detail] {
            DetailSecretViewController* screen = detail();
            // An empty comment list counts only when the secret has no comments at all. Otherwise
            // the step waits for the comments to load.
            return screen && screen->canComment() == 1 &&
                   (!screen->dataArray().empty() || screen->signalFeed()->commentNum == 0);
        });
    step(QStringLiteral("detail-header-pulled"), onDetail([](DetailSecretViewController* screen) {
             // The finger goes down at y 200 and moves in 10-pixel steps to 360: 16 moves and 160
             // pixels in all, well past the 60 the reached check needs. It stays pressed until the
             // next step.
             touch(screen->detailTableView(), QEvent::MouseButtonPress, 200);
             for (int y = 210; y <= 360; y += 10)
                 touch(screen->detailTableView(), QEvent::MouseMove, y);
         }),
         [detail] { return detail() && detail()->detailTableView()->pullDistance() > 60; });
    step(QStringLiteral("detail-writing-a-comment"),
         onDetail([](DetailSecretViewController* screen) {
             // The finger is lifted at the same y where the drag ended. The reached check waits
             // for the pull to spring back to 0.
             touch(screen->detailTableView(), QEvent::MouseButtonRelease, 360);
             DelegateTextField* field = screen->inputView()->commentTextField();
             // The keyboard comes with the focus, which only an active window hands out.
             QApplication::setActiveWindow(screen->window());
             field->setFocus();
             // The text is set directly on the field, not typed.
             field->setText(kComment);
         }),
         [detail, lifted] { return lifted() && detail()->detailTableView()->pullDistance() == 0; });
    step(QStringLiteral("detail-comment-sent"),
         onDetail([](DetailSecretViewController* screen) { screen->sendBtnAction(); }), [detail] {
             DetailSecretViewController* screen = detail();
             // The check waits while the send is still under way; the newest comment is the last
             // entry.
             if (!screen || screen->isSendingComment() || screen->dataArray().empty()) return false;
             const Comment& newest = *screen->dataArray().back();
             return newest.comment == kComment &&
                    static_cast<int32_t>(newest.isOwnZanComment) == -1;
         });
    step(QStringLiteral("detail-newest-floor"), onDetail([](DetailSecretViewController* screen) {
             TableView* table = screen->detailTableView();
             // Jumps to the bottom of the list. The reached check also needs the input view back
             // at the bottom edge, meaning the keyboard is gone after the send.
             table->setContentOffset(table->maxContentOffset());
         }),
         [detail] {
             DetailSecretViewController* screen = detail();
             if (!screen) return false;
             TableView* table = screen->detailTableView();
             return table->contentOffset() == table->maxContentOffset() &&
                    screen->inputView()->y() == screen->height() - DetailInputView::kHeight;
         });
    step(QStringLiteral("detail-comment-liked"), onDetail([](DetailSecretViewController* screen) {
             // Likes the first comment not yet liked. The step passes once any comment shows as
             // liked.
             pressLike(screen, indexOfState(screen, 0));
         }),
         [detail] { return indexOfState(detail(), 1) >= 0; });
    // Liked once more, the like is taken back (2/2 with operation 7).
    auto liked = std::make_shared<int>(-1);
    step(QStringLiteral("detail-comment-like-taken-back"),
         onDetail([liked](DetailSecretViewController* screen) {
             *liked = indexOfState(screen, 1);
             pressLike(screen, *liked);
         }),
         [detail, liked] {
             // The check reads the same row the action pressed, by the index the action stored.
             return detail() && *liked >= 0 &&
                    detail()->dataArray()[static_cast<std::size_t>(*liked)]->isOwnZanComment == 0;
         });
    step(QStringLiteral("detail-own-comment-not-likeable"),
         onDetail([](DetailSecretViewController* screen) {
             // Presses like on the tour's own comment (state -1); only the alert is expected.
             pressLike(screen, indexOfState(screen, -1));
         }),
         [this] { return alertShows(QStringLiteral("不能赞自己...")); });
    step(
        QStringLiteral("detail-top-bar-picture"),
        [this, detail] {
            // The alert is dismissed and the window made active again, so the field can take the
            // focus and the keyboard comes up.
            dismissAlerts();
            if (DetailSecretViewController* screen = detail()) {
                QApplication::setActiveWindow(screen->window());
                screen->inputView()->commentTextField()->setFocus();
            }
        },
        [detail, lifted] {
            if (!lifted()) return false;
            // With the keyboard up the list scrolls further: far enough for the header to go.
            TableView* table = detail()->detailTableView();
            table->setContentOffset(table->maxContentOffset());
            // The picture counts once the top bar's image view holds a non-null image.
            return !detail()->imgView()->image().isNull();
        });
    step(QStringLiteral("detail-closed"), onDetail([](DetailSecretViewController* screen) {
             // The focus is dropped before going back, so the keyboard is not left up over the
             // timeline.
             screen->inputView()->commentTextField()->clearFocus();
             screen->back();
         }),
         [this] { return onScreen("MainViewController"); });
    step(
        QStringLiteral("detail-outside-circle"), [] { openSecret(false); },
        [detail] { return detail() && detail()->canComment() == 2; });
    step(QStringLiteral("detail-outside-circle-closed"),
         onDetail([](DetailSecretViewController* screen) { screen->back(); }),
         [this] { return onScreen("MainViewController"); });
}
