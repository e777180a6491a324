// The connection under faults: silence, a stalled server, a server that goes away and comes
// back. The real client against the real development server, through the fault proxy.
#include <QPushButton>
#include <QTest>

#include "Accounts.h"
#include "api/FeedRequests.h"
#include "core/MainQueue.h"
#include "loopback/FaultProxyTest.h"
#include "model/UserInfo.h"
#include "net/NetWorkEngine.h"
#include "screens/account/OldUserLoginViewController.h"
#include "screens/feed/MainViewController.h"
#include "services/Credentials.h"
#include "services/LogicManager.h"
#include "services/RecordingAlertPresenter.h"
#include "services/SettingsKeys.h"
#include "store/UserDataBaseManager.h"
#include "support/Wait.h"
#include "toolkit/controls/TextField.h"
#include "toolkit/lists/RefreshControl.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/overlays/NetworkNotice.h"
#include "toolkit/overlays/ProgressHud.h"

// A connection that goes silent is dropped like a lost one, 10 s after the last byte of a reply
// under way, 15 s after the last byte while requests wait: the request ends once, a new
// connection is tried at once, and everything works on it.
TEST_F(FaultProxyTest, SilentConnectionsAreDroppedAndTheNextOneWorks) {
    struct Case {
        const char* name;
        std::function<void(FaultProxy&)> fault;  // before the request goes out
        bool reachesServer;
        QByteArray injected;  // sent to the client once the server has the request
        double limit;
    };
    const Case cases[] = {
        {"half a reply, then nothing",
         [](FaultProxy& p) { p.faultAfter(Way::ToClient, 30, Fault::Stall); },
         true,
         {},
         NetWorkEngine::kReplyStallTimeout},
        {"a header announcing 16 MiB and no body",
         [](FaultProxy& p) { p.setFault(Way::ToClient, Fault::BlackHole); }, true,
         header(16u << 20, 3, 0x7FFF0000), NetWorkEngine::kReplyStallTimeout},
        {"no answer at all",
         [](FaultProxy& p) { p.setFault(Way::ToClient, Fault::BlackHole); },
         true,
         {},
         NetWorkEngine::kAnswerTimeout},
        {"the request never arrives",
         [](FaultProxy& p) { p.setFault(Way::ToServer, Fault::Stall); },
         false,
         {},
         NetWorkEngine::kAnswerTimeout},
        {"both ways black-holed",
         [](FaultProxy& p) {
             p.setFault(Way::ToServer, Fault::BlackHole);
             p.setFault(Way::ToClient, Fault::BlackHole);
         },
         false,
         {},
         NetWorkEngine::kAnswerTimeout},
    };
    signIn();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(connectClient());
        const int connections = proxy().connections();
        const qint64 sent = proxy().passed(Way::ToServer);
        c.fault(proxy());
        Tracked page = track();
        FeedRequests::lastedFeeds(into(page));
        if (c.reachesServer) {
            ASSERT_TRUE(waitUntil([&] { return proxy().passed(Way::ToServer) > sent; }));
        }
        if (!c.injected.isEmpty()) proxy().inject(Way::ToClient, c.injected);
        settle();
        advance(c.limit - 0.1);
        settle();
        EXPECT_TRUE(engine().isConnected());
        EXPECT_EQ(page->times, 0);
        advance(0.1);
        ASSERT_TRUE(waitUntil([&] { return page->times > 0; }, 2000));
        EXPECT_EQ(page->times, 1);
        EXPECT_FALSE(page->last.arrived);
        EXPECT_EQ(pending(), 0u);
        // A new connection at once, without waiting for the 4 s timer.
        ASSERT_TRUE(proxy().waitForConnections(connections + 1));
        for (const Way way : {Way::ToServer, Way::ToClient})
            proxy().setFault(way, Fault::None);
        ASSERT_TRUE(waitUntil([] { return engine().isConnected(); }));
        Tracked again = track();
        FeedRequests::lastedFeeds(into(again));
        ASSERT_TRUE(waitUntil([&] { return again->times > 0; }));
        EXPECT_TRUE(again->last.ok);
        settle();
        EXPECT_EQ(page->times, 1) << "ended once";
    }
}

// Sign-in against a server whose answers never come: the screen's own time-out speaks, the
// button works again, the connection is replaced, and the next attempt signs in.
TEST_F(FaultProxyTest, SignInOutlastsAStalledServer) {
    server->accounts().createUser(kPhone, storedPassword());
    LogicManager::sharedInstance().setRootViewContrllerWithNavigationBar(
        new OldUserLoginViewController);
    auto* screen = window->findChild<OldUserLoginViewController*>();
    ASSERT_NE(screen, nullptr);
    auto* login = screen->findChild<QPushButton*>(QStringLiteral("loginBtn"));
    auto hud = [&]() -> QString {
        for (const ProgressHud* shown : screen->findChildren<ProgressHud*>())
            if (shown->isShowing()) return shown->labelText();
        return {};
    };
    screen->findChild<TextField*>(QStringLiteral("phoneNum"))->setText(kPhone);
    screen->findChild<TextField*>(QStringLiteral("secretNum"))->setText(kPassword);

    proxy().setFault(Way::ToClient, Fault::Stall);
    const int connections = proxy().connections();
    const qint64 sent = proxy().passed(Way::ToServer);
    login->click();
    ASSERT_TRUE(waitUntil([&] { return proxy().passed(Way::ToServer) > sent; }));
    advance(OldUserLoginViewController::kTimeout - 0.1);
    EXPECT_EQ(hud(), QStringLiteral("登录中..."));
    EXPECT_FALSE(login->isEnabled());
    EXPECT_TRUE(engine().isConnected());
    advance(0.1);
    EXPECT_EQ(hud(), QStringLiteral("登陆超时，请重新登陆"));
    EXPECT_TRUE(login->isEnabled());
    EXPECT_EQ(pending(), 0u) << "the silent connection was dropped";
    ASSERT_TRUE(proxy().waitForConnections(connections + 1)) << "and a new one made at once";
    advance(1.0);
    EXPECT_EQ(hud(), QString()) << "the overlay went away";
    EXPECT_TRUE(
        LogicManager::sharedInstance().getPersistenceStringWithKey(SettingsKeys::USERID).isEmpty());

    proxy().setFault(Way::ToClient, Fault::None);
    ASSERT_TRUE(waitUntil([] { return engine().isConnected(); }));
    login->click();
    ASSERT_TRUE(waitUntil([&] { return hud() == QStringLiteral("登陆成功"); }));
    advance(1.0);
    EXPECT_EQ(window->topViewController(), &MainViewController::sharedInstance());
    EXPECT_NE(UserInfo::myselfInstance().userId, 0u);
    EXPECT_EQ(UserDataBaseManager::sharedInstance().queryWithClass<UserInfo>().size(), 1u);
}

// The server goes away: requests end at once, the timeline says so briefly without an alert,
// and the client is back within 4 s of the server, or at once when the system reports the
// network back.
TEST_F(FaultProxyTest, TheTimelineSaysItCannotRefreshAndComesBackWithTheServer) {
    const uint64_t me = signIn();
    for (int i = 1; i <= 3; ++i)
        publishOnServer(me, QStringLiteral("秘密%1").arg(i));
    proxy().goDown();
    ASSERT_TRUE(waitUntil([] { return !engine().isConnected(); }));

    MainViewController::showAsRoot();
    MainViewController& timeline = MainViewController::sharedInstance();
    advance(0);
    ProgressHud* notice = NetworkNotice::overlay(window.get());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isShowing());
    EXPECT_EQ(notice->labelText(), NetworkNotice::kRefreshFailed);
    EXPECT_TRUE(notice->testAttribute(Qt::WA_TransparentForMouseEvents)) << "taps go through";
    EXPECT_TRUE(LogicManager::sharedInstance().recordingAlertPresenter().messages().isEmpty());
    advance(NetworkNotice::kShowSeconds + 0.5);
    EXPECT_FALSE(notice->isShowing());

    // A pull while the server is away says so at once; the spinner stops after 10 s.
    advance(NetworkNotice::kQuietSeconds);
    QWidget* viewport = timeline.feedTableView()->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(160, 100));
    advance(0.05);
    QTest::mouseMove(viewport, QPoint(160, 200));
    advance(0.05);
    QTest::mouseMove(viewport, QPoint(160, 300));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(160, 300));
    RefreshControl* spinner = timeline.feedTableView()->refreshControl();
    EXPECT_TRUE(spinner->isRefreshing());
    advance(0);
    settle();
    EXPECT_TRUE(notice->isShowing());
    advance(MainViewController::kRefreshSpinnerSeconds);
    EXPECT_FALSE(spinner->isRefreshing());
    EXPECT_TRUE(LogicManager::sharedInstance().recordingAlertPresenter().messages().isEmpty());

    // Back at any moment: connected by the next tick, within 4 s.
    advance(1.5);
    const int connections = proxy().connections();
    ASSERT_TRUE(proxy().comeBack());
    advance(NetWorkEngine::kReconnectInterval - 0.01);
    ASSERT_TRUE(proxy().waitForConnections(connections + 1));
    ASSERT_TRUE(waitUntil([] { return engine().isConnected(); }));

    timeline.sendPackForFeedsDataFromNetWork();
    ASSERT_TRUE(waitUntil([&] { return timeline.feedDataArray().size() == 3; }));
    // The same secrets again, as after a reply lost on the way: replaced, not added.
    LogicManager::sharedInstance().setPersistenceData(0, SettingsKeys::FeedLastMessageId);
    Tracked again = track();
    FeedRequests::lastedFeeds(into(again));
    ASSERT_TRUE(waitUntil([&] { return again->times > 0; }));
    EXPECT_TRUE(again->last.ok);
    EXPECT_EQ(storedSecrets().size(), 3u) << "stored once each";

    // Down again; the system reports the network back: no 4 s wait.
    proxy().goDown();
    ASSERT_TRUE(waitUntil([] { return !engine().isConnected(); }));
    ASSERT_TRUE(proxy().comeBack());
    engine().networkReachabilityChanged(QNetworkInformation::Reachability::Online);
    ASSERT_TRUE(waitUntil([] { return engine().isConnected(); }));
}
