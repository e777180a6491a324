/*
 * Sets up loopback tests that drive the app's real shared connection and request functions against
 * an in-process development server, with one process-wide fault proxy between them. SetUp starts a
 * fresh server on the manual clock, points the proxy's upstream at it and clears its faults. It
 * then cuts any connection left from an earlier test and reconnects before showing a window;
 * TearDown takes these down in reverse after draining events. Request outcomes are recorded in
 * shared Ended records that outlive the test. The helpers sign in, publish and comment the way the
 * screens do, and build raw reply headers.
 */
#include "loopback/FaultProxyTest.h"

#include <QCoreApplication>

#include "Accounts.h"
#include "Crypto.h"
#include "Secrets.h"
#include "api/AccountRequests.h"
#include "api/RequestSender.h"
#include "api/SignedInUser.h"
#include "core/MainQueue.h"
#include "core/ServerConfig.h"
#include "net/InvocationManager.h"
#include "net/NetWorkEngine.h"
#include "services/Credentials.h"
#include "store/UserDataBaseManager.h"
#include "support/LocalServerOptions.h"
#include "support/Wait.h"

void FaultProxyTest::SetUp() {
    // The manual clock must be on before the server starts, because the server's time source reads
    // MainQueue's current time; reconnection timers then fire only through advance().
    MainQueue::shared().useManualClock();
    home = std::make_unique<TestHome>();
    startServer();
    FaultProxy& faults = proxy();
    // The proxy outlives every test, so it is retargeted at this test's server, whose port differs
    // each time.
    faults.comeBack();
    faults.setUpstreamPort(server->tcpPort());
    // Faults set by an earlier test stay on the shared proxy, so both directions are reset here.
    for (const Way way : {Way::ToServer, Way::ToClient})
        faults.setFault(way, Fault::None);
    faults.cut();  // an earlier test's connection leads to its server, which is gone
    // Waiting for the disconnect first means connectClient sees an unconnected socket and does not
    // mistake the stale link for a live one.
    ASSERT_TRUE(waitUntil([] { return !engine().isConnected(); }));
    ASSERT_TRUE(connectClient());
    window = std::make_unique<PhoneWindow>();
    window->show();
}

void FaultProxyTest::TearDown() {
    // Cutting the proxy first ends the client's connection, so the requests still waiting fail now
    // and their callbacks run during settle().
    proxy().cut();
    settle();
    advance(0);  // requests that never went out end now, not in the next test
    // The window goes before the deferred-delete flush, so objects it hands to deleteLater are
    // freed before the server and home are torn down.
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    server.reset();
    home.reset();
}

void FaultProxyTest::startServer() {
    QString error;
    server = std::make_unique<DevServer>(localServerOptions(data.path()),
                                         [] { return MainQueue::shared().currentTimeSeconds(); });
    ASSERT_TRUE(server->start(&error)) << error.toStdString();
}

NetWorkEngine& FaultProxyTest::engine() {
    return NetWorkEngine::shareInstance();
}

FaultProxy& FaultProxyTest::proxy() {
    static FaultProxy* instance = [] {
        auto* made = new FaultProxy;
        ServerConfig::current().host = QStringLiteral("127.0.0.1");
        ServerConfig::current().tcpPort = made->port();
        return made;
    }();
    return *instance;
}

bool FaultProxyTest::connectClient() {
    // A socket that is already connecting or connected is left alone, and the function only waits.
    if (engine().socket()->state() == QAbstractSocket::UnconnectedState) {
        // When a reconnection timer is pending, advancing one interval makes the timer's own tick
        // connect, rather than starting a second attempt beside it.
        if (engine().hasReconnectionTimer())
            advance(NetWorkEngine::kReconnectInterval);
        else
            engine().connectToServer();
    }
    return waitUntil([] { return engine().isConnected(); });
}

void FaultProxyTest::advance(double seconds) {
    MainQueue::shared().advance(seconds);
    // Timers fired by the clock may delete objects later; flushing here makes those deletions
    // visible before the test checks anything.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

RequestDone FaultProxyTest::into(const Tracked& ended) {
    // The callback captures the shared_ptr by value, so the record stays alive as long as the
    // request holds the callback. It counts every call, so a request that ends twice shows times
    // == 2.
    return [ended](const RequestResult& result) {
        ++ended->times;
        ended->last = result;
    };
}

std::size_t FaultProxyTest::pending() {
    return InvocationManager::shareInstance().pendingCount();
}

std::vector<Feed> FaultProxyTest::storedSecrets() {
    return UserDataBaseManager::sharedInstance().queryWithClass<Feed>();
}

QByteArray FaultProxyTest::header(uint32_t lengthWord, int32_t protocol, int32_t sequence) {
    // Six 32-bit words make a 24-byte header. The length word is passed in unchanged rather than
    // derived, so a test can announce, say, 1000 bytes and then send far fewer or none.
    Package frame;
    for (const uint32_t word : {lengthWord, Package::kMagic, Package::kVersion, 2u,
                                static_cast<uint32_t>(protocol), static_cast<uint32_t>(sequence)})
        frame.appendInt32(word);
    return QByteArray(reinterpret_cast<const char*>(frame.bytes().data()),
                      static_cast<qsizetype>(frame.bytes().size()));
}

QByteArray FaultProxyTest::storedPassword() {
    // The client's SHA-1 encoding of kPassword is hashed the way the server stores it. If hashing
    // fails, the test is marked failed and an empty array comes back.
    const std::optional<QByteArray> password =
        Crypto::hashPassword(Credentials::encodePasswordWithsha1(kPassword));
    EXPECT_TRUE(password.has_value());
    return password.value_or(QByteArray());
}

uint64_t FaultProxyTest::signIn() {
    // The user is created directly in the server's accounts, then signed in through the real login
    // request. The function waits for at least one callback and expects success.
    const uint64_t id = server->accounts().createUser(kPhone, storedPassword());
    Tracked login = track();
    AccountRequests::login(kPhone, kPassword, into(login));
    EXPECT_TRUE(waitUntil([&] { return login->times > 0; }));
    EXPECT_TRUE(login->last.ok);
    return id;
}

uint64_t FaultProxyTest::publishOnServer(uint64_t user, const QString& text) {
    // Publishes straight into the server's store, without the client, and returns the second
    // member of publish's result.
    return server->secrets()
        .publish(user, QString(), QStringLiteral("{\"content\":\"%1\",\"img\":\"id:2\"}").arg(text))
        .second;
}

void FaultProxyTest::comment(uint64_t feedId, const QString& text, RequestDone done) {
    // The user id and key are read when the request is built, so the comment uses whoever is
    // signed in at that moment.
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::SupportOrComment);
    request.supportOrCommentWithUserId(user.userId, user.userKey, feedId, 0,
                                       static_cast<int32_t>(SupportOperation::Comment),
                                       text.toStdString());
    // Success is judged by RequestSender::codeIsZero(); the result reaches done through
    // RequestSender.
    RequestSender::send(request, RequestSender::codeIsZero(), std::move(done), nullptr);
}

void FaultProxyTest::publish(const QString& text, RequestDone done) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::PublishSecret);
    request.publishSecretWithUserId(
        user.userId, user.userKey, R"({"city":"北京"})",
        QStringLiteral("{\"content\":\"%1\",\"img\":\"id:3\"}").arg(text).toStdString());
    RequestSender::send(request, RequestSender::codeIsZero(), std::move(done), nullptr);
}
