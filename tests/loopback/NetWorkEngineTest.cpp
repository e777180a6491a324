/*
 * Tests NetWorkEngine's framing, reply dispatch, disconnection and reconnection over loopback
 * against a scripted server. Each engine has its own InvocationManager, so pending counts belong
 * to that engine alone. Fixture tests connect in SetUp and issue timeline requests whose callbacks
 * record deliveries by sequence number and in arrival order. The scripted server then sends
 * replies whole, in chunks, merged into one write or out of order. Timed behaviour (the 4 s
 * reconnect tick, the connect timeout, the 30 s write limit) runs on the manual MainQueue clock.
 * The standalone tests build their own engines against refused, late or unanswering ports and
 * watch the "ConnectingServer" notification.
 */
#include <gtest/gtest.h>
#include <QTcpServer>
#include <QTcpSocket>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <map>

#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "net/InvocationManager.h"
#include "net/NetWorkEngine.h"
#include "support/ReplyBytes.h"
#include "support/ScriptedServer.h"
#include "support/Wait.h"

namespace {

using Bytes = std::vector<uint8_t>;

// One callback call: the flag (1 for a reply, 0 for a failure in these tests) and a copy of the
// reply bytes, which are empty on failure.
struct Delivery {
    int flag;
    Bytes bytes;
};

// An engine connected to a scripted server on 127.0.0.1, with its own request table.
class NetWorkEngineTest : public testing::Test {
  protected:
    void SetUp() override {
        // The manual clock keeps reconnection and timeout timers from firing unless a test
        // advances it.
        MainQueue::shared().useManualClock();
        ServerConfig config;
        config.tcpPort = server.port();
        // Members are destroyed in reverse order, so the engine goes before the table and the
        // server it uses.
        engine = std::make_unique<NetWorkEngine>(config, table);
        engine->connectToServer();
        // Waiting for both the server's accept and the engine's connected state makes both ends
        // ready before any request is sent.
        ASSERT_TRUE(server.waitForClient());
        ASSERT_TRUE(waitUntil([this] { return engine->isConnected(); }));
    }

    // Sends a timeline request; the reply (or its failure) lands in deliveries[seq].
    int32_t request() {
        Package p(Operation::LastedFeeds);
        p.lastedFeedsWithUserId(1, "key", 0, 0, 10);
        // The sequence is read before sending so the callback can file the reply under it.
        const int32_t seq = p.packgeSequnce();
        engine->sendData(&p, [this, seq](int flag, Package& reply) {
            // Deliveries are appended, so a second callback for the same sequence would show as a
            // second entry.
            deliveries[seq].push_back({flag, reply.bytes()});
            order.push_back(seq);
        });
        return seq;
    }

    void replyInChunks(const Bytes& bytes, const std::vector<std::size_t>& sizes) {
        // Callers pass the sizes to send now: {10, 20} of a 40-byte reply sends 30 bytes and
        // leaves the last 10 for a later call.
        server.sendInChunks(bytes, sizes, engine->socket());
    }

    ScriptedServer server;
    InvocationManager table;
    std::unique_ptr<NetWorkEngine> engine;
    std::map<int32_t, std::vector<Delivery>> deliveries;
    std::vector<int32_t> order;
};

}  // namespace

TEST_F(NetWorkEngineTest, RequestGoesOutWholeWithItsLengthWordPatched) {
    const int32_t seq = request();
    ASSERT_TRUE(server.waitForRequests(1));
    const Package& received = server.requests()[0];
    EXPECT_EQ(received.packgeSequnce(), seq);
    // The length word excludes its own 4 bytes: a 55-byte package carries 51.
    EXPECT_EQ(received.fullLength(), received.length() - 4);
    EXPECT_EQ(received.operation(), Operation::LastedFeeds);
    // The 24-byte header plus the fields of lastedFeedsWithUserId(1, "key", 0, 0, 10). These are
    // an 8-byte id, "key" as a 4-byte length and 3 bytes, then 4, 8 and 4 bytes, for 55 in total.
    EXPECT_EQ(received.length(), 24 + 8 + 4 + 3 + 4 + 8 + 4);
}

TEST_F(NetWorkEngineTest, ReplyInOneChunk) {
    const int32_t seq = request();
    ASSERT_TRUE(server.waitForRequests(1));
    const Bytes reply = replyOfSize(seq, 40);
    server.send(reply);
    ASSERT_TRUE(waitUntil([&] { return deliveries.contains(seq); }));
    ASSERT_EQ(deliveries[seq].size(), 1u);
    EXPECT_EQ(deliveries[seq][0].flag, 1);
    // Byte-for-byte equality shows the callback receives the whole frame, header included.
    EXPECT_EQ(deliveries[seq][0].bytes, reply);
    // The table entry is removed once its reply is dispatched.
    EXPECT_EQ(table.pendingCount(), 0u);
}

TEST_F(NetWorkEngineTest, ReplyInThreeChunksIsDeliveredAfterTheThird) {
    const int32_t seq = request();
    ASSERT_TRUE(server.waitForRequests(1));
    const Bytes reply = replyOfSize(seq, 40);
    replyInChunks(reply, {10, 20});
    // settle() runs the socket's read events, so the missing delivery after 30 of 40 bytes means
    // the engine is holding the partial frame.
    settle();
    EXPECT_FALSE(deliveries.contains(seq)) << "never after the second chunk";
    replyInChunks(Bytes(reply.begin() + 30, reply.end()), {10});
    ASSERT_TRUE(waitUntil([&] { return deliveries.contains(seq); }));
    EXPECT_EQ(deliveries[seq][0].bytes, reply);
}

TEST_F(NetWorkEngineTest, TwoRepliesInOneChunkAndRepliesInTheOtherOrder) {
    const int32_t a = request();
    const int32_t b = request();
    const int32_t c = request();
    ASSERT_TRUE(server.waitForRequests(3));
    // One write carries two frames, so the engine must split them using each length word.
    server.send(concat(replyOfSize(c, 44), replyOfSize(b, 33)));
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 2; }));
    server.send(replyOfSize(a, 28));
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 3; }));
    EXPECT_EQ(deliveries[a][0].bytes, replyOfSize(a, 28));
    EXPECT_EQ(deliveries[b][0].bytes, replyOfSize(b, 33));
    EXPECT_EQ(deliveries[c][0].bytes, replyOfSize(c, 44));
    // Dispatch follows arrival order, not request order: a was requested first but answered last.
    EXPECT_EQ(order.back(), a);
}

TEST_F(NetWorkEngineTest, ContinuationChunkEndsOneReplyAndHoldsTheNext) {
    const int32_t a = request();
    const int32_t b = request();
    ASSERT_TRUE(server.waitForRequests(2));
    const Bytes stream = concat(replyOfSize(a, 60), replyOfSize(b, 40));
    // The 100-byte stream arrives as 30 bytes of a, then 70 bytes that finish a (30) and hold all
    // of b (40).
    replyInChunks(stream, {30, 70});
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 2; }));
    EXPECT_EQ(order, (std::vector<int32_t>{b, a})) << "the later reply is delivered first";
    EXPECT_EQ(deliveries[b][0].bytes, replyOfSize(b, 40));
}

TEST_F(NetWorkEngineTest, UnregisteredReplyIsDroppedAndTheNextOneStillArrives) {
    const int32_t seq = request();
    ASSERT_TRUE(server.waitForRequests(1));
    // A sequence with no entry in the table; its 50 bytes must still be skipped by length so the
    // next frame is parsed from its start.
    server.send(replyOfSize(seq + 100000, 50));
    server.send(replyOfSize(seq, 30));
    ASSERT_TRUE(waitUntil([&] { return deliveries.contains(seq); }));
    EXPECT_EQ(deliveries.size(), 1u);
    EXPECT_EQ(table.pendingCount(), 0u);
}

TEST_F(NetWorkEngineTest, CutConnectionEndsPendingRequestsAndTheNextConnectionStartsClean) {
    const int32_t half = request();
    const int32_t waiting = request();
    ASSERT_TRUE(server.waitForRequests(2));
    // Only 50 of the 80 bytes arrive before the cut, leaving a partial frame in the engine's
    // buffer.
    replyInChunks(replyOfSize(half, 80), {50});
    server.closeClient();
    ASSERT_TRUE(waitUntil([&] { return deliveries.size() == 2; }));
    for (const int32_t seq : {half, waiting}) {
        // Both the half-received request and the unanswered one end with flag 0 and no bytes.
        EXPECT_EQ(deliveries[seq][0].flag, 0);
        EXPECT_TRUE(deliveries[seq][0].bytes.empty());
    }
    EXPECT_EQ(table.pendingCount(), 0u);
    EXPECT_TRUE(engine->hasReconnectionTimer());

    // A 4.0 s advance fires the reconnection tick.
    MainQueue::shared().advance(4.0);
    ASSERT_TRUE(waitUntil([&] { return engine->isConnected(); }));
    EXPECT_FALSE(engine->hasReconnectionTimer());
    const int32_t fresh = request();
    // The server's request list spans connections, so the fresh request is the third.
    ASSERT_TRUE(server.waitForRequests(3));
    server.send(replyOfSize(fresh, 36));
    ASSERT_TRUE(waitUntil([&] { return deliveries.contains(fresh); }));
    // The fresh reply arrives intact, so the partial 50 bytes from the old connection were not
    // left in front of it.
    EXPECT_EQ(deliveries[fresh][0].bytes, replyOfSize(fresh, 36));
}

TEST_F(NetWorkEngineTest, HostileLengthWordDropsTheConnection) {
    const int32_t seq = request();
    ASSERT_TRUE(server.waitForRequests(1));
    Bytes hostile = replyOfSize(seq, 40);
    hostile[0] = 0x7F;  // claims ~2 GiB
    server.send(hostile);
    // The engine drops the connection instead of buffering toward the announced length. The
    // waiting request then ends with flag 0, and reconnection is scheduled.
    ASSERT_TRUE(waitUntil([&] { return !engine->isConnected(); }));
    ASSERT_TRUE(waitUntil([&] { return deliveries.contains(seq); }));
    EXPECT_EQ(deliveries[seq][0].flag, 0);
    EXPECT_TRUE(engine->hasReconnectionTimer());
}

TEST_F(NetWorkEngineTest, SendWhileDisconnectedWritesNothingAndNeverCallsBack) {
    server.closeClient();
    ASSERT_TRUE(waitUntil([&] { return !engine->isConnected(); }));
    Package p(Operation::FetchCollectedFeeds);
    p.fetchCollectedFeedsUserId(1, "k");
    bool called = false;
    // Neither a real package nor a null pointer is registered or calls back while disconnected.
    engine->sendData(&p, [&](int, Package&) { called = true; });
    engine->sendData(nullptr, [&](int, Package&) { called = true; });
    settle();
    EXPECT_FALSE(called);
    EXPECT_EQ(table.pendingCount(), 0u);
}

TEST_F(NetWorkEngineTest, WriteThatDoesNotCompleteIn30SecondsDropsTheConnection) {
    // With the server not reading, the socket buffers fill and the 64 MiB (67,108,864-byte) body
    // cannot finish writing.
    server.stopReading();
    Package big(Operation::SuggestForUs);
    big.suggestForUsWithUserId(1, "k", std::string(64 << 20, 'x'));
    bool ended = false;
    engine->sendData(&big, [&](int flag, Package&) { ended = flag == 0; });
    settle();
    // At 29 s the connection still stands; one more second reaches the 30 s limit, and the waiting
    // request ends with flag 0.
    MainQueue::shared().advance(29.0);
    settle();
    EXPECT_TRUE(engine->isConnected());
    MainQueue::shared().advance(1.0);
    ASSERT_TRUE(waitUntil([&] { return !engine->isConnected(); }));
    EXPECT_TRUE(ended);
}

// No server at the address: an attempt every 4 s, one notification per attempt, and never
// more than one timer however the disconnections come.
TEST(NetWorkEngineReconnection, RetriesEveryFourSecondsWithOneTimer) {
    MainQueue& clock = MainQueue::shared();
    clock.useManualClock();
    QTcpServer placeholder;
    placeholder.listen(QHostAddress::LocalHost, 0);
    const quint16 port = placeholder.serverPort();
    placeholder.close();  // a port with nothing listening: refused at once

    InvocationManager table;
    ServerConfig config;
    config.tcpPort = port;
    NetWorkEngine engine(config, table);
    QObject observer;
    int attempts = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("ConnectingServer"),
                                                    [&](const QVariant& object) {
                                                        EXPECT_TRUE(object.toBool());
                                                        ++attempts;
                                                    });

    engine.connectToServer();
    // The notification is posted during connectToServer itself, so the count is already 1 when the
    // call returns.
    EXPECT_EQ(attempts, 1);
    ASSERT_TRUE(waitUntil([&] { return engine.hasReconnectionTimer(); }));
    // Only one entry is on the clock: the reconnection timer.
    EXPECT_EQ(clock.pendingCount(), 1u);
    for (int round = 2; round <= 4; ++round) {
        // 3.9 s is just short of the tick; the next 0.1 s reaches 4.0 s and triggers exactly one
        // more attempt.
        clock.advance(3.9);
        EXPECT_EQ(attempts, round - 1);
        clock.advance(0.1);
        EXPECT_EQ(attempts, round);
        ASSERT_TRUE(waitUntil(
            [&] { return engine.socket()->state() == QAbstractSocket::UnconnectedState; }));
        engine.reconnect();  // extra disconnection reports change nothing
        EXPECT_EQ(clock.pendingCount(), 1u);
    }

    // The server comes up: the next tick connects and the timer goes away.
    ScriptedServer late;
    config.tcpPort = late.port();
    // A second engine shares the table; reconnect() only schedules the timer, so nothing connects
    // until the clock is advanced.
    NetWorkEngine second(config, table);
    second.reconnect();
    clock.advance(4.0);
    ASSERT_TRUE(waitUntil([&] { return second.isConnected(); }));
    EXPECT_FALSE(second.hasReconnectionTimer());
    late.closeClient();
    // Losing the connection schedules the timer again.
    ASSERT_TRUE(waitUntil([&] { return second.hasReconnectionTimer(); }));
}

TEST(NetWorkEngineReconnection, TickDuringAnAttemptIsSkipped) {
    MainQueue::shared().useManualClock();
    ScriptedServer server;
    InvocationManager table;
    ServerConfig config;
    config.tcpPort = server.port();
    NetWorkEngine engine(config, table);
    QObject observer;
    int attempts = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, QStringLiteral("ConnectingServer"),
                                                    [&](const QVariant&) { ++attempts; });
    engine.connectToServer();
    engine.connectToServer();  // still connecting (or connected): skipped
    EXPECT_EQ(attempts, 1);
    ASSERT_TRUE(waitUntil([&] { return engine.isConnected(); }));
    engine.connectToServer();
    EXPECT_EQ(attempts, 1);
    // The server saw one connection, so the skipped calls opened no socket.
    EXPECT_EQ(server.connections(), 1);
}

TEST_F(NetWorkEngineTest, KeepAliveProbesADeadIdleConnectionWithinAMinute) {
    EXPECT_EQ(engine->socket()->socketOption(QAbstractSocket::KeepAliveOption).toInt(), 1);
    // The options are read back from the kernel through the Qt socket's descriptor, with Linux TCP
    // option names.
    const int descriptor = static_cast<int>(engine->socket()->socketDescriptor());
    struct Option {
        int level, name, expected;
    };
    for (const Option& option :
         {Option{SOL_SOCKET, SO_KEEPALIVE, 1},
          Option{IPPROTO_TCP, TCP_KEEPIDLE, NetWorkEngine::kKeepAliveIdle},
          Option{IPPROTO_TCP, TCP_KEEPINTVL, NetWorkEngine::kKeepAliveInterval},
          Option{IPPROTO_TCP, TCP_KEEPCNT, NetWorkEngine::kKeepAliveProbes}}) {
        int value = -1;
        socklen_t size = sizeof value;
        ASSERT_EQ(getsockopt(descriptor, option.level, option.name, &value, &size), 0);
        // Streaming the option name identifies which setting differs.
        EXPECT_EQ(value, option.expected) << option.name;
    }
}

// A request made while the connection attempt is still under way (the timeline's first
// refresh at start-up) goes out once connected; when the attempt fails it ends with flag 0.
TEST(NetWorkEngineConnecting, RequestsWaitForTheAttemptAndEndWithIt) {
    MainQueue::shared().useManualClock();
    QTcpServer placeholder;
    placeholder.listen(QHostAddress::LocalHost, 0);
    const quint16 refusing = placeholder.serverPort();
    placeholder.close();
    ScriptedServer server;
    for (const bool up : {true, false}) {
        SCOPED_TRACE(up ? "the attempt succeeds" : "the attempt is refused");
        InvocationManager table;
        ServerConfig config;
        config.tcpPort = up ? server.port() : refusing;
        NetWorkEngine engine(config, table);
        engine.connectToServer();
        // The socket is still connecting here, so the request below is made during the attempt.
        ASSERT_NE(engine.socket()->state(), QAbstractSocket::UnconnectedState);
        Package p(2, 3);
        p.lastedFeedsWithUserId(1, "key", 0, 0, 10);
        std::vector<int> flags;
        // sendData accepts the request before the connection is up.
        EXPECT_TRUE(engine.sendData(&p, [&](int flag, Package&) { flags.push_back(flag); }));
        if (up) {
            ASSERT_TRUE(server.waitForRequests(1));
            EXPECT_EQ(server.requests()[0].packgeSequnce(), p.packgeSequnce());
            server.send(replyOfSize(p.packgeSequnce(), 40));
            ASSERT_TRUE(waitUntil([&] { return !flags.empty(); }));
            EXPECT_EQ(flags, std::vector<int>{1});
        } else {
            ASSERT_TRUE(waitUntil([&] { return !flags.empty(); }));
            // settle() after the first flag checks that the refused request ends exactly once.
            settle();
            EXPECT_EQ(flags, std::vector<int>{0});
        }
    }
}

// A network that neither accepts nor refuses (the listener's queue is full, so its answers to
// the attempt are dropped): given up after 10 s, the requests that waited end, and the 4 s
// timer goes on trying.
TEST(NetWorkEngineConnecting, AnAttemptWithoutAnswerIsGivenUp) {
    MainQueue& clock = MainQueue::shared();
    clock.useManualClock();
    // A raw listener with a backlog of 0, bound to port 0 so the kernel picks one; getsockname
    // reads the port back.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t size = sizeof address;
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
    std::vector<std::unique_ptr<QTcpSocket>> fillers;
    // Four clients are never accepted, filling the listener's queue so the engine's attempt gets
    // no answer.
    for (int i = 0; i < 4; ++i) {  // never accepted: the queue fills up
        fillers.push_back(std::make_unique<QTcpSocket>());
        fillers.back()->connectToHost(QHostAddress::LocalHost, ntohs(address.sin_port));
    }
    settle();

    InvocationManager table;
    ServerConfig config;
    config.tcpPort = ntohs(address.sin_port);
    NetWorkEngine engine(config, table);
    engine.connectToServer();
    Package p(2, 3);
    p.lastedFeedsWithUserId(1, "key", 0, 0, 10);
    std::vector<int> flags;
    ASSERT_TRUE(engine.sendData(&p, [&](int flag, Package&) { flags.push_back(flag); }));
    settle();
    // Some systems accept anyway; the test then closes its raw descriptor and is skipped.
    if (engine.isConnected()) {
        close(listener);
        GTEST_SKIP() << "this system accepted the connection with a full queue";
    }
    // 0.1 s short of the timeout nothing has ended; the last 0.1 s reaches it and the waiting
    // request ends with flag 0.
    clock.advance(NetWorkEngine::kConnectTimeout - 0.1);
    settle();
    EXPECT_TRUE(flags.empty());
    clock.advance(0.1);
    ASSERT_TRUE(waitUntil([&] { return !flags.empty(); }));
    EXPECT_EQ(flags, std::vector<int>{0});
    EXPECT_TRUE(engine.hasReconnectionTimer());
    // The raw descriptor is closed on every path because no object owns it.
    close(listener);
}
