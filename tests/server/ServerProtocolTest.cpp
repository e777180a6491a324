/*
 * Exercises the framing and dispatch of the wire protocol against a running server. Replies must
 * echo the request's sequence and operation. Operation pairs that a packed key could confuse with
 * login are refused and create no session. Malformed frames close only the connection that sent
 * them, and bytes the test treats as invalid UTF-8 yield an error code while the connection stays
 * open. Fifty threads of blocking clients must all get correct answers. The hand-built frames go
 * through WireClient or BlockingClient, while call uses the fixture's own client.
 */
#include <atomic>
#include <thread>

#include <SQLiteCpp/Statement.h>

#include "ServerDatabase.h"
#include "ServerFixture.h"
#include "support/BlockingClient.h"
#include "support/ReplyBytes.h"
#include "support/Wait.h"

namespace {

class ServerProtocol : public ServerFixture {};

}  // namespace

TEST_F(ServerProtocol, RepliesCarryTheRequestsProtocolAndSequence) {
    const Session me = signUp(QStringLiteral("13800000001"));
    Package request(Operation::FetchNumberOfFriends);
    request.fetchNumberOfFriendsWithUserId(me.userId, me.key);
    Package reply = call(request);
    EXPECT_EQ(reply.packgeSequnce(), request.packgeSequnce());
    EXPECT_EQ(reply.operation(), Operation::FetchNumberOfFriends);
    // The length word counts the bytes after itself, so it is four less than the whole frame, and
    // the magic follows at offset 4.
    EXPECT_EQ(reply.fullLength(), reply.length() - 4);
    reply.seek(4);
    EXPECT_EQ(reply.readInt32(), Package::kMagic);
}

TEST_F(ServerProtocol, OperationNumbersNeverShareAHandler) {
    signUp(QStringLiteral("13800000001"));
    // (0, 0x10002) once met (1, 2) in a key of subsystem << 16 | protocol.
    for (const auto& [sub, proto] :
         std::vector<std::pair<int32_t, uint32_t>>{{0, 0x10002}, {1, 0x10002}, {0x10000, 2}}) {
        // Each pair carries a login body under an operation number that is not Login.
        Package request(sub, proto);
        request.loginWithAccountType(1, "13800000001", "123456");
        Package reply = call(request);
        EXPECT_EQ(result(reply), -1) << sub << "/" << proto;
        // A reply consumed entirely by the result code means no user id or key was written back.
        EXPECT_EQ(reply.index(), reply.length()) << "no user, no key";
    }
    // Only the sign-up made a session row; a pair taken for a login would have added a second.
    SQLite::Statement keys(server->database().db(), "select count(*) from sessions");
    keys.executeStep();
    EXPECT_EQ(keys.getColumn(0).getInt(), 1) << "only the sign-up's key";
}

TEST_F(ServerProtocol, MalformedFramesCloseOnlyTheirOwnConnection) {
    const Session me = signUp(QStringLiteral("13800000001"));
    struct Case {
        const char* name;
        std::function<QByteArray()> bytes;
    };
    const Case cases[] = {
        {"badMagic",
         [&] {
             Package p(Operation::FetchNumberOfFriends);
             p.fetchNumberOfFriendsWithUserId(me.userId, me.key);
             QByteArray b = bytesOf(p);
             // Byte 4 starts the magic word, so changing it alone spoils the magic while the
             // length stays correct.
             b[4] = 'X';
             return b;
         }},
        {"lengthBelowHeader", [] { return QByteArray::fromHex("0000000a5a414c4200000001"); }},
        {"lengthAboveCap", [] { return QByteArray::fromHex("002000005a414c4200000001"); }},
        {"bodyEndsInsideAField",
         [&] {
             // A well-framed body whose key field claims 40 bytes but holds only two, so parsing
             // runs out partway through the field.
             Package p(Operation::LastedFeeds);
             p.appendInt64(me.userId);
             p.appendInt32(40);  // a key that claims 40 bytes
             p.appendData(std::vector<uint8_t>{'a', 'b'});
             return bytesOf(p);
         }},
    };
    // Each case gets a fresh victim; after it closes, the fixture's separate client must still be
    // served, which shows the close was confined to the victim.
    for (const Case& c : cases) {
        WireClient victim(server->tcpPort());
        ASSERT_TRUE(victim.connected()) << c.name;
        victim.sendRaw(c.bytes());
        EXPECT_TRUE(victim.waitForClose()) << c.name;
        Package request(Operation::FetchNumberOfFriends);
        request.fetchNumberOfFriendsWithUserId(me.userId, me.key);
        Package reply = call(request);
        EXPECT_EQ(result(reply), 0) << c.name << ": others go on";
    }
}

TEST_F(ServerProtocol, InvalidUtf8IsABadRequestNotAClosedConnection) {
    Package request(Operation::Login);
    request.appendInt32(1);
    request.appendInt32(2);
    request.appendData(std::vector<uint8_t>{0xC0, 0x80});
    request.appendString("x");
    Package reply = call(request);
    EXPECT_EQ(result(reply), -2);
    EXPECT_TRUE(client->connected());
}

TEST_F(ServerProtocol, FiftyClientsTwoHundredRequestsEachAllAnsweredCorrectly) {
    // The per-peer connection limit is raised to 64 so that fifty loopback connections from one
    // address are not refused.
    startServer(false, {}, {QStringLiteral("--limit"), QStringLiteral("connections-per-peer=64")});
    const Session a = signUp(QStringLiteral("13800000001"));
    const Session b = signUp(QStringLiteral("13800000002"));
    // a holds b's number, so a's friend count is 1 and b's secret is the only item on a's
    // timeline.
    ASSERT_EQ(uploadBook(a, {QStringLiteral("13800000002")}), 0);
    const uint64_t secret = publish(b, QStringLiteral("大家好"));

    constexpr int kClients = 50, kRequests = 200;
    std::atomic<int> correct{0}, finished{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kClients; ++t) {
        threads.emplace_back([&, t] {
            BlockingClient connection(server->tcpPort());
            for (int i = 0; connection.ok() && i < kRequests; ++i) {
                // Frames built here: the client's sequence counter belongs to the main thread.
                const bool timelineRequest = (i + t) % 2 == 0;
                // Sequences are unique across all threads, running from 1 (t 0, i 0) to 10000 (t
                // 49, i 199), so a reply carrying another request's sequence is caught.
                const int32_t sequence = t * kRequests + i + 1;
                Package request(replyBytes(
                    timelineRequest ? Operation::LastedFeeds : Operation::FetchNumberOfFriends,
                    sequence, [&](Package& body) {
                        if (timelineRequest)
                            body.lastedFeedsWithUserId(a.userId, a.key, 0, 0, 10);
                        else
                            body.fetchNumberOfFriendsWithUserId(a.userId, a.key);
                    }));
                std::optional<Package> reply = connection.call(request);
                // A missing, mismatched or failed reply is simply not counted; the final total
                // exposes it.
                if (!reply || reply->packgeSequnce() != sequence) continue;
                if (reply->readResultCode() != 0) continue;
                if (timelineRequest) {
                    // Skips the leading 64-bit field, then requires exactly one item whose id is
                    // the secret.
                    reply->readInt64();
                    if (reply->readInt32() == 1 && reply->readInt64() == secret) ++correct;
                } else if (reply->readInt32() == 1) {
                    ++correct;
                }
            }
            ++finished;
        });
    }
    // The server answers on this thread's event loop.
    EXPECT_TRUE(waitUntil([&] { return finished == kClients; }, 120'000));
    // Joining waits until every thread has reported finished, because joining earlier would stop
    // the event loop that answers them.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(correct.load(), kClients * kRequests);
}
