/*
 * Drives the feed through the wire protocol. It covers who sees which secret and with which label
 * as address books and likes change, cursor paging, likes and comments with floors and avatars,
 * muting, collecting, reporting and hiding, publish validation, guide questions, feedback, push
 * tokens, unknown operations and a restart. SetUp signs up five users and uploads two address
 * books, so every test starts from the same circle. detail() decodes a feed detail reply field by
 * field and checks that no bytes are left over.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <map>

#include "Secrets.h"
#include "ServerFixture.h"

namespace {

// Five users: me and f, who have each other's numbers; ff, in f's book (not mine); out1 and
// out2 outside my circle.
class ServerFeed : public ServerFixture {
  protected:
    // The base SetUp must run first because the sign-ups use its client. Only me and f upload
    // books here; tests add further books as they need them.
    void SetUp() override {
        ServerFixture::SetUp();
        me = signUp(QStringLiteral("13800000001"));
        f = signUp(QStringLiteral("13800000002"));
        ff = signUp(QStringLiteral("13800000003"));
        out1 = signUp(QStringLiteral("13800000004"));
        out2 = signUp(QStringLiteral("13800000005"));
        ASSERT_EQ(uploadBook(me, {QStringLiteral("13800000002")}), 0);
        ASSERT_EQ(uploadBook(f, {QStringLiteral("13800000001"), QStringLiteral("13800000003")}), 0);
    }

    // Indexes a page by secret id. A repeated id would overwrite the earlier item, so size()
    // counts distinct secrets.
    std::map<uint64_t, Item> byId(const Page& page) {
        std::map<uint64_t, Item> items;
        for (const Item& item : page.items)
            items[item.id] = item;
        return items;
    }

    // Decoded feed detail reply. Every field except result stays zero when result is not 0.
    struct Detail {
        int32_t result = 0;
        uint32_t likes = 0;
        int32_t liked = 0;
        int32_t canComment = 0;
        // One comment, in the order the reply lists them.
        struct C {
            uint64_t feed, id;
            QString text;
            uint32_t floor, avatar, likes;
            int32_t liked;
            uint32_t created;
        };
        std::vector<C> comments;
    };
    // Reads in the exact order the reply carries its fields: likes, own like state, comment
    // permission, then a count followed by that many comments. The final check fails the test if
    // any bytes remain unread.
    Detail detail(const Session& user, uint64_t secret) {
        Package request(Operation::FeedDetailInfo);
        request.feedDetailInfoWithUserId(user.userId, user.key, secret);
        Package reply = call(request);
        Detail d;
        d.result = result(reply);
        if (d.result != 0) return d;
        d.likes = reply.readInt32();
        d.liked = reply.readSignedInt32();
        d.canComment = reply.readSignedInt32();
        const uint32_t n = reply.readInt32();
        for (uint32_t i = 0; i < n; ++i) {
            Detail::C c{};
            c.feed = reply.readInt64();
            c.id = reply.readInt64();
            c.text = QString::fromStdString(reply.readString().value_or(""));
            c.floor = reply.readInt32();
            c.avatar = reply.readInt32();
            c.likes = reply.readInt32();
            c.liked = reply.readSignedInt32();
            c.created = reply.readInt32();
            d.comments.push_back(c);
        }
        EXPECT_EQ(reply.index(), reply.length());
        return d;
    }

    Session me, f, ff, out1, out2;
};

}  // namespace

// Adds out1 to ff's book and signs up three users who each list out2, then publishes one secret
// per user plus a second one by out1. Before any like, only my own and f's secrets show. After the
// likes, five show with labels that follow each reason, and out1's unliked secret stays hidden.
TEST_F(ServerFeed, WhatEachUserSeesFollowsTheCircle) {
    // out1 is in ff's book, so three steps from me; out2 has three fans of her own.
    ASSERT_EQ(uploadBook(ff, {QStringLiteral("13800000004")}), 0);
    std::vector<Session> fans;
    for (const char* phone : {"13800000006", "13800000007", "13800000008"}) {
        fans.push_back(signUp(QString::fromLatin1(phone)));
        ASSERT_EQ(uploadBook(fans.back(), {QStringLiteral("13800000005")}), 0);
    }
    const uint64_t mine = publish(me, QStringLiteral("我的"));
    const uint64_t friends = publish(f, QStringLiteral("朋友的"));
    const uint64_t fof = publish(ff, QStringLiteral("朋友的朋友的"));
    const uint64_t likedByFriend = publish(out1, QStringLiteral("朋友赞过"));
    const uint64_t popular = publish(out2, QStringLiteral("热门"));
    const uint64_t unseen = publish(out1, QStringLiteral("圈外"));

    auto seen = byId(timeline(me));
    EXPECT_EQ(seen.size(), 2u) << "before any like: my own and my friend's";
    EXPECT_EQ(seen[mine].label, QStringLiteral("朋友圈"));
    EXPECT_EQ(seen[friends].label, QStringLiteral("朋友圈"));

    ASSERT_EQ(act(f, fof, 1), 0);             // a like spreads it to friends of friends
    ASSERT_EQ(act(ff, likedByFriend, 1), 0);  // ff's circle, then f's, then liked by my friend
    ASSERT_EQ(act(f, likedByFriend, 1), 0);
    for (const Session& fan : fans)
        ASSERT_EQ(act(fan, popular, 1), 0);
    seen = byId(timeline(me));
    EXPECT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[fof].label, QStringLiteral("朋友圈"));
    EXPECT_EQ(seen[likedByFriend].label, QStringLiteral("好友赞过"));
    EXPECT_EQ(seen[popular].label, QStringLiteral("热门"));
    EXPECT_FALSE(seen.contains(unseen));

    // Views of one secret: circle for f (ff is her friend), outside for me, hidden for out2.
    EXPECT_EQ(detail(f, fof).canComment, 1);
    EXPECT_EQ(detail(me, fof).canComment, 1);
    EXPECT_EQ(detail(me, likedByFriend).canComment, 2);
    EXPECT_EQ(detail(out2, likedByFriend).result, -1);
    // Commenting follows canComment: the secret shown to me with 2 refuses my comment, while the
    // one shown with 1 accepts it.
    EXPECT_EQ(act(me, likedByFriend, 4, QStringLiteral("想评论")), -1)
        << "no comments outside the circle";
    EXPECT_EQ(act(me, fof, 4, QStringLiteral("抱抱")), 0);
    EXPECT_EQ(byId(timeline(out2))[popular].label, QStringLiteral("朋友圈")) << "her own";
}

// Twenty-three secrets visible to me alternate between me and f, ten seconds of server time apart.
// out1's invisible ones are mixed in at i = 0, 5, 10, 15 and 20. Paging by 10 must yield 10, 10, 3
// and 0 items, every id above the cursor, with no repeat or gap compared with publish order.
TEST_F(ServerFeed, PagesFollowTheCursorWithoutRepeats) {
    std::vector<uint64_t> ids;
    for (int i = 0; i < 23; ++i) {
        // now is the clock the fixture hands to the server, so each secret gets its own creation
        // time.
        now += 10;
        ids.push_back(publish(i % 2 ? f : me, QStringLiteral("第%1个").arg(i)));
        if (i % 5 == 0) publish(out1, QStringLiteral("看不见"));  // interleaved, invisible to me
    }
    std::vector<uint64_t> got;
    uint64_t cursor = 0;
    // The final round, with nothing left, checks that an empty page returns the old cursor.
    for (const std::size_t expected : {10u, 10u, 3u, 0u}) {
        const Page page = timeline(me, cursor, 10);
        EXPECT_EQ(page.items.size(), expected);
        for (const Item& item : page.items) {
            EXPECT_GT(item.id, cursor);
            got.push_back(item.id);
        }
        const uint64_t expectedCursor = page.items.empty() ? cursor : page.items.back().id;
        EXPECT_EQ(page.cursor, expectedCursor) << "the largest id sent, else the old cursor";
        cursor = page.cursor;
    }
    EXPECT_EQ(got, ids);

    // The last secret was created at now and the earlier ones at now-10, now-20 and so on.
    // Strictly after now-50 leaves now-40 through now, which is five secrets.
    const uint32_t since = static_cast<uint32_t>(now - 50);
    const Page recent = timeline(me, 0, 50, since);
    EXPECT_EQ(recent.items.size(), 5u) << "only what was created after the fetch time";
}

// Follows one secret through likes, comments and comment likes. A second like by the same user
// counts once, operation 2 removes the like, and the other listed operations or an unknown secret
// give -1. Avatars: the author gets 0, and each other commenter keeps the number first given. f is
// 1 on both of its comments and ff is 2, giving 1, 0, 2, 1.
TEST_F(ServerFeed, LikesCommentsFloorsAndAvatars) {
    const uint64_t secret = publish(me, QStringLiteral("说说心事"));
    EXPECT_EQ(act(f, secret, 1), 0);
    EXPECT_EQ(act(f, secret, 1), 0);
    EXPECT_EQ(timeline(me).items[0].likes, 1u) << "liking twice counts once";
    EXPECT_EQ(timeline(f).items[0].liked, 1);
    EXPECT_EQ(act(f, secret, 2), 0);
    EXPECT_EQ(timeline(me).items[0].likes, 0u);
    for (const int32_t op : {3, 5, 0, 8, -1})
        EXPECT_EQ(act(f, secret, op), -1) << op;
    EXPECT_EQ(act(f, secret + 1000, 1), -1) << "no such secret";
    EXPECT_EQ(act(f, secret, 4, QString()), -2) << "an empty comment";

    ASSERT_EQ(act(f, secret, 4, QStringLiteral("一楼")), 0);
    ASSERT_EQ(act(me, secret, 4, QStringLiteral("楼主来了")), 0);
    ASSERT_EQ(act(ff, secret, 4, QStringLiteral("路过")), -1) << "ff is not in my circle";
    // ff may comment only once its own book lists my number.
    ASSERT_EQ(uploadBook(ff, {QStringLiteral("13800000001")}), 0);
    ASSERT_EQ(act(ff, secret, 4, QStringLiteral("三楼")), 0);
    ASSERT_EQ(act(f, secret, 4, QStringLiteral("四楼")), 0);

    EXPECT_EQ(timeline(me).items[0].comments, 4u) << "refused comments are not counted";
    Detail d = detail(me, secret);
    ASSERT_EQ(d.comments.size(), 4u);
    EXPECT_EQ(d.canComment, 1);
    std::vector<uint32_t> floors, avatars;
    for (const auto& c : d.comments)
        floors.push_back(c.floor), avatars.push_back(c.avatar);
    EXPECT_EQ(floors, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_EQ(avatars, (std::vector<uint32_t>{1, 0, 2, 1})) << "author 0; others numbered, stable";
    for (std::size_t i = 1; i < d.comments.size(); ++i)
        EXPECT_GT(d.comments[i].id, d.comments[i - 1].id);
    EXPECT_EQ(d.comments[1].liked, -1) << "my own comment";
    EXPECT_EQ(d.comments[0].created, static_cast<uint32_t>(now));
    EXPECT_EQ(d.comments[0].feed, secret);

    // Operation 6 on a comment id likes that comment and 7 removes the like; an unknown comment id
    // gives -1. The secret's comment count stays at 4 throughout.
    EXPECT_EQ(act(me, secret, 6, {}, d.comments[0].id), 0);
    EXPECT_EQ(act(me, secret, 6, {}, d.comments[0].id + 100), -1) << "no such comment";
    d = detail(me, secret);
    EXPECT_EQ(d.comments[0].likes, 1u);
    EXPECT_EQ(d.comments[0].liked, 1);
    EXPECT_EQ(act(me, secret, 7, {}, d.comments[0].id), 0);
    EXPECT_EQ(detail(me, secret).comments[0].likes, 0u);
    EXPECT_EQ(timeline(me).items[0].comments, 4u);
    EXPECT_EQ(detail(me, secret + 1000).result, -1);
}

// Restarts the server on the same data with f's number, written with country code and spaces, on
// the mute list. The test expects this spelling to match f. f's like and comment are refused, and
// f's timeline shows the muted like state while mine shows 0.
TEST_F(ServerFeed, AMutedUserCanNeitherLikeNorComment) {
    startServer(false, {QStringLiteral("+86 138 0000 0002")});
    const uint64_t secret = publish(me, QStringLiteral("x"));
    EXPECT_EQ(act(f, secret, 1), -1);
    EXPECT_EQ(act(f, secret, 4, QStringLiteral("嗨")), -1);
    EXPECT_EQ(timeline(f).items.at(0).liked, Secrets::kMutedLikeState);
    EXPECT_EQ(timeline(me).items.at(0).liked, 0);
}

// Collecting twice succeeds and an unknown id gives -1, leaving only a in the collected list.
// Reporting b and removing c hide them from me alone, so my timeline keeps only a while f still
// sees all three.
TEST_F(ServerFeed, CollectReportRemoveAndTheCollectedList) {
    const uint64_t a = publish(f, QStringLiteral("a"));
    const uint64_t b = publish(f, QStringLiteral("b"));
    const uint64_t c = publish(f, QStringLiteral("c"));
    auto simple = [this](Package request) {
        Package reply = call(request);
        return result(reply);
    };
    Package collect(Operation::CollectFeed);
    collect.collectFeedWithUserId(me.userId, me.key, a);
    EXPECT_EQ(simple(collect), 0);
    Package again(Operation::CollectFeed);
    again.collectFeedWithUserId(me.userId, me.key, a);
    EXPECT_EQ(simple(again), 0) << "collecting twice is fine";
    Package unknown(Operation::CollectFeed);
    unknown.collectFeedWithUserId(me.userId, me.key, 999);
    EXPECT_EQ(simple(unknown), -1);
    const Page list = collected(me);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].id, a);
    EXPECT_EQ(list.items[0].label, QStringLiteral("朋友圈"));

    Package report(Operation::ReportFeed);
    report.reportFeedWithUserId(me.userId, me.key, b, 0, "广告");
    EXPECT_EQ(simple(report), 0);
    Package remove(Operation::DeleteFeedInMainView);
    remove.deleteFeedInMainViewWithUserId(me.userId, me.key, c);
    EXPECT_EQ(simple(remove), 0);
    const Page page = timeline(me);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(page.items[0].id, a);
    EXPECT_EQ(timeline(f).items.size(), 3u) << "hidden only from the one who reported or removed";
}

// Content made only of spaces is accepted and stored unchanged. An empty or missing content field,
// or text that is not JSON, gives -2.
TEST_F(ServerFeed, PublishNeedsContentButSpacesAreASecret) {
    auto publishRaw = [this](const std::string& content) {
        Package request(Operation::PublishSecret);
        request.publishSecretWithUserId(me.userId, me.key, R"({"city":"上海"})", content);
        Package reply = call(request);
        return result(reply);
    };
    EXPECT_EQ(publishRaw(R"({"content":"   ","img":"id:2"})"), 0);
    EXPECT_EQ(publishRaw(R"({"content":"","img":"id:2"})"), -2);
    EXPECT_EQ(publishRaw(R"({"img":"id:2"})"), -2);
    EXPECT_EQ(publishRaw("not json"), -2);
    const Page page = timeline(me);
    ASSERT_EQ(page.items.size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(page.items[0].content.toUtf8())
                  .object()
                  .value("content")
                  .toString(),
              QStringLiteral("   "));
}

// Two questions go straight into the server's secrets store. A fetch after cursor 1 with limit 5
// must carry 2, then a count of 1, then 2. Empty feedback gives -2. The token request is accepted
// with 1 or 2 as its first number and refused with 3. Unknown sub and protocol pairs give -1, and
// the reply echoes the protocol id.
TEST_F(ServerFeed, QuestionsFeedbackPushTokensAndUnknownOperations) {
    server->secrets().addQuestion(QStringLiteral(R"({"content":"问题一","img":"id:1"})"), now);
    server->secrets().addQuestion(QStringLiteral(R"({"content":"问题二","img":"id:2"})"), now);
    Package questions(Operation::FetchGuideQuestion);
    questions.fetchGuideQuestionWithWithUserId(me.userId, me.key, 0, 1, 5);
    Package reply = call(questions);
    ASSERT_EQ(result(reply), 0);
    EXPECT_EQ(reply.readInt64(), 2u);
    ASSERT_EQ(reply.readInt32(), 1u) << "after cursor 1";
    EXPECT_EQ(reply.readInt64(), 2u);

    auto simple = [this](Package request) {
        Package answer = call(request);
        return result(answer);
    };
    Package feedback(Operation::SuggestForUs);
    feedback.suggestForUsWithUserId(me.userId, me.key, "很好用");
    EXPECT_EQ(simple(feedback), 0);
    Package emptyFeedback(Operation::SuggestForUs);
    emptyFeedback.suggestForUsWithUserId(me.userId, me.key, "");
    EXPECT_EQ(simple(emptyFeedback), -2);
    Package token(Operation::UpdateAPNsToken);
    token.updateAPNsTokenWithUserId(me.userId, me.key, 1, "abcdef", 2);
    EXPECT_EQ(simple(token), 0);
    Package withdraw(Operation::UpdateAPNsToken);
    withdraw.updateAPNsTokenWithUserId(me.userId, me.key, 2, "abcdef", 2);
    EXPECT_EQ(simple(withdraw), 0);
    Package phase(Operation::UpdateAPNsToken);
    phase.updateAPNsTokenWithUserId(me.userId, me.key, 3, "abcdef", 2);
    EXPECT_EQ(simple(phase), -2);
    // Each pair names no operation; the body is borrowed from a friend count request.
    for (const auto& [sub, proto] :
         std::vector<std::pair<int, uint32_t>>{{2, 99}, {9, 1}, {0, 0}}) {
        Package unknown(sub, proto);
        unknown.fetchNumberOfFriendsWithUserId(me.userId, me.key);
        Package answer = call(unknown);
        EXPECT_EQ(result(answer), -1) << sub << "/" << proto;
        EXPECT_EQ(answer.getProtocalId(), proto);
    }
}

// startServer() reopens the same data folder. Likes, a comment and a collection made before it
// must survive, the old key must still be accepted, and signing in again must give the same user
// id.
TEST_F(ServerFeed, ARestartKeepsEverything) {
    const uint64_t secret = publish(f, QStringLiteral("留下来"));
    ASSERT_EQ(act(me, secret, 1), 0);
    ASSERT_EQ(act(me, secret, 4, QStringLiteral("在")), 0);
    Package collect(Operation::CollectFeed);
    collect.collectFeedWithUserId(me.userId, me.key, secret);
    Package collected1 = call(collect);
    ASSERT_EQ(result(collected1), 0);
    startServer();
    const Page page = timeline(me);
    ASSERT_EQ(page.items.size(), 1u) << "the old key still works";
    EXPECT_EQ(page.items[0].likes, 1u);
    EXPECT_EQ(page.items[0].comments, 1u);
    EXPECT_EQ(collected(me).items.size(), 1u);
    EXPECT_EQ(signIn(QStringLiteral("13800000001")).userId, me.userId);
}
