/*
 * Tests the shared LogicManager through its persisted settings, its socket reply-code table, its
 * JSON conversions and the paging cursors for the timeline and guide-question lists. Before each
 * test, SetUp puts the shared MainQueue on its manual clock, and the fixture's TestHome supplies
 * the directory that holds settings.ini. Alerts raised while handling replies are not shown on
 * screen; the test reads them back from the hub's recording alert presenter.
 */
#include <gtest/gtest.h>
#include <QFile>

#include "core/MainQueue.h"
#include "model/Feed.h"
#include "services/LogicManager.h"
#include "services/RecordingAlertPresenter.h"
#include "support/TestHome.h"

namespace {

class LogicManagerTest : public testing::Test {
  protected:
    // Every test starts on the manual clock. The paging test then sets its own start time, so the
    // seven-day arithmetic uses a known value.
    void SetUp() override { MainQueue::shared().useManualClock(); }
    QStringList alerts() const { return hub.recordingAlertPresenter().messages(); }

    LogicManager& hub = LogicManager::sharedInstance();
    TestHome home;
};

}  // namespace

TEST_F(LogicManagerTest, SettingsReadersAndRemoval) {
    // Each row is a value to store, the text the string reader must return and the number the
    // integer reader must return.
    struct Case {
        QVariant stored;
        QString text;
        qint64 integer;
    };
    // The integer reader parses a leading integer from the stored text. For example "12abc" gives
    // 12, " -40" gives -40 because leading space is allowed, and "abc" gives 0. "0a1b2c" also
    // gives 0 because parsing stops at the letter after the 0. Unsigned values read back as their
    // 64-bit pattern: the all-ones value gives -1 and 2^63 gives INT64_MIN. An invalid QVariant
    // reads as empty text and 0.
    const Case cases[] = {
        {QVariant(), QString(), 0},
        {2, QStringLiteral("2"), 2},
        {QVariant::fromValue<qulonglong>(18446744073709551615ull),
         QStringLiteral("18446744073709551615"), -1},
        {QVariant::fromValue<qulonglong>(9223372036854775808ull),
         QStringLiteral("9223372036854775808"), INT64_MIN},
        {QStringLiteral("12abc"), QStringLiteral("12abc"), 12},
        {QStringLiteral(" -40"), QStringLiteral(" -40"), -40},
        {QStringLiteral("abc"), QStringLiteral("abc"), 0},
        {QStringLiteral("0a1b2c"), QStringLiteral("0a1b2c"), 0},
    };
    for (const Case& c : cases) {
        // Every row reuses the same key, so each write overwrites the previous row's value.
        hub.setPersistenceData(c.stored, QStringLiteral("USERID"));
        EXPECT_EQ(hub.getPersistenceStringWithKey(QStringLiteral("USERID")), c.text)
            << c.text.toStdString();
        EXPECT_EQ(hub.getPersistenceIntegerWithKey(QStringLiteral("USERID")), c.integer)
            << c.text.toStdString();
    }
    // Nothing in this test writes this key, so 0 is the reading of an absent key.
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(QStringLiteral("zanFlag")), 0) << "never written";
}

// Both values must reach disk as soon as they are set, with no explicit save call. The file must
// also grant no access beyond its owner.
TEST_F(LogicManagerTest, SettingsAreFlushedAtOnceToAnOwnerOnlyFile) {
    hub.setPersistenceData(QVariant::fromValue<qulonglong>(0xFEDCBA9876543210ull),
                           QStringLiteral("FeedLastMessageId"));
    hub.setPersistenceData(QStringLiteral("ab12"), QStringLiteral("apnsToken"));
    const QString file = home.path() + QStringLiteral("/settings.ini");
    // 0x0077 covers the group and other read, write and execute bits of QFile::Permissions. A
    // result of 0 means only the owner's bits may be set.
    EXPECT_EQ(QFile::permissions(file) & 0x0077, 0);
    TestHome::switchTo(home.path());  // a new process reads the file
    // 0xFEDCBA9876543210 has its top bit set, so it comes back as a negative qint64. Casting it to
    // quint64 recovers the exact bits written before the reload.
    EXPECT_EQ(
        static_cast<quint64>(hub.getPersistenceIntegerWithKey(QStringLiteral("FeedLastMessageId"))),
        0xFEDCBA9876543210ull);
    EXPECT_EQ(hub.getPersistenceStringWithKey(QStringLiteral("apnsToken")), QStringLiteral("ab12"));
}

// Each row is a signed reply code, a context, the alert message expected (or none) and whether the
// call succeeds.
TEST_F(LogicManagerTest, ReplyCodeTable) {
    struct Case {
        int32_t result;
        int32_t context;
        const char* message;  // nullptr: nothing shown
        bool ok;
    };
    // Only code 0 succeeds, and it succeeds in both contexts shown. Codes -1, -2 and -3 fail and
    // show one alert whose text depends on the context. Some pairs fail silently: -2 and -3 with
    // context 2, and -1 with context 5. Codes outside the table, such as -4, 5 and INT32_MIN, also
    // fail without an alert.
    const Case cases[] = {
        {0, 0, nullptr, true},          {0, 2, nullptr, true},
        {-1, 0, "服务不支持", false},   {-1, 1, "验证码错误", false},
        {-1, 2, "密码错误", false},     {-2, 0, "请求参数错误", false},
        {-2, 2, nullptr, false},        {-3, 0, "未授权,请退出重新登陆", false},
        {-3, 2, nullptr, false},        {-1, 5, nullptr, false},
        {-4, 0, nullptr, false},        {5, 0, nullptr, false},
        {INT32_MIN, 0, nullptr, false},
    };
    for (const Case& c : cases) {
        // Clearing before each row means the alerts counted next come from this one call only.
        hub.recordingAlertPresenter().clear();
        // The code parameter is unsigned, so negative codes arrive as their two's-complement bits;
        // for example, -3 becomes 0xFFFFFFFD.
        EXPECT_EQ(hub.handleSocketResult(static_cast<uint32_t>(c.result), c.context), c.ok)
            << c.result << "/" << c.context;
        const auto& shown = hub.recordingAlertPresenter().alerts();
        if (c.message) {
            ASSERT_EQ(shown.size(), 1u) << c.result << "/" << c.context;
            EXPECT_EQ(shown[0].message, QString::fromUtf8(c.message));
            EXPECT_EQ(shown[0].actionText, QStringLiteral("确定"));
            EXPECT_TRUE(shown[0].title.isEmpty());
        } else {
            EXPECT_TRUE(shown.empty()) << c.result << "/" << c.context;
        }
    }
}

TEST_F(LogicManagerTest, JsonBothWays) {
    // Parsing a JSON object gives a map, and its non-ASCII text survives the round trip.
    const QVariant object = hub.jsonStringTOObject(QStringLiteral(R"({"content":"嗨"})"));
    EXPECT_EQ(object.toMap().value(QStringLiteral("content")).toString(), QStringLiteral("嗨"));
    // These inputs give an invalid QVariant: malformed or empty text, a null string, and a bare
    // JSON string that is neither an object nor an array.
    for (const QString& bad : {QStringLiteral("{"), QString(), QStringLiteral(""),
                               QStringLiteral("\"just text\""), QStringLiteral("[1,]")})
        EXPECT_FALSE(hub.jsonStringTOObject(bad).isValid()) << bad.toStdString();

    const QVariantList contacts{QVariantMap{{QStringLiteral("name"), QStringLiteral("张三")},
                                            {QStringLiteral("phone"), QStringLiteral("+86138")}}};
    const QString text = hub.objectToJsonString(contacts);
    EXPECT_EQ(hub.jsonStringTOObject(text).toList(), contacts);
    // An empty list still serialises, to an array.
    EXPECT_TRUE(hub.objectToJsonString(QVariantList()).contains('['));
    // A plain string is not a map or a list, so it produces a null QString rather than text.
    EXPECT_TRUE(hub.objectToJsonString(QStringLiteral("text")).isNull()) << "not a document";

    Feed feed;
    feed.feedId = 12;
    // A Feed serialises field by field. Its unset contentStr is written as a key holding null
    // rather than being left out.
    const QVariantMap fromRecord = hub.jsonStringTOObject(hub.objectToJsonString(feed)).toMap();
    EXPECT_EQ(fromRecord.value(QStringLiteral("feedId")).toInt(), 12);
    EXPECT_TRUE(fromRecord.contains(QStringLiteral("contentStr")));
    EXPECT_TRUE(fromRecord.value(QStringLiteral("contentStr")).isNull());
}

TEST_F(LogicManagerTest, PagingCursorsStartWithTheLastSevenDaysThenFollowTheStoredCursor) {
    MainQueue::shared().useManualClock(1'800'000'000);
    // The first timeline cursor goes back 604800 seconds (seven days) from the wall clock:
    // 1'800'000'000 - 604800 = 1'799'395'200, with no message id. Taking it sets feedsFirstTime to
    // 2.
    const PageCursor first = hub.timelinePageCursor();
    EXPECT_EQ(first.fetchTime, 1'800'000'000u - 604800u);
    EXPECT_EQ(first.messageId, 0u);
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(QStringLiteral("feedsFirstTime")), 2);

    // Later cursors carry fetch time 0 and take their message id from the FeedLastMessageId
    // setting.
    const PageCursor none = hub.timelinePageCursor();
    EXPECT_EQ(none.fetchTime, 0u);
    EXPECT_EQ(none.messageId, 0u);
    // An id with the top bit set checks that the cursor carries the stored value as an unsigned
    // 64-bit number.
    hub.setPersistenceData(QVariant::fromValue<qulonglong>(0xFFFFFFFFFFFFFFF0ull),
                           QStringLiteral("FeedLastMessageId"));
    EXPECT_EQ(hub.timelinePageCursor().messageId, 0xFFFFFFFFFFFFFFF0ull);

    // The guide-question list has its own first-time state. Its first cursor therefore also goes
    // back seven days, even though the timeline's first cursor has already been taken.
    EXPECT_EQ(hub.guideQuestionPageCursor().fetchTime, 1'800'000'000u - 604800u)
        << "each list has its own first time";
    EXPECT_EQ(hub.guideQuestionPageCursor().fetchTime, 0u);
}
