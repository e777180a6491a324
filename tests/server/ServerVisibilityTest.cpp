/*
 * Checks that a secret the viewer may not see behaves like one that does not exist, both over the
 * protocol and on the shared web pages. The fixture sets up an author, a friend who holds the
 * author's number and has commented, and an outsider. Each test tries requests, likes, collections
 * or web fetches, then checks the answers and that nothing changed. Reply bodies are compared byte
 * for byte, so a hidden secret cannot be told apart from an unknown id by length or content.
 */
#include <httplib.h>

#include <functional>

#include "ServerFixture.h"

namespace {

// An author and her friend; an outsider with no way into their circle.
class ServerVisibility : public ServerFixture {
  protected:
    // friendOf uploads the author's number, which lets her see and comment on the secret; her
    // comment's id is kept for the comment-like cases.
    void SetUp() override {
        ServerFixture::SetUp();
        author = signUp(QStringLiteral("13800000001"));
        friendOf = signUp(QStringLiteral("13800000002"));
        outsider = signUp(QStringLiteral("13800000003"));
        ASSERT_EQ(uploadBook(friendOf, {QStringLiteral("13800000001")}), 0);
        secret = publish(author, QStringLiteral("只给朋友看"));
        ASSERT_EQ(act(friendOf, secret, 4, QStringLiteral("抱抱")), 0);
        comment = lastComment(friendOf, secret);
    }

    uint64_t lastComment(const Session& user, uint64_t id) {
        Package request(Operation::FeedDetailInfo);
        request.feedDetailInfoWithUserId(user.userId, user.key, id);
        Package reply = call(request);
        EXPECT_EQ(result(reply), 0);
        // Skips three 32-bit fields after the result, then walks the comment list. Each entry is
        // two 64-bit ids, a string and five 32-bit fields, and the second id of the last entry is
        // returned. An empty list gives 0, and an overrun stops a short reply early.
        for (int i = 0; i < 3; ++i)
            reply.readInt32();
        uint64_t last = 0;
        for (uint32_t n = reply.readInt32(); n > 0 && !reply.overrun(); --n) {
            reply.readInt64();
            last = reply.readInt64();
            reply.readString();
            for (int i = 0; i < 5; ++i)
                reply.readInt32();
        }
        return last;
    }

    // The reply body (the header carries only the request's own numbers).
    std::vector<uint8_t> body(Package request) {
        Package reply = call(request);
        const std::vector<uint8_t>& bytes = reply.getData();
        // Clamps at the buffer size, so a reply shorter than a header yields an empty body.
        return {bytes.begin() + static_cast<std::ptrdiff_t>(
                                    std::min<std::size_t>(bytes.size(), Package::kHeaderSize)),
                bytes.end()};
    }

    // A new HTTP client on the server's web port for each use.
    httplib::Client web() { return httplib::Client("127.0.0.1", server->webPort()); }

    Session author, friendOf, outsider;
    uint64_t secret = 0;
    uint64_t comment = 0;
};

}  // namespace

TEST_F(ServerVisibility, AHiddenSecretAnswersExactlyAsAnUnknownOne) {
    // An id far past anything published here, so it names no secret.
    const uint64_t unknown = secret + 1000;
    const Session& o = outsider;
    struct Case {
        const char* name;
        std::function<Package(uint64_t)> request;
    };
    // Makes one SupportOrComment request factory per action. The outsider is captured by reference
    // and the rest by value, so each factory outlives this helper's call.
    auto support = [&o](int32_t operation, uint64_t commentId, const char* text) {
        return [&o, operation, commentId, text](uint64_t id) {
            Package p(Operation::SupportOrComment);
            p.supportOrCommentWithUserId(o.userId, o.key, id, commentId, operation, text);
            return p;
        };
    };
    const Case cases[] = {
        {"detail",
         [&](uint64_t id) {
             Package p(Operation::FeedDetailInfo);
             p.feedDetailInfoWithUserId(o.userId, o.key, id);
             return p;
         }},
        {"collect",
         [&](uint64_t id) {
             Package p(Operation::CollectFeed);
             p.collectFeedWithUserId(o.userId, o.key, id);
             return p;
         }},
        {"report",
         [&](uint64_t id) {
             Package p(Operation::ReportFeed);
             p.reportFeedWithUserId(o.userId, o.key, id, 0, "广告");
             return p;
         }},
        {"remove",
         [&](uint64_t id) {
             Package p(Operation::DeleteFeedInMainView);
             p.deleteFeedInMainViewWithUserId(o.userId, o.key, id);
             return p;
         }},
        {"like", support(1, 0, "")},
        {"unlike", support(2, 0, "")},
        {"comment", support(4, 0, "我也想说")},
        {"emptyComment", support(4, 0, "")},
        {"likeComment", support(6, comment, "")},
        {"unlikeComment", support(7, comment, "")},
    };
    // Each request is sent once for the hidden secret and once for the unknown id. Equal bodies of
    // exactly four bytes mean both got nothing but a failure code.
    for (const Case& c : cases) {
        const std::vector<uint8_t> hidden = body(c.request(secret));
        EXPECT_EQ(hidden, body(c.request(unknown))) << c.name;
        ASSERT_GE(hidden.size(), 4u) << c.name;
        EXPECT_EQ(hidden.size(), 4u) << c.name << ": a bare failure code";
    }
    // Nothing the outsider tried left a trace.
    EXPECT_TRUE(collected(o).items.empty());
    const Page page = timeline(author);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].likes, 0u);
    EXPECT_EQ(page.items[0].comments, 1u);
}

TEST_F(ServerVisibility, OutsidersCannotLikeASecretIntoOtherTimelines) {
    const Session second = signUp(QStringLiteral("13800000004"));
    const Session third = signUp(QStringLiteral("13800000005"));
    const std::vector<Session> strangers{outsider, second, third};
    // Each stranger's like is refused, so three strangers cannot lift the secret onto any
    // stranger's timeline.
    for (const Session& stranger : strangers)
        EXPECT_EQ(act(stranger, secret, 1), -1);
    for (const Session& stranger : strangers)
        EXPECT_TRUE(timeline(stranger).items.empty()) << "three likes make no popular secret";
}

TEST_F(ServerVisibility, TheCollectedListFollowsTheRuleWhenItIsRead) {
    // Two steps from the author, the outsider sees the secret while it has a like.
    ASSERT_EQ(uploadBook(outsider, {QStringLiteral("13800000002")}), 0);
    ASSERT_EQ(act(friendOf, secret, 1), 0);
    Package collect(Operation::CollectFeed);
    collect.collectFeedWithUserId(outsider.userId, outsider.key, secret);
    Package collectedReply = call(collect);
    ASSERT_EQ(result(collectedReply), 0);
    ASSERT_EQ(collected(outsider).items.size(), 1u);
    EXPECT_EQ(collected(outsider).items[0].label, QStringLiteral("朋友圈"))
        << "liked, two steps away";

    // Once the like is withdrawn, the rule applied at read time drops the secret from the
    // collected list, and the detail request fails as it would for any hidden secret.
    ASSERT_EQ(act(friendOf, secret, 2), 0);  // the like is taken back
    EXPECT_TRUE(collected(outsider).items.empty());
    Package detail(Operation::FeedDetailInfo);
    detail.feedDetailInfoWithUserId(outsider.userId, outsider.key, secret);
    Package detailReply = call(detail);
    EXPECT_EQ(result(detailReply), -1);
}

TEST_F(ServerVisibility, SharedPagesShowNothingReportedOrTakenDown) {
    const uint64_t takenDown = publish(author, QStringLiteral("不想要了"));
    const uint64_t removedByOther = publish(author, QStringLiteral("别人删了也还在"));
    // -1 when no response arrives, so a failed connection cannot pass as either expected status.
    auto status = [this](uint64_t id) {
        auto page = web().Get(("/message/detail?from=wx&id=" + std::to_string(id)).c_str());
        return page ? page->status : -1;
    };
    // All three pages load before any report or removal.
    for (const uint64_t id : {secret, takenDown, removedByOther})
        EXPECT_EQ(status(id), 200) << id;

    Package report(Operation::ReportFeed);
    report.reportFeedWithUserId(friendOf.userId, friendOf.key, secret, 0, "广告");
    Package reported = call(report);
    ASSERT_EQ(result(reported), 0);
    Package remove(Operation::DeleteFeedInMainView);
    remove.deleteFeedInMainViewWithUserId(author.userId, author.key, takenDown);
    Package removed = call(remove);
    ASSERT_EQ(result(removed), 0);
    // friendOf removes the author's secret from her own view only; the public page must stay.
    Package removeOther(Operation::DeleteFeedInMainView);
    removeOther.deleteFeedInMainViewWithUserId(friendOf.userId, friendOf.key, removedByOther);
    Package removedOther = call(removeOther);
    ASSERT_EQ(result(removedOther), 0);

    EXPECT_EQ(status(secret), 404) << "reported";
    EXPECT_EQ(status(takenDown), 404) << "removed by its author";
    EXPECT_EQ(status(removedByOther), 200) << "someone else's removal hides it only for her";
}

TEST_F(ServerVisibility, SharedPagesAreLimitedPerAddress) {
    // Three page loads per address are allowed; the fourth is refused with 429.
    startServer(false, {}, {QStringLiteral("--limit"), QStringLiteral("pages-per-peer=3")});
    const std::string path = "/message/detail?from=wb&id=" + std::to_string(secret);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(web().Get(path.c_str())->status, 200) << i;
    auto refused = web().Get(path.c_str());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 429);
    EXPECT_NE(refused->body.find("请求过于频繁"), std::string::npos);
    // Moving the clock forward sixty seconds lets the limit reset without sleeping.
    now += 60;
    EXPECT_EQ(web().Get(path.c_str())->status, 200) << "a minute later";
}
