/*
 * Checks the wire server's resource limits, set through limit(). It covers connection caps per
 * peer address and in all, and closing connections that stay idle or stop partway through a frame.
 * It also covers pausing reads from a client whose unread replies pile up, rejecting texts over
 * the app's lengths with result -2, and keeping replies inside the frame cap when stored data is
 * too large. Time moves by adding to now, and the tests call protocol().sweep() themselves so
 * closing happens at known clock values.
 */
#include <SQLiteCpp/Statement.h>

#include <QJsonDocument>
#include <QJsonObject>
#include <functional>

#include "LimitedServerFixture.h"
#include "Operations.h"
#include "ProtocolServer.h"
#include "Secrets.h"
#include "ServerDatabase.h"
#include "support/ReplyBytes.h"
#include "support/Wait.h"

namespace {

class ServerResourceLimits : public LimitedServerFixture {};

}  // namespace

TEST_F(ServerResourceLimits, ConnectionsAreCappedPerPeerAndInAll) {
    limit({QStringLiteral("connections-per-peer=2"), QStringLiteral("connections=3")});
    const QHostAddress one(QStringLiteral("127.0.0.1")), two(QStringLiteral("127.0.0.2")),
        three(QStringLiteral("127.0.0.3"));
    WireClient second(server->tcpPort(), one);  // the fixture's client is the first from .1
    WireClient third(server->tcpPort(), one);
    WireClient fromTwo(server->tcpPort(), two);
    WireClient fromThree(server->tcpPort(), three);
    EXPECT_TRUE(third.waitForClose()) << "a third connection from one address";
    EXPECT_TRUE(fromThree.waitForClose()) << "a fourth connection in all";
    EXPECT_EQ(server->protocol().connectionCount(), 3);
    const Session me = signUp(QStringLiteral("13800000001"));
    for (WireClient* client : {&second, &fromTwo}) {
        Package request(Operation::FetchNumberOfFriends);
        request.fetchNumberOfFriendsWithUserId(me.userId, me.key);
        Package reply = client->call(request);
        EXPECT_EQ(result(reply), 0) << "the admitted ones are served";
    }
}

// The limits are 60 s idle and 10 s per frame. After 11 s a sweep closes stalled, which sent 30
// bytes of a frame, while idle, which sent nothing, stays. At 51 s the fixture's client makes a
// call. At 62 s the next sweep closes idle but not the fixture's client.
TEST_F(ServerResourceLimits, IdleAndStalledConnectionsAreClosed) {
    limit({QStringLiteral("idle-seconds=60"), QStringLiteral("frame-seconds=10")});
    const Session me = signUp(QStringLiteral("13800000001"));
    WireClient idle(server->tcpPort());
    WireClient stalled(server->tcpPort());
    Package request(Operation::FetchNumberOfFriends);
    request.fetchNumberOfFriendsWithUserId(me.userId, me.key);
    stalled.sendRaw(bytesOf(request).left(30));
    // Waits so the server has the 30 bytes before the clock moves on.
    settle();
    now += 11;
    server->protocol().sweep();
    EXPECT_TRUE(stalled.waitForClose()) << "half a frame for 11 s";
    EXPECT_TRUE(idle.connected());
    now += 40;
    Package again(Operation::FetchNumberOfFriends);
    again.fetchNumberOfFriendsWithUserId(me.userId, me.key);
    Package reply = call(again);  // the fixture's client stays active
    ASSERT_EQ(result(reply), 0);
    now += 11;
    server->protocol().sweep();
    EXPECT_TRUE(idle.waitForClose()) << "nothing for 62 s";
    EXPECT_TRUE(client->connected());
}

// With a 64 KiB backlog cap, one client sends 3000 timeline requests at once while its Qt read
// buffer stays at 4 KiB. The server must pause only that connection and keep its backlog under the
// cap plus 16 KiB. It must still serve the fixture's client meanwhile. Once reading resumes, it
// must deliver every reply in sequence order.
TEST_F(ServerResourceLimits, UnreadRepliesStopTheReadingUntilTheClientReads) {
    limit({QStringLiteral("reply-backlog-bytes=65536")});
    const Session me = signUp(QStringLiteral("13800000001"));
    // Twenty secrets of 140 characters each make every timeline reply large, so the backlog fills
    // quickly.
    for (int i = 0; i < 20; ++i)
        publish(me, QString(140, QChar(0x79D8)));
    WireClient reader(server->tcpPort());
    QTcpSocket& socket = reader.socket();
    socket.setReadBufferSize(4096);  // Qt reads no further: the kernel's buffers fill
    constexpr int kRequests = 3000;
    QByteArray burst;
    for (int i = 0; i < kRequests; ++i) {
        // Each request carries sequence i + 1, which the replies are checked against below.
        Package request(replyBytes(
            3, i + 1,
            [&](Package& body) { body.lastedFeedsWithUserId(me.userId, me.key, 0, 0, 20); }, 2));
        burst += bytesOf(request);
    }
    reader.sendRaw(burst);
    ASSERT_TRUE(waitUntil([&] { return server->protocol().pausedCount() == 1; }, 30'000));
    settle();
    EXPECT_EQ(server->protocol().pausedCount(), 1);
    EXPECT_LT(server->protocol().largestBacklog(), 65536 + 16384)
        << "one page past the cap at most";
    Package own(Operation::FetchNumberOfFriends);
    own.fetchNumberOfFriendsWithUserId(me.userId, me.key);
    Package other = call(own);
    EXPECT_EQ(result(other), 0) << "everyone else is served meanwhile";

    // In Qt a read buffer size of 0 means no limit, so the client drains the socket and the server
    // can resume reading.
    socket.setReadBufferSize(0);
    int replies = 0;
    bool inOrder = true;
    ASSERT_TRUE(waitUntil(
        [&] {
            while (reader.hasReply()) {
                Package reply = reader.receive();
                inOrder = inOrder && reply.packgeSequnce() == replies + 1;
                ++replies;
            }
            return replies == kRequests;
        },
        60'000))
        << replies << " replies";
    EXPECT_TRUE(inOrder);
}

// Each case sends one text at or just past its limit. A 140-character secret passes and 141 fails.
// Images or places of 1025 characters fail. A 101-character comment passes and 102 fails. Feedback
// of 2001, a report reason of 101 and a token of 257 all fail. Every failure gives -2.
TEST_F(ServerResourceLimits, TextsLongerThanTheAppLetsAUserTypeAreBadRequests) {
    const Session me = signUp(QStringLiteral("13800000001"));
    const uint64_t secret = publish(me, QStringLiteral("说说"));
    auto publishContent = [&](const QString& text, const QString& img, const QString& place) {
        QJsonObject content{{"content", text}, {"img", img}};
        Package request(Operation::PublishSecret);
        request.publishSecretWithUserId(
            me.userId, me.key, place.toStdString(),
            QJsonDocument(content).toJson(QJsonDocument::Compact).toStdString());
        Package reply = call(request);
        return result(reply);
    };
    auto comment = [&](const QString& text) { return act(me, secret, 4, text); };
    auto simple = [&](Package request) {
        Package reply = call(request);
        return result(reply);
    };
    const QString id = QStringLiteral("id:1");
    const QString place = QStringLiteral(R"({"city":"上海"})");
    struct Case {
        const char* name;
        std::function<int32_t()> send;
        int32_t expected;
    };
    const Case cases[] = {
        {"secret140", [&] { return publishContent(QString(140, QChar(0x79D8)), id, place); }, 0},
        {"secret141", [&] { return publishContent(QString(141, QChar(0x79D8)), id, place); }, -2},
        {"longImage", [&] { return publishContent("x", QString(1025, 'h'), place); }, -2},
        {"longPlace", [&] { return publishContent("x", id, QString(1025, ' ')); }, -2},
        {"comment101", [&] { return comment(QString(101, QChar(0x597D))); }, 0},
        {"comment102", [&] { return comment(QString(102, QChar(0x597D))); }, -2},
        {"feedback2001",
         [&] {
             Package p(Operation::SuggestForUs);
             p.suggestForUsWithUserId(me.userId, me.key, QString(2001, 'a').toStdString());
             return simple(p);
         },
         -2},
        {"reason101",
         [&] {
             Package p(Operation::ReportFeed);
             p.reportFeedWithUserId(me.userId, me.key, secret, 0, QString(101, 'a').toStdString());
             return simple(p);
         },
         -2},
        {"token257",
         [&] {
             Package p(Operation::UpdateAPNsToken);
             p.updateAPNsTokenWithUserId(me.userId, me.key, 1, QString(257, 'f').toStdString(), 2);
             return simple(p);
         },
         -2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.send(), c.expected) << c.name;
}

// A timeline that takes in an oversized stored secret must come back as a -4 reply no longer than
// kMaxReplyLengthWord, and the connection must stay open.
TEST_F(ServerResourceLimits, RepliesStayWithinTheAppsFrameCap) {
    const Session me = signUp(QStringLiteral("13800000001"));
    // Written before there were limits: a secret of 17 MiB.
    SQLite::Statement insert(server->database().db(),
                             "insert into secrets (author, content, location, created) "
                             "values (?, ?, '', ?)");
    insert.bind(1, static_cast<int64_t>(me.userId));
    insert.bind(2, "{\"content\":\"" + std::string(17 << 20, 'a') + "\",\"img\":\"id:1\"}");
    // Stamped with the fixture's clock, so the row falls in the current timeline.
    insert.bind(3, static_cast<int64_t>(now.load()));
    insert.exec();
    // The table was changed underneath the server, so the secrets are reloaded for the timeline to
    // see the new row.
    server->secrets().reload();
    Package request(Operation::LastedFeeds);
    request.lastedFeedsWithUserId(me.userId, me.key, 0, 0, 10);
    Package reply = call(request);
    EXPECT_LE(reply.fullLength(), static_cast<int32_t>(Operations::kMaxReplyLengthWord));
    EXPECT_EQ(result(reply), -4);
    EXPECT_TRUE(client->connected());
}
