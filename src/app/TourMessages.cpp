// The tour through the messages grid and the settings menu: collecting secrets, the grid and
// its tip, a tile's secret, every entry of the menu, clearing traces, signing out, and another
// demo user signing in who finds nothing of the first one.
#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPushButton>
#include <memory>
#include <set>

#include "app/AppDelegate.h"
#include "app/Tour.h"
#include "core/ServerConfig.h"
#include "model/UserInfo.h"
#include "panels/ClearMarkView.h"
#include "panels/InviteFriends.h"
#include "panels/LogoutView.h"
#include "panels/MainAgainstView.h"
#include "panels/NavSettingAppearView.h"
#include "panels/ShareBlurView.h"
#include "panels/Tips.h"
#include "platform/UrlOpener.h"
#include "screens/feed/FeedSectionMap.h"
#include "screens/feed/MainViewCell.h"
#include "screens/feed/MainViewController.h"
#include "screens/messages/MessageViewController.h"
#include "toolkit/lists/GridView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/MessageComposeViewController.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/overlays/AlertView.h"

namespace {

// The number collected is the smaller of this and the number of secrets in the timeline.
constexpr int kCollect = 5;  // an odd count: the grid's last row has one tile
// Typed into the sign-in form once the first user has signed out.
const QString kDemoPhone = QStringLiteral("13800138000");
const QString kDemoPassword = QStringLiteral("123456");

MainViewController& timeline() {
    return MainViewController::sharedInstance();
}

// What the tour remembers of the first user.
struct FirstUser {
    // Stays 0 until the collecting step runs. The demo user's check requires a signed-in id that
    // differs from it.
    uint64_t userId = 0;
    // Feed ids are recorded before each collect. The demo user's messages must contain none of
    // them.
    std::set<uint64_t> collected;
    int toCollect = 0;
};

// The section map takes the feed count and whether the phone-book entry is pending, and gives the
// section holding the given secret. The row is scrolled to before its cell is asked for; null if
// no section holds it.
MainViewCell* secretRow(int secret) {
    const auto& list = timeline().feedDataArray();
    const FeedSectionMap map(static_cast<int>(list.size()), MainViewController::phoneBookPending());
    for (int section = 0; section < map.sectionCount(); ++section) {
        if (map.rowAt(section).secret != secret) continue;
        TableView* table = timeline().feedTableView();
        table->scrollToRowAtIndexPath({section, 0});
        return qobject_cast<MainViewCell*>(table->cellForRowAtIndexPath({section, 0}));
    }
    return nullptr;
}

// Only a visible overlay of the requested type with its panel present is returned, so a closing
// overlay whose panel is gone does not count.
ShareBlurView* overlayOf(QWidget* root, int32_t type) {
    if (!root) return nullptr;
    for (ShareBlurView* overlay : root->findChildren<ShareBlurView*>())
        if (overlay->blurType() == type && overlay->isVisible() && overlay->panel()) return overlay;
    return nullptr;
}

void press(QWidget* panel, const char* button) {
    if (!panel) return;
    // Buttons are found by object name. A null panel or a missing button presses nothing.
    if (auto* target = panel->findChild<QPushButton*>(QLatin1String(button))) target->click();
}

// Bar buttons are lent to the navigation bar: they are found in the window.
void pressBarButton(QWidget* window, const QString& name) {
    // The first visible match is clicked, so a hidden copy on a screen further down the stack is
    // skipped.
    for (QPushButton* button : window->findChildren<QPushButton*>(name))
        if (button->isVisible()) {
            button->click();
            return;
        }
}

int alertsSaying(QWidget* window, const QString& message) {
    // Counts only visible alerts with exactly this message, so earlier alerts with other messages
    // are left out.
    int count = 0;
    for (const AlertView* alert : window->findChildren<AlertView*>())
        count += alert->isVisible() && alert->message() == message ? 1 : 0;
    return count;
}

template <class List>
bool allRowsOf(const List& list, uint64_t userId) {
    for (const auto& feed : list)
        if (feed->DBUid != userId) return false;
    return true;
}

}  // namespace

void Tour::addMessagesSteps() {
    QWidget* window = delegate_.window();
    // Shared through a pointer so that every step's copied lambdas read the same record of the
    // first user.
    auto first = std::make_shared<FirstUser>();
    auto messages = [this] {
        return qobject_cast<MessageViewController*>(delegate_.window()->topViewController());
    };
    auto menu = [window] { return overlayOf(window, ShareBlurView::kNavSetting); };
    // The menu counts as settled once its panel has reached (0, 80) exactly, meaning its slide has
    // ended.
    auto menuSettled = [menu] {
        ShareBlurView* overlay = menu();
        return overlay && overlay->panel()->pos() == QPoint(0, 80);
    };
    // Back on the messages screen with the menu open, then the entry pressed.
    auto fromMenu = [this, menu](const char* entry) {
        // Screens are popped without animation until the messages screen is on top, or the stack
        // runs out. The menu is opened only when it is not already open, and then the entry is
        // pressed.
        return [this, menu, entry] {
            if (NavigationController* stack =
                    delegate_.window()->topViewController()->navigationController()) {
                while (stack->topViewController() &&
                       !stack->topViewController()->inherits("MessageViewController"))
                    stack->popViewControllerAnimated(false);
            }
            if (!menu()) pressBarButton(delegate_.window(), QStringLiteral("messageSetting"));
            if (ShareBlurView* overlay = menu()) press(overlay->panel(), entry);
        };
    };

    step(
        QStringLiteral("secrets-collected"),
        [this, first] {
            // Collecting starts from the timeline's root, with no detail left open from earlier
            // steps.
            if (NavigationController* stack =
                    delegate_.window()->topViewController()->navigationController())
                stack->popToRootViewControllerAnimated(false);
            first->userId = UserInfo::myselfInstance().userId;
            first->toCollect =
                std::min(kCollect, static_cast<int>(timeline().feedDataArray().size()));
            // Each cell is skipped when it cannot be found, which leaves fewer alerts than
            // toCollect and lets the step time out. For example, with 3 secrets in the timeline,
            // toCollect is 3 and exactly 3 alerts are needed; with none, the step cannot pass.
            for (int secret = 0; secret < first->toCollect; ++secret) {
                MainViewCell* cell = secretRow(secret);
                if (!cell) continue;
                first->collected.insert(cell->feed()->feedId);
                // The cell's other button opens the overlay inside the cell's content view. It is
                // closed again after collecting, so the next cell's button can be reached.
                cell->findChild<QPushButton*>(QStringLiteral("otherBtn"))->click();
                if (ShareBlurView* actions =
                        overlayOf(cell->contentView(), ShareBlurView::kMainAgainst)) {
                    press(actions->mainAgainst(), "collectionBtn");
                    actions->removeFromSuperview();
                }
            }
        },
        [window, first] {
            return first->toCollect > 0 &&
                   alertsSaying(window, QStringLiteral("收藏成功")) == first->toCollect;
        });
    step(
        QStringLiteral("messages-tip"),
        [this, window] {
            dismissAlerts();
            // The list is scrolled back to the top before the left bar button opens the messages
            // screen.
            timeline().feedTableView()->setContentOffset(0);
            pressBarButton(window, QStringLiteral("leftBarBtn"));
        },
        [window, messages, first] {
            MessageViewController* screen = messages();
            // At least the ones collected here: the secrets commented on and written before
            // are collected too.
            return screen && screen->messageDataArray().size() >= first->collected.size() &&
                   overlayOf(window, ShareBlurView::kTips);
        });
    step(
        QStringLiteral("messages-grid"),
        [window] {
            if (ShareBlurView* tip = overlayOf(window, ShareBlurView::kTips))
                press(tip->tip(), "okBtn");
        },
        [this, window] {
            // The tip must be gone, so the grid is photographed without it.
            return onScreen("MessageViewController") && !overlayOf(window, ShareBlurView::kTips);
        });
    step(
        QStringLiteral("messages-tile-detail"),
        [messages] {
            // Opens the first tile as if it were tapped; the step passes once the detail screen is
            // shown.
            if (MessageViewController* screen = messages())
                screen->didSelectItemAtIndexPath(*screen->messageCollectView(), {0, 0});
        },
        [this] { return onScreen("DetailSecretViewController"); });
    step(
        QStringLiteral("settings-menu"),
        [this, window] {
            // Pops the detail opened from the tile, so the settings button is on screen again.
            if (NavigationController* stack =
                    delegate_.window()->topViewController()->navigationController())
                stack->popViewControllerAnimated(false);
            pressBarButton(window, QStringLiteral("messageSetting"));
        },
        menuSettled);
    step(QStringLiteral("settings-invite-friends"), fromMenu("inviteFriend"),
         [window] { return overlayOf(window, ShareBlurView::kInviteFriends) != nullptr; });
    auto composer = [window]() -> MessageComposeViewController* {
        // Only a composer whose navigation controller has reached (0, 0) counts, meaning it has
        // fully slid in.
        for (auto* found : window->findChildren<MessageComposeViewController*>())
            if (found->isVisible() && found->navigationController() &&
                found->navigationController()->pos() == QPoint(0, 0))
                return found;
        return nullptr;
    };
    step(
        QStringLiteral("settings-invite-message"),
        [window] {
            if (ShareBlurView* invitation = overlayOf(window, ShareBlurView::kInviteFriends))
                press(invitation->inviteNavSetting(), "inviteMessageBtn");
        },
        [composer] { return composer() != nullptr; });
    step(
        QStringLiteral("settings-invite-closed"),
        [window, composer] {
            // The composer is cancelled before the invitation is closed. The reached check
            // requires the menu to be still open after both.
            if (MessageComposeViewController* open = composer()) open->cancel();
            if (ShareBlurView* invitation = overlayOf(window, ShareBlurView::kInviteFriends))
                press(invitation->inviteNavSetting(), "btnClose");
        },
        [window, composer, menu] {
            return !composer() && !overlayOf(window, ShareBlurView::kInviteFriends) && menu();
        });
    struct Entry {
        const char* name;
        const char* button;
        const char* screen;
    };
    for (const Entry& entry :
         {Entry{"settings-frequent-questions", "frequentQuestion",
                "FrequentQuestionViewController"},
          Entry{"settings-feedback", "suggestFeedBack", "SuggestViewController"},
          Entry{"settings-change-password", "changePW", "ChangepwViewController"}}) {
        // Each entry names string literals, so the pointers captured into the lambdas stay valid
        // after the loop. A step passes when its screen is shown and the menu has closed.
        step(QString::fromLatin1(entry.name), fromMenu(entry.button),
             [this, menu, entry] { return onScreen(entry.screen) && !menu(); });
    }
    step(
        QStringLiteral("settings-rate"),
        [fromMenu] {
            // No store application on a desktop: the link is handed on and nothing opens.
            UrlOpener::setHandler([](const QUrl&) { return false; });
            fromMenu("markForMe")();
        },
        [menuSettled] {
            const auto& opened = UrlOpener::openedUrls();
            return menuSettled() && !opened.empty() &&
                   opened.back() == QUrl(ServerConfig::current().reviewPageUrl());
        });
    step(QStringLiteral("settings-sign-out-dialog"), fromMenu("logOut"),
         [window] { return overlayOf(window, ShareBlurView::kLogout) != nullptr; });
    step(
        QStringLiteral("settings-sign-out-no"),
        [window] {
            // Pressing no must leave the menu open and settled, with the sign-out dialog gone.
            if (ShareBlurView* dialog = overlayOf(window, ShareBlurView::kLogout))
                press(dialog->logout(), "noBtn");
        },
        [window, menuSettled] {
            return !overlayOf(window, ShareBlurView::kLogout) && menuSettled();
        });
    step(QStringLiteral("settings-clear-traces-dialog"), fromMenu("clearSpoor"),
         [window] { return overlayOf(window, ShareBlurView::kClearMark) != nullptr; });
    step(
        QStringLiteral("settings-clear-traces-mark"),
        [window] {
            if (ShareBlurView* dialog = overlayOf(window, ShareBlurView::kClearMark))
                press(dialog->clearMark(), "okBtn");
        },
        [window] {
            // The dialog has gone and the mark stands alone on its overlay.
            for (ShareBlurView* overlay : window->findChildren<ShareBlurView*>()) {
                // An overlay of this type that still holds its dialog is skipped. The step passes
                // once the mark label's direct parent is the overlay itself.
                if (overlay->blurType() != ShareBlurView::kClearMark || overlay->clearMark())
                    continue;
                if (auto* mark = overlay->findChild<QLabel*>(QStringLiteral("littleMarkView")))
                    return mark->parentWidget() == overlay;
            }
            return false;
        });
    step(
        QStringLiteral("messages-refilled-after-clearing"),
        [menu] {
            // A tap on the menu's overlay closes it. The check then needs the messages to still
            // hold at least the collected count.
            if (ShareBlurView* overlay = menu()) overlay->tapAction();
        },
        [window, messages, first, menu] {
            MessageViewController* screen = messages();
            return screen && !menu() && !overlayOf(window, ShareBlurView::kClearMark) &&
                   screen->messageDataArray().size() >= first->collected.size();
        });
    step(QStringLiteral("sign-out-dialog"), fromMenu("logOut"),
         [window] { return overlayOf(window, ShareBlurView::kLogout) != nullptr; });
    step(
        QStringLiteral("sign-out"),
        [window] {
            // Pressing yes signs out; the step passes once the splash screen is shown.
            if (ShareBlurView* dialog = overlayOf(window, ShareBlurView::kLogout))
                press(dialog->logout(), "yesBtn");
        },
        [this] { return onScreen("SplashViewController"); });
    step(
        QStringLiteral("sign-in-as-demo-user"),
        [this] { click(QStringLiteral("OldUserBtnAction")); },
        [this] { return onScreen("OldUserLoginViewController"); });
    step(
        QStringLiteral("demo-user-timeline"),
        [this] {
            // The demo phone and password are typed into the sign-in form, then sign-in is
            // pressed.
            type(QStringLiteral("phoneNum"), kDemoPhone);
            type(QStringLiteral("secretNum"), kDemoPassword);
            click(QStringLiteral("loginBtn"));
        },
        [this, first] {
            const uint64_t me = UserInfo::myselfInstance().userId;
            const auto& list = timeline().feedDataArray();
            // The signed-in id must be set and differ from the first user's, and every loaded
            // timeline row must belong to it.
            return onScreen("MainViewController") && me != 0 && me != first->userId &&
                   !list.empty() && allRowsOf(list, me);
        });
    step(
        QStringLiteral("demo-user-messages"),
        [window] { pressBarButton(window, QStringLiteral("leftBarBtn")); },
        [messages, first] {
            MessageViewController* screen = messages();
            if (!screen) return false;
            const auto& list = screen->messageDataArray();
            // An empty list counts only once the notice's alpha has passed 0.99, so a list that
            // has not loaded yet does not pass as empty.
            const bool answered = !list.empty() || screen->noticeAlpha() > 0.99;
            bool none = allRowsOf(list, UserInfo::myselfInstance().userId);
            // Every message must belong to the demo user, and none may carry a feed id the first
            // user collected.
            for (const auto& feed : list)
                none = none && !first->collected.contains(feed->feedId);
            return answered && none;
        });
}
