/*
 * Checks durability against a hard kill on a real server process. Two users sign up, the reader's
 * book names the author, three photos go up over HTTP and the author publishes ten base secrets.
 * Then 400 pipelined writes go out in one send, the test records what the first 150
 * acknowledgements confirmed, kills the server with SIGKILL, restarts it on the same folder and
 * checks that every confirmed publish, like, comment, collect and photo is still there.
 */
#include <httplib.h>

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <csignal>
#include <map>
#include <set>

#include "RealServer.h"
#include "ServerFixture.h"
#include "support/ReplyBytes.h"
#include "support/Wait.h"

namespace {

// Completes both sign-up steps on the given client and returns the id and key from the step 2
// reply; it relies on RealServer::start passing the fixed code 1234.
Session signUpOn(WireClient& client, const std::string& phone) {
    Package step1(Operation::Regist);
    step1.registWithAccountType(1, phone, 1, "", phone);
    Package code = client.call(step1);
    EXPECT_EQ(code.readResultCode(), 0);
    Package step2(Operation::Regist);
    step2.registWithAccountType(1, phone, 2, "1234", "123456");
    Package reply = client.call(step2);
    EXPECT_EQ(reply.readResultCode(), 0);
    Session session;
    session.userId = reply.readInt64();
    session.key = reply.readString().value_or("");
    return session;
}

// Gives a frame's raw bytes so that many frames can be joined into one burst and written at once.
QByteArray bytesOf(const std::vector<uint8_t>& frame) {
    Package package(frame);
    const auto& data = package.getData();
    return QByteArray(reinterpret_cast<const char*>(data.data()),
                      static_cast<qsizetype>(data.size()));
}

}  // namespace

// kill -9 in the middle of a stream of writes, a restart on the same folder: whatever the
// server acknowledged is there.
TEST(ServerCrash, EveryAcknowledgedWriteSurvivesKillNine) {
    QTemporaryDir data;
    auto server = std::make_unique<RealServer>();
    ASSERT_TRUE(server->start(data.path())) << server->output().toStdString();
    auto client = std::make_unique<WireClient>(server->tcpPort());
    const Session author = signUpOn(*client, "13800000001");
    const Session reader = signUpOn(*client, "13800000002");
    Package book(Operation::UpdateContractList);
    book.updateContractListWithUserId(reader.userId, reader.key,
                                      R"([{"name":"友","phone":"13800000001"}])");
    Package booked = client->call(book);
    ASSERT_EQ(booked.readResultCode(), 0);

    std::vector<std::string> photos;
    // Three 32x32 PNGs of hues 0, 100 and 200; the filename from each upload's JSON reply is kept
    // for the download check after the restart.
    for (int i = 0; i < 3; ++i) {
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(QColor::fromHsv(i * 100, 200, 200));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        httplib::Client http("127.0.0.1", server->httpPort());
        auto stored = http.Post(
            "/form.cgi",
            httplib::MultipartFormDataItems{{"operation", "upload_image", "", ""},
                                            {"file", png.toStdString(), "p.png", "image/png"}});
        ASSERT_TRUE(stored && stored->status == 200);
        photos.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(stored->body))
                             .object()
                             .value(QStringLiteral("filename"))
                             .toString()
                             .toStdString());
    }

    // 400 writes in one burst: publishes by the author; likes, comments and collects of the
    // reader on secrets already there.
    std::vector<uint64_t> base;
    for (int i = 0; i < 10; ++i) {
        Package publish(Operation::PublishSecret);
        publish.publishSecretWithUserId(author.userId, author.key, "",
                                        R"({"content":"先有的","img":"id:2"})");
        Package reply = client->call(publish);
        ASSERT_EQ(reply.readResultCode(), 0);
        base.push_back(reply.readInt64());
    }
    enum Kind { Publish, Like, Comment, Collect };
    struct Write {
        Kind kind;
        uint64_t secret;
        std::string text;
    };
    std::vector<Write> writes;
    QByteArray burst;
    // The kind cycles through Publish, Like, Comment and Collect with i % 4, and the target is
    // base[(i / 4) % 10]. For example, i = 45 gives Like on base[1], and its sequence 46 maps its
    // reply back to writes[45].
    for (int i = 0; i < 400; ++i) {
        const auto kind = static_cast<Kind>(i % 4);
        Write write{kind, base[static_cast<std::size_t>(i / 4) % base.size()],
                    "第" + std::to_string(i) + "条"};
        const int32_t sequence = i + 1;
        std::vector<uint8_t> frame;
        if (kind == Publish) {
            frame = replyBytes(Operation::PublishSecret, sequence, [&](Package& p) {
                p.publishSecretWithUserId(author.userId, author.key, "",
                                          R"({"content":")" + write.text + R"(","img":"id:3"})");
            });
        } else if (kind == Collect) {
            frame = replyBytes(Operation::CollectFeed, sequence, [&](Package& p) {
                p.collectFeedWithUserId(reader.userId, reader.key, write.secret);
            });
        } else {
            frame = replyBytes(Operation::SupportOrComment, sequence, [&](Package& p) {
                p.supportOrCommentWithUserId(
                    reader.userId, reader.key, write.secret, 0,
                    static_cast<int32_t>(kind == Like ? SupportOperation::LikeSecret
                                                      : SupportOperation::Comment),
                    kind == Like ? "" : write.text);
            });
        }
        writes.push_back(write);
        burst += bytesOf(frame);
    }
    // All 400 frames go out in a single write, so the server still has writes queued when it is
    // killed.
    client->sendRaw(burst);
    std::set<uint64_t> published, liked, collected;
    std::multimap<uint64_t, std::string> commented;
    int acknowledged = 0;
    ASSERT_TRUE(waitUntil(
        [&] {
            // Each reply is matched to its write by its sequence number, not by arrival order.
            // Reading stops at 150, so the expectations cover only writes the test saw
            // acknowledged.
            while (acknowledged < 150 && client->hasReply()) {
                Package reply = client->receive();
                const Write& write = writes.at(static_cast<std::size_t>(reply.packgeSequnce() - 1));
                EXPECT_EQ(reply.readResultCode(), 0);
                ++acknowledged;
                if (write.kind == Publish) published.insert(reply.readInt64());
                if (write.kind == Like) liked.insert(write.secret);
                if (write.kind == Collect) collected.insert(write.secret);
                if (write.kind == Comment) commented.emplace(write.secret, write.text);
            }
            return acknowledged >= 150;
        },
        60'000));
    // The kill comes right after the 150th acknowledgement, with no chance for a clean shutdown.
    server->signal(SIGKILL);
    ASSERT_TRUE(server->waitForExit());
    client.reset();

    RealServer again;
    ASSERT_TRUE(again.start(data.path())) << again.output().toStdString();
    WireClient after(again.tcpPort());
    std::set<uint64_t> mine;
    // Pages through the author's feeds 50 at a time from the returned cursor until a page comes
    // back empty. Of each item only the id is kept; the string, three integers and string after it
    // are read to stay aligned.
    for (uint64_t cursor = 0;;) {
        Package page(Operation::LastedFeeds);
        page.lastedFeedsWithUserId(author.userId, author.key, 0, cursor, 50);
        Package reply = after.call(page);
        ASSERT_EQ(reply.readResultCode(), 0) << "the keys survived too";
        cursor = reply.readInt64();
        const uint32_t count = reply.readInt32();
        for (uint32_t i = 0; i < count; ++i) {
            mine.insert(reply.readInt64());
            reply.readString();
            reply.readInt32(), reply.readInt32(), reply.readInt32();
            reply.readString();
        }
        if (count == 0) break;
    }
    for (const uint64_t id : published)
        EXPECT_TRUE(mine.contains(id)) << "published secret " << id;
    for (const uint64_t id : base) {
        Package request(Operation::FeedDetailInfo);
        request.feedDetailInfoWithUserId(reader.userId, reader.key, id);
        Package detail = after.call(request);
        ASSERT_EQ(detail.readResultCode(), 0);
        detail.readInt32();
        // An acknowledged like must have survived; a base secret whose like was never seen
        // acknowledged may show either value.
        const bool likedNow = detail.readSignedInt32() == 1;
        EXPECT_TRUE(likedNow || !liked.contains(id)) << "like of " << id;
        detail.readInt32();
        std::multiset<std::string> texts;
        // Each comment entry is two 64-bit values, the text, and five 32-bit values; only the
        // texts are kept to check that every acknowledged comment on this secret survived.
        for (uint32_t n = detail.readInt32(); n > 0; --n) {
            detail.readInt64(), detail.readInt64();
            texts.insert(detail.readString().value_or(""));
            for (int i = 0; i < 5; ++i)
                detail.readInt32();
        }
        for (auto [from, to] = commented.equal_range(id); from != to; ++from)
            EXPECT_TRUE(texts.contains(from->second)) << "comment " << from->second;
    }
    Package list(Operation::FetchCollectedFeeds);
    list.fetchCollectedFeedsUserId(reader.userId, reader.key);
    Package listed = after.call(list);
    ASSERT_EQ(listed.readResultCode(), 0);
    std::set<uint64_t> collectedAfter;
    // Each collected entry has the same layout as a feed item, and only its id is kept.
    for (uint32_t n = listed.readInt32(); n > 0; --n) {
        collectedAfter.insert(listed.readInt64());
        listed.readString();
        listed.readInt32(), listed.readInt32(), listed.readInt32();
        listed.readString();
    }
    for (const uint64_t id : collected)
        EXPECT_TRUE(collectedAfter.contains(id)) << "collected " << id;
    httplib::Client http("127.0.0.1", again.httpPort());
    // Each uploaded photo must still download with status 200 and decode as an image.
    for (const std::string& name : photos) {
        auto download = http.Get(("/download-image.cgi?" + name).c_str());
        ASSERT_TRUE(download);
        EXPECT_EQ(download->status, 200) << name;
        EXPECT_FALSE(QImage::fromData(QByteArray::fromStdString(download->body)).isNull());
    }
}
