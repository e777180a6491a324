/*
 * Builds the shared base for screen tests: one scripted server per process that the app's shared
 * network engine connects to on first use, and, per test, a manual main-queue clock, a fresh home
 * and a shown phone window. Helpers read what the server recorded since the last clearRequests and
 * answer a request with reply bytes keyed to it. Other helpers drive the window through a
 * ScreenDriver. Time moves only through advance, which steps the manual clock and then runs
 * deferred deletions, so widgets passed to deleteLater are gone before the next assertion.
 */
#include "screens/ScreenTest.h"

#include <QCoreApplication>

#include "core/MainQueue.h"
#include "core/ServerConfig.h"
#include "model/UserInfo.h"
#include "net/NetWorkEngine.h"
#include "platform/Analytics.h"
#include "support/ReplyBytes.h"
#include "support/Wait.h"
#include "toolkit/controls/TextArea.h"
#include "toolkit/overlays/ProgressHud.h"

ScriptedServer& ScreenTest::server() {
    // A function-local static, so this lambda runs once per process: host and port are set before
    // connectToServer so the engine dials the scripted server, and every later call returns the
    // same instance.
    static ScriptedServer* instance = [] {
        auto* scripted = new ScriptedServer;
        ServerConfig::current().host = QStringLiteral("127.0.0.1");
        ServerConfig::current().tcpPort = scripted->port();
        NetWorkEngine::shareInstance().connectToServer();
        // Waits on both ends, the server accepting its client and then the engine reporting
        // connected, so the first test starts on a live connection.
        scripted->waitForClient();
        waitUntil([] { return NetWorkEngine::shareInstance().isConnected(); });
        return scripted;
    }();
    return *instance;
}

void ScreenTest::signInAs(uint64_t userId, const QString& key) {
    UserInfo& myself = UserInfo::myselfInstance();
    myself.userId = userId;
    myself.userKey = key;
    myself.synchronize();
}

void ScreenTest::SetUp() {
    // Switched before the home and window exist, so anything they schedule on the main queue runs
    // only when a test calls advance.
    MainQueue::shared().useManualClock();
    home = std::make_unique<TestHome>();
    server().clearRequests();  // first: it points the shared connection at the scripted server
    ASSERT_TRUE(NetWorkEngine::shareInstance().isConnected());
    window = std::make_unique<PhoneWindow>();
    window->show();
}

void ScreenTest::TearDown() {
    // The window goes first and its deletions are flushed and settled, so requests its screens
    // send while closing are among those cleared next; the home is dropped last.
    window.reset();
    flushDeletes();
    settle();
    server().clearRequests();
    home.reset();
}

bool ScreenTest::waitForRequests(std::size_t count) {
    return server().waitForRequests(count);
}

std::vector<Package> ScreenTest::requestsFor(Operation operation) const {
    std::vector<Package> found;
    // The server's list holds everything since the last clearRequests, which SetUp calls, so only
    // this test's requests are scanned, in arrival order.
    for (const Package& sent : server().requests()) {
        if (sent.operation() == operation) found.push_back(sent);
    }
    return found;
}

Package ScreenTest::waitForRequest(Operation operation) {
    // The predicate's result is not kept, so the list is read again afterwards; if the wait runs
    // out it is still empty and a default Package comes back.
    waitUntil([&] { return !requestsFor(operation).empty(); }, 5000);
    const std::vector<Package> found = requestsFor(operation);
    return found.empty() ? Package() : found.front();
}

void ScreenTest::reply(const Package& request, const std::function<void(Package&)>& body) {
    // Protocol id, sequence number and subsystem are copied from the request so the engine can
    // pair the reply with it; settle lets it be delivered before returning.
    server().send(
        replyBytes(request.getProtocalId(), request.packgeSequnce(), body, request.subSystem()));
    settle();
}

void ScreenTest::advance(double seconds) {
    MainQueue::shared().advance(seconds);
    // Timers fired by the clock may call deleteLater, so the deletions are flushed right after.
    flushDeletes();
}

void ScreenTest::flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void ScreenTest::removeOverlays(QWidget* root) {
    // Only widgets named "shareBlurView" under root; deleteLater plus the flush removes them
    // before returning.
    for (QWidget* overlay : root->findChildren<QWidget*>(QStringLiteral("shareBlurView")))
        overlay->deleteLater();
    flushDeletes();
}

void ScreenTest::click(const QString& name) {
    ASSERT_TRUE(driver().click(name)) << name.toStdString();
}

void ScreenTest::type(const QString& field, const QString& text) {
    // A TextArea gets its text set directly; other fields go through the driver, and a failure
    // names the field.
    if (auto* area = child<TextArea>(field)) {
        area->setText(text);
        return;
    }
    ASSERT_TRUE(driver().type(field, text)) << field.toStdString();
}

void ScreenTest::drag(QWidget* target, QPoint from, QPoint to, int steps, double seconds) {
    ScreenDriver::drag(target, from, to, steps, seconds);
    flushDeletes();
}

QString ScreenTest::hudText() const {
    return driver().hudText();
}

QStringList ScreenTest::alerts() const {
    return ScreenDriver::alertsRecorded();
}

QStringList ScreenTest::events() const {
    QStringList ids;
    // Each logged line is tab-separated and its second field is the event id, so a line
    // "x\tapp_setting\ty" yields "app_setting".
    for (const QString& line : Analytics::shared().loggedLines())
        ids << line.section('\t', 1, 1);
    return ids;
}
