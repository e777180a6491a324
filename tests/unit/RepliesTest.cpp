/*
 * Feeds hand-built server replies to the Package and FeedListReply handlers. It checks their
 * return values, what they write to the user, feed and comment tables and persisted cursors, and
 * which alerts reach the recording presenter. Replies are assembled by reply() from a body-writing
 * callback, and the append helpers lay out a secret or comment item in the field order the
 * handlers read. Each fixture test has its own TestHome, and the tests expect tables, persisted
 * values and alerts to start empty unless a test seeds them.
 */
#include <gtest/gtest.h>

#include "model/Comment.h"
#include "model/Feed.h"
#include "model/UserInfo.h"
#include "services/LogicManager.h"
#include "services/RecordingAlertPresenter.h"
#include "store/UserDataBaseManager.h"
#include "support/ReplyBytes.h"
#include "support/TestHome.h"
#include "wire/FeedListReply.h"

namespace {

// Builds a reply Package from replyBytes for the given operation and body callback; handlers read
// the body after a 24-byte header, as the index check of 28 (24 + one 4-byte code) shows below.
Package reply(Operation operation, const std::function<void(Package&)>& body) {
    return Package(replyBytes(operation, 1, body));
}

void appendText(Package& p, const char* text) {
    p.appendString(text);
}

// Lays out one timeline or collected item: id, content JSON, three int32 counters and an origin
// string; the timeline test reads the counters 3, 1, 2 back as likeNum, isOwnZanFeed and
// commentNum, and the origin as addressStr.
void appendSecret(Package& p, uint64_t feedId, const char* content, const char* origin = "朋友圈") {
    p.appendInt64(feedId);
    p.appendString(content);
    p.appendInt32(3);
    p.appendInt32(1);
    p.appendInt32(2);
    p.appendString(origin);
}

// Lays out one comment item: secret id, comment id, text and five int32 values, of which the
// detail test checks the first (1) as floorNum, the second (4) as avatarId and the last as
// createTime.
void appendComment(Package& p, uint64_t feedId, uint64_t commentId, const char* text) {
    p.appendInt64(feedId);
    p.appendInt64(commentId);
    p.appendString(text);
    for (const uint32_t v : {1u, 4u, 2u, 0u, 1'700'000'000u})
        p.appendInt32(v);
}

class RepliesTest : public testing::Test {
  protected:
    // Messages the alert presenter has recorded since its last clear().
    QStringList alerts() const { return hub.recordingAlertPresenter().messages(); }
    // Rows of the given table read back as Feed records; FEED, the timeline table, unless another
    // is named.
    std::vector<Feed> feeds(const char* table = "FEED") {
        return UserDataBaseManager::sharedInstance().queryWithClass<Feed>(
            QString::fromLatin1(table));
    }

    LogicManager& hub = LogicManager::sharedInstance();
    TestHome home;
};

}  // namespace

TEST_F(RepliesTest, SignInStoresTheUserOnlyOnWholeSuccess) {
    UserInfo& me = UserInfo::myselfInstance();
    // A signed-in user whose id and key every failing reply below must leave untouched.
    me.userId = 5;
    me.userKey = QStringLiteral("old");
    struct Case {
        const char* name;
        std::function<void(Package&)> body;
        bool ok;
        const char* alert;
    };
    // A refusal code, an expired key that raises no alert, and four replies whose success code is
    // missing, stands alone, or is followed by a cut or non-UTF-8 key.
    const Case cases[] = {
        {"wrongPassword", [](Package& p) { p.appendInt32(static_cast<uint32_t>(-1)); }, false,
         "密码错误"},
        {"expiredKeyShowsNothing", [](Package& p) { p.appendInt32(static_cast<uint32_t>(-3)); },
         false, nullptr},
        {"headerOnly", [](Package&) {}, false, nullptr},
        {"codeOnly", [](Package& p) { p.appendInt32(0); }, false, nullptr},
        {"keyCut",
         [](Package& p) {
             p.appendInt32(0);
             p.appendInt64(9);
             // A string announced as 10 bytes with no bytes after it.
             p.appendInt32(10);
         },
         false, nullptr},
        {"keyNotUtf8",
         [](Package& p) {
             p.appendInt32(0);
             p.appendInt64(9);
             p.appendString("\xC0\x80");
         },
         false, nullptr},
    };
    for (const Case& c : cases) {
        hub.recordingAlertPresenter().clear();
        Package r = reply(Operation::Login, c.body);
        EXPECT_EQ(Package::handleLogin(r, 2), c.ok) << c.name;
        EXPECT_EQ(me.userId, 5u) << c.name;
        EXPECT_EQ(me.userKey, QStringLiteral("old")) << c.name;
        // Only the wrong-password refusal raises an alert; every other failure is silent.
        EXPECT_EQ(alerts(), c.alert ? QStringList{QString::fromUtf8(c.alert)} : QStringList())
            << c.name;
    }
    // No failure wrote a user id; null means the key was never set at all.
    EXPECT_TRUE(hub.getPersistenceStringWithKey(QStringLiteral("USERID")).isNull());

    Package good = reply(Operation::Login, [](Package& p) {
        p.appendInt32(0);
        // Above 2^63, checked bit for bit after storing and again after the restart below.
        p.appendInt64(0x8000000000000009ull);
        appendText(p, "key-123");
    });
    EXPECT_TRUE(Package::handleLogin(good, 2));
    EXPECT_EQ(me.userId, 0x8000000000000009ull);
    EXPECT_EQ(me.userKey, QStringLiteral("key-123"));
    EXPECT_EQ(static_cast<uint64_t>(hub.getPersistenceIntegerWithKey(QStringLiteral("USERID"))),
              0x8000000000000009ull);
    // After a restart the stored row restores the key, so the success path saved the user as well
    // as updating it in memory.
    TestHome::switchTo(home.path());
    EXPECT_EQ(UserInfo::myselfInstance().userKey, QStringLiteral("key-123"));
}

TEST_F(RepliesTest, ActionRepliesAndTheirContexts) {
    Package step1 = reply(Operation::Regist, [](Package& p) { p.appendInt32(0); });
    // With false the handler stops after the code; 28 is the 24-byte header plus the 4-byte code.
    EXPECT_TRUE(Package::handleRegist(step1, false, 0));
    EXPECT_EQ(step1.index(), 28) << "reads nothing after the code";

    Package step2 = reply(Operation::Regist, [](Package& p) {
        p.appendInt32(0);
        p.appendInt64(44);
        appendText(p, "k");
    });
    // With true it also reads a user id and key and signs that user in.
    EXPECT_TRUE(Package::handleRegist(step2, true, 0));
    EXPECT_EQ(UserInfo::myselfInstance().userId, 44u);

    Package like = reply(Operation::SupportOrComment, [](Package& p) {
        p.appendInt32(0);
        p.appendInt64(1);
        p.appendInt64(2);
    });
    // A like reply is the code plus two int64 values; a reply missing the second one makes the
    // handler fail.
    EXPECT_TRUE(Package::handleSupportOrComment(like, 0));
    EXPECT_EQ(like.index(), like.length()) << "consumed completely";
    Package likeCut = reply(Operation::SupportOrComment, [](Package& p) {
        p.appendInt32(0);
        p.appendInt64(1);
    });
    EXPECT_FALSE(Package::handleSupportOrComment(likeCut, 0));

    // All three handlers get the same CollectFeed replies and are expected to judge them by the
    // code alone: 0 succeeds, while -1 and a missing code fail.
    for (auto handler : {&Package::handleCollectFeed, &Package::handleReportFeed,
                         &Package::handleDeleteFeedInMainView}) {
        Package ok = reply(Operation::CollectFeed, [](Package& p) { p.appendInt32(0); });
        Package refused = reply(Operation::CollectFeed,
                                [](Package& p) { p.appendInt32(static_cast<uint32_t>(-1)); });
        Package empty = reply(Operation::CollectFeed, [](Package&) {});
        EXPECT_TRUE(handler(ok, 0));
        EXPECT_FALSE(handler(refused, 0));
        EXPECT_FALSE(handler(empty, 0));
    }

    hub.recordingAlertPresenter().clear();
    Package five = reply(Operation::FetchNumberOfFriends, [](Package& p) {
        p.appendInt32(0);
        p.appendInt32(5);
    });
    Package bad = reply(Operation::FetchNumberOfFriends,
                        [](Package& p) { p.appendInt32(static_cast<uint32_t>(-2)); });
    Package cut = reply(Operation::FetchNumberOfFriends, [](Package& p) { p.appendInt32(0); });
    // The count comes back on success; UINT32_MAX marks both a refusal and a reply cut after the
    // code.
    EXPECT_EQ(Package::handleFetchNumberOfFriends(five, 0), 5u);
    EXPECT_EQ(Package::handleFetchNumberOfFriends(bad, 0), UINT32_MAX);
    EXPECT_EQ(Package::handleFetchNumberOfFriends(cut, 0), UINT32_MAX);
    // Only the -2 refusal alerted; the cut reply failed silently.
    EXPECT_EQ(alerts(), QStringList{QStringLiteral("请求参数错误")});
}

// The cases expect "id:N" with N from 0 to 11 to name background N, N = 15 or -2 to pick one of
// the twelve at random, a non-number or empty N to give background 0, "a:b:7z" to give 7, and a
// download URL to pass through unchanged.
TEST(ContentDecoding, ImageAndTextFromTheContentJson) {
    struct Case {
        const char* json;
        const char* text;   // nullptr: no text
        const char* image;  // nullptr: no image; "random": one of the twelve backgrounds
    };
    const Case cases[] = {
        {R"({"content":"嗨","img":"id:3"})", "嗨", "img_secretCell_background_3"},
        {R"({"content":"a","img":"id:11"})", "a", "img_secretCell_background_11"},
        {R"({"content":"a","img":"id:15"})", "a", "random"},
        {R"({"content":"a","img":"id:-2"})", "a", "random"},
        {R"({"content":"a","img":"id:x"})", "a", "img_secretCell_background_0"},
        {R"({"content":"a","img":"id:"})", "a", "img_secretCell_background_0"},
        {R"({"content":"a","img":"a:b:7z"})", "a", "img_secretCell_background_7"},
        {R"({"content":"a","img":"http://h:80/download-image.cgi?x"})", "a",
         "http://h:80/download-image.cgi?x"},
        {R"({"content":"a"})", "a", nullptr},
        {R"({"content":7,"img":3})", nullptr, nullptr},
        {R"({"img":"id:1"})", nullptr, "img_secretCell_background_1"},
        {"{", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    // Each case uses a fresh Feed, so a null field can only mean the decoder set nothing;
    // non-string fields, broken JSON and an empty string leave both results null rather than
    // empty.
    for (const Case& c : cases) {
        Feed feed;
        feed.contentJson = QString::fromUtf8(c.json);
        FeedListReply::decodeContent(feed);
        if (c.text) {
            EXPECT_EQ(feed.contentStr, QString::fromUtf8(c.text)) << c.json;
        } else {
            EXPECT_TRUE(feed.contentStr.isNull()) << c.json;
        }
        if (!c.image) {
            EXPECT_TRUE(feed.imageStr.isNull()) << c.json;
        } else if (QString::fromLatin1(c.image) == QStringLiteral("random")) {
            const QString prefix = QStringLiteral("img_secretCell_background_");
            ASSERT_TRUE(feed.imageStr.startsWith(prefix)) << c.json;
            const int index = feed.imageStr.mid(prefix.size()).toInt();
            EXPECT_GE(index, 0);
            EXPECT_LE(index, 11);
        } else {
            EXPECT_EQ(feed.imageStr, QString::fromUtf8(c.image)) << c.json;
        }
    }
}

TEST_F(RepliesTest, TimelinePageStoresTheCursorThenTheSecrets) {
    // An empty page still stores its cursor, here near 2^64 to show all 64 bits are kept.
    Package empty = reply(Operation::LastedFeeds, [](Package& p) {
        p.appendInt32(0);
        p.appendInt64(0xFFFFFFFFFFFFFFFEull);
        p.appendInt32(0);
    });
    EXPECT_TRUE(FeedListReply::handleTimelinePage(empty));
    EXPECT_EQ(static_cast<uint64_t>(
                  hub.getPersistenceIntegerWithKey(QStringLiteral("FeedLastMessageId"))),
              0xFFFFFFFFFFFFFFFEull);

    // The signed-in id becomes each saved row's DBUid (321 below).
    UserInfo::myselfInstance().userId = 321;
    Package page = reply(Operation::LastedFeeds, [](Package& p) {
        p.appendInt32(0);
        p.appendInt64(20);
        p.appendInt32(3);
        appendSecret(p, 20, R"({"content":"今天好开心","img":"id:4"})");
        // Empty content and text that is not JSON are still saved, only without text.
        appendSecret(p, 18, "");
        appendSecret(p, 19, "not json", "热门");
    });
    EXPECT_TRUE(FeedListReply::handleTimelinePage(page));
    // Rows come back as 18, 19, 20, not in the order they were sent (20, 18, 19).
    const auto rows = feeds();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].feedId, 18u);
    EXPECT_TRUE(rows[0].contentStr.isNull()) << "empty content JSON: saved without text";
    EXPECT_EQ(rows[1].addressStr, QStringLiteral("热门"));
    EXPECT_TRUE(rows[1].contentStr.isNull());
    EXPECT_EQ(rows[2].contentStr, QStringLiteral("今天好开心"));
    EXPECT_EQ(rows[2].imageStr, QStringLiteral("img_secretCell_background_4"));
    EXPECT_EQ(rows[2].likeNum, 3u);
    EXPECT_EQ(rows[2].isOwnZanFeed, 1u);
    EXPECT_EQ(rows[2].commentNum, 2u);
    EXPECT_EQ(rows[2].DBUid, 321u);
    // The cursor from this page, 20, replaces the one stored above.
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(QStringLiteral("FeedLastMessageId")), 20);
}

TEST_F(RepliesTest, TimelineFailuresStoreNothing) {
    Package expired =
        reply(Operation::LastedFeeds, [](Package& p) { p.appendInt32(static_cast<uint32_t>(-3)); });
    EXPECT_FALSE(FeedListReply::handleTimelinePage(expired));
    EXPECT_EQ(alerts(), QStringList{QStringLiteral("授权过期，请重新登录")});
    hub.recordingAlertPresenter().clear();
    // Refusal -1, a header with no code, and a code followed by only 4 bytes where the 8-byte
    // cursor belongs.
    for (const auto& body : std::vector<std::function<void(Package&)>>{
             [](Package& p) { p.appendInt32(static_cast<uint32_t>(-1)); }, [](Package&) {},
             [](Package& p) {
                 p.appendInt32(0);
                 p.appendInt32(7);
             }}) {
        Package r = reply(Operation::LastedFeeds, body);
        EXPECT_FALSE(FeedListReply::handleTimelinePage(r));
    }
    EXPECT_TRUE(alerts().isEmpty());
    // A failed page writes neither the cursor nor any row.
    EXPECT_TRUE(hub.getPersistenceStringWithKey(QStringLiteral("FeedLastMessageId")).isNull());
    EXPECT_TRUE(feeds().empty());
}

// Hostile pages: the whole items before a fault are kept, nothing half-read is saved.
TEST_F(RepliesTest, BrokenPagesKeepTheWholeItems) {
    // announced is the item count written in the page; kept is the ids expected in the table
    // afterwards.
    struct Case {
        const char* name;
        std::function<void(Package&)> items;
        uint32_t announced;
        std::vector<uint64_t> kept;
    };
    const Case cases[] = {
        {"countFarAboveTheBytes",
         [](Package& p) {
             // The count claims 4294967295 items but only two follow; reading ends with the bytes,
             // both items are kept and the page still succeeds.
             appendSecret(p, 1, "{}");
             appendSecret(p, 2, "{}");
         },
         0xFFFFFFFFu,
         {1, 2}},
        {"truncatedItem",
         [](Package& p) {
             // Item 2 stops after its first counter, so only item 1 is whole.
             appendSecret(p, 1, "{}");
             p.appendInt64(2);
             p.appendString("{}");
             p.appendInt32(1);
         },
         2,
         {1}},
        {"invalidUtf8Item",
         [](Package& p) {
             appendSecret(p, 1, "{}");
             // Item 2's content is not UTF-8; only that item is dropped, and item 3 after it is
             // still read.
             appendSecret(p, 2, "\xFF\xFE", "x");
             appendSecret(p, 3, "{}");
         },
         3,
         {1, 3}},
        {"stringLengthLies",
         [](Package& p) {
             appendSecret(p, 1, "{}");
             p.appendInt64(2);
             // A string length of 0x7FFFFFFF with no bytes behind it ends the page after item 1.
             p.appendInt32(0x7FFFFFFF);
         },
         2,
         {1}},
    };
    for (const Case& c : cases) {
        // A fresh TestHome per case, so the ids compared are only this case's rows.
        TestHome fresh;
        Package page = reply(Operation::LastedFeeds, [&](Package& p) {
            p.appendInt32(0);
            p.appendInt64(9);
            p.appendInt32(c.announced);
            c.items(p);
        });
        // Every broken page still counts as a success for the items it kept.
        EXPECT_TRUE(FeedListReply::handleTimelinePage(page)) << c.name;
        std::vector<uint64_t> ids;
        for (const Feed& feed : feeds())
            ids.push_back(feed.feedId);
        EXPECT_EQ(ids, c.kept) << c.name;
    }
}

TEST_F(RepliesTest, GuideQuestionsSkipEmptyContent) {
    // Guide items carry only an id and content JSON, with no counters or origin; item 2's empty
    // content is skipped.
    Package page = reply(Operation::FetchGuideQuestion, [](Package& p) {
        p.appendInt32(0);
        p.appendInt64(77);
        p.appendInt32(3);
        p.appendInt64(1);
        p.appendString(R"({"content":"最近一次哭是因为什么？","img":"id:2"})");
        p.appendInt64(2);
        p.appendString("");
        p.appendInt64(3);
        p.appendString(R"({"content":"你暗恋过谁？","img":"id:5"})");
    });
    EXPECT_TRUE(FeedListReply::handleGuideQuestions(page));
    const auto rows = feeds("QUESTIONFEED");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].contentStr, QStringLiteral("最近一次哭是因为什么？"));
    EXPECT_EQ(rows[1].feedId, 3u);
    // The cursor 77 is kept under its own key, apart from the timeline's.
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(QStringLiteral("QuestionFeedLastMessageId")), 77);
    EXPECT_TRUE(feeds().empty()) << "nothing in the timeline table";
}

TEST_F(RepliesTest, CollectedSecretsGoToTheirOwnTable) {
    // A secret already in FEED with the same id as one collected below.
    Feed inTimeline;
    inTimeline.feedId = 5;
    ASSERT_TRUE(inTimeline.synchronize());
    Package list = reply(Operation::FetchCollectedFeeds, [](Package& p) {
        p.appendInt32(0);
        // Collected lists have no cursor: the count follows the code directly.
        p.appendInt32(2);
        appendSecret(p, 5, R"({"content":"x","img":"id:1"})");
        appendSecret(p, 6, R"({"content":"y","img":"id:2"})");
    });
    // Returns the number of items saved, and -1 on a refusal.
    EXPECT_EQ(FeedListReply::handleCollectedFeeds(list), 2);
    EXPECT_EQ(feeds("FEEDCOLLECT").size(), 2u);
    // Saving id 5 as collected neither moves nor duplicates its FEED row.
    EXPECT_EQ(feeds().size(), 1u) << "one row per table";
    Package refused = reply(Operation::FetchCollectedFeeds,
                            [](Package& p) { p.appendInt32(static_cast<uint32_t>(-1)); });
    EXPECT_EQ(FeedListReply::handleCollectedFeeds(refused), -1);
}

TEST_F(RepliesTest, DetailUpdatesACachedSecretAndAlwaysSavesComments) {
    auto detail = [](uint64_t feedId) {
        // Detail body: the code, four int32 header values (9 read back as likeNum, canComment read
        // as 1), then two comments on the same secret.
        return reply(Operation::FeedDetailInfo, [feedId](Package& p) {
            p.appendInt32(0);
            for (const uint32_t v : {9u, 1u, 1u, 2u})
                p.appendInt32(v);
            appendComment(p, feedId, 100 + feedId, "抱抱你");
            appendComment(p, feedId, 200 + feedId, "加油");
        });
    };
    Feed unknown;
    unknown.feedId = 1;
    Package first = detail(1);
    // An uncached secret still yields the header and has its comments saved, but no FEED row is
    // created.
    const std::optional<Feed> header = FeedListReply::handleFeedDetail(first, unknown);
    ASSERT_TRUE(header.has_value());
    EXPECT_EQ(header->canComment, 1u);
    EXPECT_EQ(header->likeNum, 9u);
    EXPECT_TRUE(feeds().empty()) << "a secret not in the database is not added";
    const auto comments = UserDataBaseManager::sharedInstance().queryWithClass<Comment>(
        QString(), QStringLiteral(" where feedId = '1'"));
    ASSERT_EQ(comments.size(), 2u);
    EXPECT_EQ(comments[0].comment, QStringLiteral("抱抱你"));
    EXPECT_EQ(comments[0].floorNum, 1u);
    EXPECT_EQ(comments[0].avatarId, 4u);
    EXPECT_EQ(comments[0].createTime, 1'700'000'000u);

    Feed cached;
    cached.feedId = 2;
    cached.contentStr = QStringLiteral("原文");
    ASSERT_TRUE(cached.synchronize());
    Package second = detail(2);
    // For a cached secret the stored row gets the new counters and keeps its content.
    ASSERT_TRUE(FeedListReply::handleFeedDetail(second, cached).has_value());
    const auto rows = feeds();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].likeNum, 9u);
    EXPECT_EQ(rows[0].canComment, 1u);
    EXPECT_EQ(rows[0].contentStr, QStringLiteral("原文"));

    // A code and a single int32 cannot fill the four-value header, so no Feed is returned.
    Package cut = reply(Operation::FeedDetailInfo, [](Package& p) {
        p.appendInt32(0);
        p.appendInt32(1);
    });
    EXPECT_FALSE(FeedListReply::handleFeedDetail(cut, cached).has_value());
}
