/*
 * Checks application start-up through AppDelegate: the first screen chosen from the stored user
 * id, services started one second after launch, the icon badge and window title, device-token
 * storage, URL routing and the splash pages. The fixture drops its own window in SetUp, and launch
 * builds a fresh delegate and expects launching to succeed. top reads the top screen of the
 * delegate's window, so it needs launch first. TearDown destroys the delegate before the base
 * teardown.
 */
#include "app/AppDelegate.h"
#include "core/NotificationCenter.h"
#include "model/UserInfo.h"
#include "platform/Analytics.h"
#include "platform/Badge.h"
#include "platform/WeChatMessage.h"
#include "platform/WeiboSDK.h"
#include "screens/ScreenTest.h"
#include "screens/account/OldUserLoginViewController.h"
#include "screens/account/PhoneViewController.h"
#include "screens/account/SplashViewController.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/art/Images.h"
#include "toolkit/lists/PageControl.h"
#include "toolkit/lists/PagingScrollView.h"

namespace {

// The delegate builds its own window: the fixture's goes first.
class StartUpTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        window.reset();
        // Deferred deletions of the dropped window finish before any delegate is created.
        flushDeletes();
    }
    void TearDown() override {
        delegate.reset();
        ScreenTest::TearDown();
    }
    AppDelegate& launch() {
        delegate = std::make_unique<AppDelegate>();
        // EXPECT rather than ASSERT, since the helper returns a reference.
        EXPECT_TRUE(delegate->didFinishLaunchingWithOptions());
        return *delegate;
    }
    ViewController* top() const { return delegate->window()->topViewController(); }
    std::unique_ptr<AppDelegate> delegate;
};

}  // namespace

TEST_F(StartUpTest, FirstScreenFollowsTheStoredUser) {
    struct Case {
        QVariant userId;
        bool timeline;
    };
    // A null value and an empty string both lead to the splash as bare root; "42" leads to the
    // timeline inside a navigation stack.
    for (const Case& c : {Case{QVariant(), false}, Case{QString(), false}, Case{"42", true}}) {
        LogicManager::sharedInstance().setPersistenceData(c.userId, SettingsKeys::USERID);
        AppDelegate& app = launch();
        if (c.timeline) {
            EXPECT_EQ(top(), &MainViewController::sharedInstance());
            EXPECT_NE(app.window()->rootWidget(), top()) << "inside a navigation stack";
        } else {
            EXPECT_EQ(top(), &SplashViewController::sharedInstance());
            EXPECT_EQ(app.window()->rootWidget(), top()) << "without a navigation stack";
        }
        // The delegate and its window are destroyed between cases, so each launch starts with
        // nothing left over.
        delegate.reset();
        flushDeletes();
    }
}

TEST_F(StartUpTest, ServicesAreSetUpOneSecondAfterLaunch) {
    launch();
    EXPECT_EQ(Badge::applicationIconBadgeNumber(), 0);
    EXPECT_FALSE(events().contains(QStringLiteral("start")));
    // Not started at 0.99 s, started at 1.01 s.
    advance(0.99);
    EXPECT_FALSE(Analytics::shared().isStarted());
    advance(0.02);
    EXPECT_TRUE(Analytics::shared().isStarted());
    EXPECT_TRUE(WeiboSDK::isDebugMode());
    EXPECT_EQ(WeiboSDK::registeredAppKey(), AppDelegate::kWeiboAppKey);
    const QStringList lines = Analytics::shared().loggedLines();
    ASSERT_FALSE(lines.isEmpty());
    // section with start 1 and the default end keeps everything after the first tab, so the line's
    // first field is skipped and the rest must read start, tab, launch.
    EXPECT_EQ(lines.last().section('\t', 1), QStringLiteral("start\tlaunch"));
}

TEST_F(StartUpTest, BadgeFollowsNotificationsAndTheAppState) {
    AppDelegate& app = launch();
    // Two notifications give a badge of 2 and the count in the title. Entering the foreground
    // raises it to 3, and becoming active clears both.
    app.didReceiveRemoteNotification({{QStringLiteral("aps"), QStringLiteral("hi")}});
    app.didReceiveRemoteNotification({});
    EXPECT_EQ(Badge::applicationIconBadgeNumber(), 2);
    EXPECT_EQ(app.window()->windowTitle(), QStringLiteral("星笺 (2)"));
    app.applicationWillEnterForeground();
    EXPECT_EQ(Badge::applicationIconBadgeNumber(), 3);
    app.applicationDidBecomeActive();
    EXPECT_EQ(Badge::applicationIconBadgeNumber(), 0);
    EXPECT_EQ(app.window()->windowTitle(), QStringLiteral("星笺"));
}

TEST_F(StartUpTest, DeviceTokenIsStrippedAndStored) {
    AppDelegate& app = launch();
    // Angle brackets and spaces are stripped before the token is stored.
    app.didRegisterForRemoteNotificationsWithDeviceToken(QStringLiteral("<0a1b 2c3d>"));
    LogicManager& hub = LogicManager::sharedInstance();
    EXPECT_EQ(hub.getPersistenceStringWithKey(SettingsKeys::apnsToken), QStringLiteral("0a1b2c3d"));
    // With nobody signed in, only the setting is written.
    EXPECT_TRUE(UserInfo::myselfInstance().userAPNsToken.isEmpty()) << "nobody is signed in";

    signInAs(3, QStringLiteral("k"));
    app.didRegisterForRemoteNotificationsWithDeviceToken(QStringLiteral("<ffff 0000>"));
    EXPECT_EQ(UserInfo::myselfInstance().userAPNsToken, QStringLiteral("ffff0000"));
    // Reloading reads the saved record, so the token was persisted, not just set in memory.
    UserInfo::reloadMyselfInstance();
    EXPECT_EQ(UserInfo::myselfInstance().userAPNsToken, QStringLiteral("ffff0000")) << "saved";

    // "< >" strips to an empty token, which leaves the stored setting as it was.
    app.didRegisterForRemoteNotificationsWithDeviceToken(QStringLiteral("< >"));
    EXPECT_EQ(hub.getPersistenceStringWithKey(SettingsKeys::apnsToken), QStringLiteral("ffff0000"))
        << "an empty token changes nothing";
}

TEST_F(StartUpTest, UrlsStartingWithWbGoToWeiboAndAllOthersToWechat) {
    AppDelegate& app = launch();
    int wechatResults = 0;
    // Counts every WXHandleResult posting.
    NotificationCenter::defaultCenter().addObserver(delegate.get(),
                                                    QStringLiteral("WXHandleResult"),
                                                    [&](const QVariant&) { ++wechatResults; });
    LogicManager& hub = LogicManager::sharedInstance();

    // A wb URL goes through openURL, stores its access token and posts nothing to the WeChat
    // observer.
    EXPECT_TRUE(app.openURL(QUrl(QStringLiteral(
        "wb3816052947://"
        "response?type=authorize&statusCode=0&uid=u1&access_token=t1&expires_in=60"))));
    EXPECT_EQ(hub.getPersistenceStringWithKey(QStringLiteral("weibotoken")), QStringLiteral("t1"));
    EXPECT_EQ(wechatResults, 0);

    // A wx scheme, an http URL and "bw" all fail the wb prefix test, so each posts once.
    for (const char* url : {"wx5a7c0e93d1b4f286://sendresp?errcode=0", "http://sendresp/?a=1",
                            "bw://sendresp?errcode=-2"}) {
        app.handleOpenURL(QUrl(QString::fromLatin1(url)));
    }
    EXPECT_EQ(wechatResults, 3) << "every URL not starting with wb goes to WeChat";
}

TEST_F(StartUpTest, SplashPagesPickTheirPicturesAndFollowTheSwipe) {
    AppDelegate& app = launch();
    SplashViewController& splash = SplashViewController::sharedInstance();
    ASSERT_EQ(top(), &splash);
    PagingScrollView* pages = splash.splashScollView();
    ASSERT_EQ(pages->pageCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(pages->page(i)->objectName(), QStringLiteral("splash%1").arg(i + 1));
    EXPECT_EQ(pages->width(), 320);
    EXPECT_EQ(splash.splashPageCtl()->currentPage(), 0);

    for (int swipe = 0; swipe < 2; ++swipe) {
        // Each drag goes right to left from x 280 to x 40 and is followed by 0.5 s; two swipes
        // reach page index 2.
        drag(pages, QPoint(280, 300), QPoint(40, 300), 2, 0.1);
        advance(0.5);
    }
    EXPECT_EQ(splash.splashPageCtl()->currentPage(), 2) << "the third page, counted from 0";
    // Returns to the first page, with the end-of-scroll callback called directly.
    pages->scrollToPage(0, false);
    splash.scrollViewDidEndDecelerating();

    splash.findChild<QPushButton*>(QStringLiteral("registerBtn"))->click();
    EXPECT_NE(qobject_cast<PhoneViewController*>(top()), nullptr);
    // Registration opens inside a navigation stack and logs to_join.
    EXPECT_NE(app.window()->rootWidget(), top());
    EXPECT_TRUE(events().contains(QStringLiteral("to_join")));
    app.login();
    // Deferred deletions run before the splash's second button is pressed.
    flushDeletes();
    splash.findChild<QPushButton*>(QStringLiteral("OldUserBtnAction"))->click();
    EXPECT_NE(qobject_cast<OldUserLoginViewController*>(top()), nullptr);
    EXPECT_TRUE(events().contains(QStringLiteral("existing_account")));
}

TEST(SplashPictures, TheSmallScreenHasItsOwnPictures) {
    struct Case {
        int height;
        const char* first;
        const char* last;
    };
    // Of the heights tried, only 480 gets the hyphenated names; 481 gets the same names as 568.
    // Each last picture must load.
    for (const Case& c : {Case{480, "splash-1", "splash-4"}, Case{568, "splash1", "splash4"},
                          Case{481, "splash1", "splash4"}}) {
        EXPECT_EQ(SplashViewController::pageImageName(0, c.height), QLatin1String(c.first));
        EXPECT_EQ(SplashViewController::pageImageName(3, c.height), QLatin1String(c.last));
        EXPECT_FALSE(imageNamed(QLatin1String(c.last)).isNull()) << c.last;
    }
}
