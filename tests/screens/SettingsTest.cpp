/*
 * Tests the settings menu opened from the messages screen's "messageSetting" button: its layout
 * over the blurred overlay, where each entry leads, the invitation text message, the sign-out
 * dialog and the sign-out itself. The fixture builds on MessagesFixture, installs a URL handler
 * that accepts every URL and empties the recorded URLs, then drops the handler in TearDown.
 * Overlays are found by ShareBlurView type among the window's visible descendants, so a dialog
 * opened over the menu is told apart from the menu. Between table cases the window is rebuilt so
 * each case opens the menu on a fresh screen stack.
 */
#include <QLabel>
#include <QTest>

#include "core/ServerConfig.h"
#include "model/UserInfo.h"
#include "panels/ClearMarkView.h"
#include "panels/InviteFriends.h"
#include "panels/LogoutView.h"
#include "panels/NavSettingAppearView.h"
#include "panels/ShareBlurView.h"
#include "platform/UrlOpener.h"
#include "screens/MessagesFixture.h"
#include "screens/account/SplashViewController.h"
#include "screens/feed/MainViewController.h"
#include "screens/messages/MessageViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/navigation/MessageComposeViewController.h"
#include "toolkit/navigation/NavigationController.h"

namespace {

class SettingsTest : public MessagesFixture {
  protected:
    void SetUp() override {
        MessagesFixture::SetUp();
        // Returning true lets opening succeed without leaving the test; the recorded list is
        // emptied so the count checked after the entry loop holds this test's URLs only.
        UrlOpener::setHandler([](const QUrl&) { return true; });
        UrlOpener::clearOpenedUrls();
    }
    void TearDown() override {
        // Cleared before the base TearDown so no later test inherits this handler.
        UrlOpener::setHandler(nullptr);
        MessagesFixture::TearDown();
    }
    // The messages screen with its menu open.
    NavSettingAppearView* openMenu() {
        // Kept in the member so tests and onSplash can compare the top screen with it; each call
        // opens a new messages screen in the current window.
        messages = openMessages();
        window->findChild<QPushButton*>(QStringLiteral("messageSetting"))->click();
        advance(2);  // the spring settles
        // Null when no menu overlay was built, which is why callers assert on the result.
        return messages->menuOverlay() ? messages->menuOverlay()->navSettingAppear() : nullptr;
    }
    void press(QWidget* panel, const char* button) {
        auto* target = panel->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(target, nullptr) << button;
        target->click();
    }
    // The visible overlays of a type, newest last.
    std::vector<ShareBlurView*> overlays(int32_t type) const {
        std::vector<ShareBlurView*> found;
        // findChildren searches every descendant of the window; hidden overlays are skipped so one
        // hidden but not yet deleted is not counted.
        for (ShareBlurView* overlay : window->findChildren<ShareBlurView*>())
            if (overlay->blurType() == type && overlay->isVisible()) found.push_back(overlay);
        return found;
    }
    ShareBlurView* overlay(int32_t type) const {
        const auto found = overlays(type);
        return found.empty() ? nullptr : found.back();
    }
    // The splash screen is a shared instance, so being on it is a pointer comparison with the top
    // screen.
    bool onSplash() const { return screen() == &SplashViewController::sharedInstance(); }

    MessageViewController* messages = nullptr;
};

}  // namespace

TEST_F(SettingsTest, TheMenuOpensOverABlurredPictureWithItsEntries) {
    NavSettingAppearView* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    // Opening the menu must itself log "app_setting".
    EXPECT_EQ(events().last(), QStringLiteral("app_setting"));
    ShareBlurView* host = messages->menuOverlay();
    // The overlay hangs off the navigation controller yet covers the whole window, and the settled
    // menu sits at y 80.
    EXPECT_EQ(host->parentWidget(), messages->navigationController());
    EXPECT_EQ(host->geometry(), window->rect());
    EXPECT_EQ(menu->pos(), QPoint(0, 80));
    EXPECT_NE(host->findChild<QPushButton*>(QStringLiteral("closeButton")), nullptr);
    for (const char* name : {"inviteFriend", "frequentQuestion", "suggestFeedBack", "changePW",
                             "markForMe", "logOut", "clearSpoor"}) {
        auto* button = menu->findChild<QPushButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        EXPECT_FALSE(button->accessibleName().isEmpty()) << name;
        // Each entry must carry an accessible name and lie wholly inside the menu's bounds.
        EXPECT_TRUE(menu->rect().contains(button->geometry())) << name;
    }
    auto* commit = menu->findChild<QLabel*>(QStringLiteral("commitLabel"));
    // Polishing applies the style first, so the palette read below is the styled one.
    commit->ensurePolished();
    EXPECT_EQ(commit->palette().color(QPalette::WindowText), QColor(Qt::white));

    host->findChild<QPushButton*>(QStringLiteral("closeButton"))->click();
    // 0.6 seconds covers the closing animation; afterwards no visible menu overlay may remain.
    advance(0.6);
    EXPECT_TRUE(overlays(ShareBlurView::kNavSetting).empty());
}

TEST_F(SettingsTest, ScreenEntriesSlideTheMenuOutAndTheOthersLeaveItOpen) {
    struct Case {
        const char* button;
        QStringList events;
        const char* pushed;  // the screen the entry opens, or none
        int32_t dialog;      // the overlay the entry opens on top, or 0
    };
    for (const Case& c : {
             Case{"frequentQuestion", {"faq"}, "FrequentQuestionViewController", 0},
             Case{"suggestFeedBack", {"feed_back"}, "SuggestViewController", 0},
             Case{"changePW", {"change_password"}, "ChangepwViewController", 0},
             Case{"inviteFriend", {"share"}, nullptr, ShareBlurView::kInviteFriends},
             Case{"markForMe", {}, nullptr, 0},
             Case{"logOut", {"logout"}, nullptr, ShareBlurView::kLogout},
             Case{"clearSpoor", {"change_password_request"}, nullptr, ShareBlurView::kClearMark},
         }) {
        NavSettingAppearView* menu = openMenu();
        ASSERT_NE(menu, nullptr) << c.button;
        const qsizetype before = events().size();
        press(menu, c.button);
        // Slicing from the count taken before the press keeps only the events this entry logged;
        // "markForMe" must log none.
        EXPECT_EQ(events().mid(before), c.events) << c.button;
        if (c.pushed) {
            // 0.25 seconds in, the menu is still sliding down below 80 while the pushed screen is
            // already on top under the overlay; 0.3 more plus a flush removes the overlay.
            advance(0.25);
            EXPECT_GT(menu->y(), 80) << c.button << ": on its way down";
            EXPECT_STREQ(screen()->metaObject()->className(), c.pushed);
            EXPECT_TRUE(messages->menuOverlay()->isVisible()) << "over the new screen";
            advance(0.3);
            flushDeletes();
            EXPECT_TRUE(overlays(ShareBlurView::kNavSetting).empty()) << c.button;
        } else {
            // Entries that push no screen leave the messages screen on top and the menu at (0, 80)
            // even after a full second.
            advance(1);
            EXPECT_EQ(screen(), messages) << c.button;
            EXPECT_EQ(menu->pos(), QPoint(0, 80)) << c.button << ": stays";
            if (c.dialog) {
                ASSERT_NE(overlay(c.dialog), nullptr) << c.button;
                // Each dialog covers the whole 320×568 window and is removed here so it does not
                // linger into the next case.
                EXPECT_EQ(overlay(c.dialog)->geometry(), QRect(0, 0, 320, 568));
                overlay(c.dialog)->removeFromSuperview();
            }
        }
        // The old window's deletions are flushed before the new one is built, so the next openMenu
        // cannot find widgets from this case.
        window.reset();
        flushDeletes();
        window = std::make_unique<PhoneWindow>();
        window->show();
    }
    // Across all seven cases exactly one URL is opened, the store review page built from
    // storeAppId.
    ASSERT_EQ(UrlOpener::openedUrls().size(), 1u);
    EXPECT_EQ(UrlOpener::openedUrls()[0],
              QUrl(QStringLiteral("itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/"
                                  "viewContentsUserReviews?type=Purple+Software&id=") +
                   ServerConfig::current().storeAppId));
}

TEST_F(SettingsTest, TheInvitationsTextMessageComesInTheComposer) {
    press(openMenu(), "inviteFriend");
    ShareBlurView* invitation = overlay(ShareBlurView::kInviteFriends);
    ASSERT_NE(invitation, nullptr);
    press(invitation->inviteNavSetting(), "inviteMessageBtn");
    // 0.4 seconds lets the composer present before it is read.
    advance(0.4);
    MessageComposeViewController* composer = messages->messageViewCtl();
    ASSERT_NE(composer, nullptr);
    // The body is the fixed invitation text followed directly by the store page URL, with no
    // recipients filled in.
    EXPECT_EQ(
        composer->body(),
        QStringLiteral("和我一起玩「星笺」吧！八卦、爆料、真心话...这里是女生专属秘密交流聚集地，"
                       "快来分享闺蜜之间的秘密。猛戳下载") +
            ServerConfig::current().storePageUrl());
    EXPECT_TRUE(composer->recipients().isEmpty());
    composer->cancel();
    advance(0.4);
    flushDeletes();
    // After cancel and 0.4 seconds the composer is gone, but the menu overlay stays.
    EXPECT_EQ(messages->messageViewCtl(), nullptr) << "dismissed whatever the result";
    EXPECT_NE(overlay(ShareBlurView::kNavSetting), nullptr) << "the menu is still there";

    // With text sending switched off the press yields only an alert; the flag is turned back on at
    // once so later tests can send.
    MessageComposeViewController::setCanSendText(false);
    press(invitation->inviteNavSetting(), "inviteMessageBtn");
    MessageComposeViewController::setCanSendText(true);
    EXPECT_EQ(alerts(), QStringList{"这台设备不能发送短信"});
}

TEST_F(SettingsTest, TheSignOutDialogSaysItsQuestionAndNoLeavesTheMenu) {
    press(openMenu(), "logOut");
    advance(0.5);
    ShareBlurView* dialogOverlay = overlay(ShareBlurView::kLogout);
    ASSERT_NE(dialogOverlay, nullptr);
    LogoutView* dialog = dialogOverlay->logout();
    ASSERT_NE(dialog, nullptr);
    // 290×180 centred: x 15 leaves 15 on each side of 320, and y is (568 − 180) / 2 = 194.
    EXPECT_EQ(dialog->geometry(), QRect(15, (568 - 180) / 2, 290, 180));
    auto* title = dialog->findChild<QLabel*>(QStringLiteral("titleLabel"));
    auto* subtitle = dialog->findChild<QLabel*>(QStringLiteral("subTitleLabel"));
    EXPECT_EQ(title->text(), QStringLiteral("退出登录"));
    EXPECT_EQ(title->geometry(), QRect(15, 25, 80, 25));
    EXPECT_EQ(subtitle->text(), QStringLiteral("你确定要退出登录吗？"));
    EXPECT_EQ(subtitle->geometry(), QRect(15, 70, 140, 20));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("noBtn"))->geometry(),
              QRect(15, 110, 124, 40));
    EXPECT_EQ(dialog->findChild<QPushButton*>(QStringLiteral("yesBtn"))->geometry(),
              QRect(150, 110, 124, 40));

    // No removes only the dialog: the menu stays, the messages screen stays on top, and the last
    // two events are "logout" then "logout_dialog_cancel".
    press(dialog, "noBtn");
    flushDeletes();
    EXPECT_EQ(overlay(ShareBlurView::kLogout), nullptr);
    EXPECT_NE(overlay(ShareBlurView::kNavSetting), nullptr);
    EXPECT_EQ(events().mid(events().size() - 2), (QStringList{"logout", "logout_dialog_cancel"}));
    EXPECT_EQ(screen(), messages);
}

TEST_F(SettingsTest, SignOutWithdrawsTheTokenThenForgetsTheUserAndShowsTheSplashPages) {
    // Two passes, one with a push token on the user and one without; each signs in again because
    // the previous pass forgot the user.
    for (bool withToken : {true, false}) {
        signInAs(kMe, QStringLiteral("k21"));
        UserInfo::myselfInstance().userAPNsToken =
            withToken ? QStringLiteral("0a1b2c3d") : QString();
        UserInfo::myselfInstance().synchronize();
        LogicManager& hub = LogicManager::sharedInstance();
        // The stored token key is set in both passes, so whether a withdrawal is sent must follow
        // the user's token field alone.
        hub.setPersistenceData(QStringLiteral("0a1b2c3d"), SettingsKeys::apnsToken);
        // These four keys are set to 4 and must survive sign-out, while the three per-user keys
        // below get non-zero values that must drop to 0.
        for (const QLatin1String key : {SettingsKeys::updateAPNsToken, SettingsKeys::PhoneBook,
                                        SettingsKeys::zanFlag, SettingsKeys::weibotoken})
            hub.setPersistenceData(4, key);
        hub.setPersistenceData(77, SettingsKeys::FeedLastMessageId);
        hub.setPersistenceData(2, SettingsKeys::feedsFirstTime);
        hub.setPersistenceData(9, SettingsKeys::friendNum);
        press(openMenu(), "logOut");
        // Cleared after the menu opens, so only requests caused by pressing Yes are read below.
        server().clearRequests();
        press(overlay(ShareBlurView::kLogout)->logout(), "yesBtn");
        EXPECT_EQ(events().last(), QStringLiteral("logout_dialog_ok"));
        // Lets the sign-out's requests go out before they are read.
        settle();

        const std::vector<Package> withdrawals = requestsFor(Operation::UpdateAPNsToken);
        ASSERT_EQ(withdrawals.size(), withToken ? 1u : 0u);
        if (withToken) {
            Package sent = withdrawals[0];
            // Rewinds the read position to the start of the body, read as id, key, 2, token, 2.
            sent.reset();
            EXPECT_EQ(sent.readInt64(), kMe);
            EXPECT_EQ(sent.readString(), "k21");
            EXPECT_EQ(sent.readSignedInt32(), 2);
            EXPECT_EQ(sent.readString(), "0a1b2c3d");
            EXPECT_EQ(sent.readSignedInt32(), 2);
            // A reply carrying −3 as an unsigned value must raise no alert.
            reply(sent, [](Package& body) { body.appendInt32(static_cast<uint32_t>(-3)); });
            EXPECT_TRUE(alerts().isEmpty()) << "its reply is ignored";
        }
        flushDeletes();
        EXPECT_TRUE(onSplash());
        EXPECT_TRUE(window->findChildren<ShareBlurView*>().isEmpty()) << "menu and dialog gone";
        EXPECT_TRUE(hub.getPersistenceStringWithKey(SettingsKeys::USERID).isNull());
        EXPECT_TRUE(hub.getPersistenceStringWithKey(SettingsKeys::apnsToken).isNull());
        EXPECT_EQ(UserInfo::myselfInstance().userId, 0u) << "nothing later carries her id";
        EXPECT_TRUE(UserInfo::myselfInstance().userKey.isEmpty());
        for (const QLatin1String key : {SettingsKeys::updateAPNsToken, SettingsKeys::PhoneBook,
                                        SettingsKeys::zanFlag, SettingsKeys::weibotoken})
            EXPECT_EQ(hub.getPersistenceIntegerWithKey(key), 4) << "kept: " << key.data();
        // Hers alone: the next user pages from the start and reads no count of hers.
        EXPECT_EQ(hub.getPersistenceIntegerWithKey(SettingsKeys::FeedLastMessageId), 0);
        EXPECT_EQ(hub.getPersistenceIntegerWithKey(SettingsKeys::feedsFirstTime), 0);
        EXPECT_EQ(hub.getPersistenceIntegerWithKey(SettingsKeys::friendNum), 0);
    }
}
