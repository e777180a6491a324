/*
 * Tests check the record store. Record-based classes build their SQL from a field list, save
 * themselves with synchronize as insert-or-replace, and are read back through
 * UserDataBaseManager's queryWithClass. Sample carries one field of each persistent type so that a
 * round trip exercises every column type. Each test owns a TestHome, and calling
 * TestHome::switchTo with the same path stands in for a restart that reopens the file. Beyond
 * plain saving, the tests cover column migration, table-name checks, unreadable or corrupted files
 * being set aside, the statement cache limit and ids at or above 2^63.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include <functional>
#include <limits>

#include "model/Comment.h"
#include "model/Feed.h"
#include "model/UserInfo.h"
#include "store/IdCondition.h"
#include "store/Record.h"
#include "store/UserDataBaseManager.h"
#include "support/TestHome.h"

namespace {

// A record with one field of every persistent type.
class Sample : public Record<Sample> {
  public:
    // The meta class is built once as a function-local static. Its field order becomes the column
    // order in createSql, and the last argument names the INTEGER PRIMARY KEY column. The type
    // mapping appears in the expected text: uint32 becomes INT, char and bool become CHAR, long
    // becomes LONG, double becomes DOUBLE, float becomes FLOAT and QDateTime becomes DATE.
    static const RecordClass& metaClass() {
        static const RecordClass meta(
            QStringLiteral("Sample"),
            {XJ_FIELD(Sample, sampleId), XJ_FIELD(Sample, text), XJ_FIELD(Sample, int32),
             XJ_FIELD(Sample, uint32), XJ_FIELD(Sample, character), XJ_FIELD(Sample, flag),
             XJ_FIELD(Sample, longValue), XJ_FIELD(Sample, real), XJ_FIELD(Sample, single),
             XJ_FIELD(Sample, date)},
            QStringLiteral("sampleId"));
        return meta;
    }
    uint64_t sampleId = 0;
    QString text;
    int32_t int32 = 0;
    uint32_t uint32 = 0;
    char character = 0;
    bool flag = false;
    long longValue = 0;
    double real = 0;
    float single = 0;
    QDateTime date;
};

// This fetches the shared manager on every call instead of keeping a reference, so each use sees
// whatever instance is current after a switch.
UserDataBaseManager& db() {
    return UserDataBaseManager::sharedInstance();
}

class StoreTest : public testing::Test {
  protected:
    TestHome home;
};

}  // namespace

// Each table name is the class name in capitals. A table argument overrides it, as with
// FEEDCOLLECT. queryWithSelect keeps its padding spaces: with nothing passed it yields " select *
// from FEED ", and a condition with its own leading space gives a doubled space after the table
// name.
TEST_F(StoreTest, SqlTextsAreExact) {
    struct Case {
        QString actual;
        const char* expected;
    };
    const Case cases[] = {
        {Feed::createSql(),
         "create table if not exists FEED (DBUid INTEGER,feedId INTEGER PRIMARY KEY,contentJson "
         "TEXT,likeNum INT,commentNum INT,addressStr TEXT,isOwnZanFeed INT,canComment INT,"
         "contentStr TEXT,imageStr TEXT)"},
        {Feed::updateSql(QStringLiteral("FEEDCOLLECT")),
         "insert or replace into FEEDCOLLECT (DBUid,feedId,contentJson,likeNum,commentNum,"
         "addressStr,isOwnZanFeed,canComment,contentStr,imageStr) values (?,?,?,?,?,?,?,?,?,?)"},
        {Comment::createSql(),
         "create table if not exists COMMENT (DBUid INTEGER,feedId INTEGER,commentId INTEGER "
         "PRIMARY KEY,comment TEXT,avatarId INT,createTime INT,likeNum INT,floorNum INT,"
         "isOwnZanComment INT)"},
        {UserInfo::createSql(),
         "create table if not exists USERINFO (DBUid INTEGER,userId INTEGER PRIMARY KEY,userKey "
         "TEXT,userAPNsToken TEXT)"},
        {Sample::createSql(),
         "create table if not exists SAMPLE (sampleId INTEGER PRIMARY KEY,text TEXT,int32 INT,"
         "uint32 INT,character CHAR,flag CHAR,longValue LONG,real DOUBLE,single FLOAT,date DATE)"},
        {Feed::queryWithSelect(QString(), QString(), QString()), " select * from FEED "},
        {Feed::queryWithSelect(QString(), QStringLiteral(" where DBUid = '7'"),
                               QStringLiteral("QUESTIONFEED")),
         " select * from QUESTIONFEED  where DBUid = '7'"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.actual.toStdString(), c.expected);
}

TEST_F(StoreTest, FreshInstallCreatesTheFileOwnerOnlyAndAnEmptyTable) {
    EXPECT_TRUE(db().queryWithClass<Feed>().empty());
    ASSERT_TRUE(QFile::exists(home.databasePath()));
    // The mask 0x0077 covers every group and other permission bit, and the file must have none of
    // them.
    EXPECT_EQ(QFile::permissions(home.databasePath()) & 0x0077, 0) << "group/other bits";
    EXPECT_TRUE(db().columnExists(QStringLiteral("FEED"), QStringLiteral("feedId")));
    // The column look-up compares names exactly, so feedId is found while FeedId is not.
    EXPECT_FALSE(db().columnExists(QStringLiteral("FEED"), QStringLiteral("FeedId")));
}

TEST_F(StoreTest, EveryTypeSurvivesARoundTripAndAbsentValuesStayAbsent) {
    Sample full;
    // As a signed row id this value is -2, which is why this row sorts first, ahead of ids 1 and
    // 3.
    full.sampleId = std::numeric_limits<uint64_t>::max() - 1;  // above 2^63
    full.text = QStringLiteral("秘密 \"quoted\" 'single'");
    full.int32 = -7;
    full.uint32 = 4'000'000'000u;
    full.character = -5;
    full.flag = true;
    full.longValue = -1234567890123;
    full.real = 2.5e300;
    full.single = 1.25f;
    // The millisecond part and the UTC time spec both have to survive storage for the equality
    // check further down.
    full.date = QDateTime(QDate(2026, 12, 11), QTime(8, 9, 10, 123), Qt::UTC);
    ASSERT_TRUE(full.synchronize());
    Sample empty;
    empty.sampleId = 3;
    // An empty string is set on purpose, as opposed to leaving the text null, and the read-back
    // keeps the two apart.
    empty.text = QStringLiteral("");
    Sample absent;
    absent.sampleId = 1;
    ASSERT_TRUE(empty.synchronize());
    ASSERT_TRUE(absent.synchronize());

    // Key order is the signed row id: ids of 2^63 and above come first.
    const std::vector<Sample> rows = db().queryWithClass<Sample>();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[1].sampleId, 1u);
    EXPECT_TRUE(rows[1].text.isNull());
    EXPECT_FALSE(rows[1].date.isValid());
    EXPECT_EQ(rows[2].sampleId, 3u);
    EXPECT_FALSE(rows[2].text.isNull()) << "an empty text is not an absent one";
    EXPECT_TRUE(rows[2].text.isEmpty());
    const Sample& back = rows[0];
    EXPECT_EQ(back.sampleId, full.sampleId);
    EXPECT_EQ(back.text, full.text);
    EXPECT_EQ(back.int32, -7);
    EXPECT_EQ(back.uint32, 4'000'000'000u);
    EXPECT_EQ(back.character, -5);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.longValue, -1234567890123);
    EXPECT_DOUBLE_EQ(back.real, 2.5e300);
    EXPECT_FLOAT_EQ(back.single, 1.25f);
    EXPECT_EQ(back.date, full.date);
}

// Both the default table and a named one are written twice under feed id 42. Each should end with
// one row holding the second likeNum, 2.
TEST_F(StoreTest, SavingTheSameKeyReplacesTheRowInEachTable) {
    for (const char* table : {"FEED", "FEEDCOLLECT"}) {
        Feed feed;
        feed.feedId = 42;
        feed.likeNum = 1;
        ASSERT_TRUE(feed.synchronize(QString::fromLatin1(table)));
        feed.likeNum = 2;
        ASSERT_TRUE(feed.synchronize(QString::fromLatin1(table)));
    }
    for (const char* table : {"FEED", "FEEDCOLLECT"}) {
        const auto rows = db().queryWithClass<Feed>(QString::fromLatin1(table));
        ASSERT_EQ(rows.size(), 1u) << table;
        EXPECT_EQ(rows[0].likeNum, 2u) << table;
    }
}

TEST_F(StoreTest, AnOlderTableGainsTheNewColumnsAndOldRowsReadZeroOrNothing) {
    // This builds a table with only the first three Feed columns, as an older schema would have
    // had.
    ASSERT_TRUE(db().executeUpdate(
        QStringLiteral("create table if not exists FEED (DBUid INTEGER,feedId INTEGER PRIMARY "
                       "KEY,contentJson TEXT)")));
    ASSERT_TRUE(db().executeUpdate(
        QStringLiteral("insert into FEED (DBUid,feedId,contentJson) values (?,?,?)"),
        {int64_t{5}, int64_t{9}, QStringLiteral("{}")}));
    // Reading through the class adds the missing columns. The old row then yields 0 for numbers
    // and null for text, and a save that uses a new column succeeds.
    const auto rows = db().queryWithClass<Feed>();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].feedId, 9u);
    EXPECT_EQ(rows[0].likeNum, 0u);
    EXPECT_TRUE(rows[0].addressStr.isNull());
    EXPECT_TRUE(db().columnExists(QStringLiteral("FEED"), QStringLiteral("imageStr")));
    Feed newer;
    newer.feedId = 10;
    newer.imageStr = QStringLiteral("img_secretCell_background_1");
    EXPECT_TRUE(newer.synchronize());
}

TEST_F(StoreTest, TableNamesThatAreNotPlainIdentifiersAreRefused) {
    Feed feed;
    feed.feedId = 1;
    // Each name contains a semicolon, parentheses, a leading digit or a space. All are refused:
    // saving fails, queries return nothing, and createSql returns a null string.
    for (const char* bad : {"FEED; drop table FEED", "FEED (x)", "1FEED", "FE ED"}) {
        EXPECT_FALSE(feed.synchronize(QString::fromLatin1(bad))) << bad;
        EXPECT_TRUE(db().queryWithClass<Feed>(QString::fromLatin1(bad)).empty()) << bad;
        EXPECT_TRUE(Feed::createSql(QString::fromLatin1(bad)).isNull()) << bad;
    }
    // After the refusals the connection still works for the default table.
    EXPECT_TRUE(feed.synchronize());
}

TEST_F(StoreTest, TableNamesDifferingInCaseAreRegisteredApart) {
    Feed feed;
    feed.feedId = 1;
    ASSERT_TRUE(feed.synchronize(QStringLiteral("FEEDCOLLECT")));
    // The registry compares names with case, so feedcollect is a new entry. SQLite resolves it to
    // the same table, so the row saved under FEEDCOLLECT is found.
    EXPECT_TRUE(Feed::registTable(QStringLiteral("feedcollect")));
    EXPECT_EQ(db().queryWithClass<Feed>(QStringLiteral("feedcollect")).size(), 1u)
        << "SQLite itself ignores the case";
}

TEST_F(StoreTest, TwoUsersShareTheFileAndAreToldApartByOwner) {
    // Feed ids come out as 1110 to 1112 and 2220 to 2222, so the two users' rows never share a
    // key. Only the DBUid filter tells them apart.
    for (const uint64_t user : {111u, 222u}) {
        for (uint64_t i = 0; i < 3; ++i) {
            Feed feed;
            feed.DBUid = user;
            feed.feedId = user * 10 + i;
            ASSERT_TRUE(feed.synchronize());
        }
    }
    const auto mine = db().queryWithClass<Feed>(QString(), QStringLiteral(" where DBUid = '222'"));
    ASSERT_EQ(mine.size(), 3u);
    for (const Feed& feed : mine)
        EXPECT_EQ(feed.DBUid, 222u);
    EXPECT_EQ(db().queryWithClass<Feed>().size(), 6u);
}

TEST_F(StoreTest, ADatabaseThatCannotBeOpenedFailsQuietly) {
    UserDataBaseManager::sharedInstance();  // opened at the home
    QFile::remove(home.databasePath());
    // A directory sits at the database path, so reopening there cannot succeed. Saving and
    // querying must then report failure or return empty rather than crash.
    QDir().mkpath(home.databasePath());  // a folder where the file should be
    TestHome::switchTo(home.path());
    EXPECT_FALSE(db().isOpen());
    Feed feed;
    feed.feedId = 1;
    EXPECT_FALSE(feed.synchronize());
    EXPECT_TRUE(db().queryWithClass<Feed>().empty());
}

TEST_F(StoreTest, AFileThatIsNotADatabaseIsKeptAsideAndANewOneStarted) {
    Feed feed;
    feed.feedId = 1;
    ASSERT_TRUE(feed.synchronize());
    {
        TestHome elsewhere;  // the app is not running while the file goes bad
    }
    QFile file(home.databasePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' replace the database, so the file is no longer a readable database.
    file.write(QByteArray(8192, 'x'));
    file.close();
    TestHome::switchTo(home.path());
    EXPECT_TRUE(db().isOpen());
    EXPECT_TRUE(feed.synchronize());
    // The count is 1 because only the save made after the reset is in the new file. The earlier
    // row stays in the file that was set aside.
    EXPECT_EQ(db().queryWithClass<Feed>().size(), 1u);
    const QStringList aside = QDir(home.path() + QStringLiteral("/Documents"))
                                  .entryList({QStringLiteral("database.db.unreadable-*")});
    EXPECT_EQ(aside.size(), 1) << "the unreadable file is kept, not deleted";
}

TEST_F(StoreTest, ARestartReadsBackEveryRecord) {
    // Twenty rows share feed id 7. Read back by primary key order, index 19 holds the text built
    // for i = 20.
    for (uint64_t i = 1; i <= 20; ++i) {
        Comment comment;
        comment.commentId = i;
        comment.feedId = 7;
        comment.comment = QStringLiteral("第%1楼").arg(i);
        ASSERT_TRUE(comment.synchronize());
    }
    TestHome::switchTo(home.path());  // a new start: caches empty, file reopened
    const auto rows =
        db().queryWithClass<Comment>(QString(), QStringLiteral(" where feedId = '7'"));
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[19].comment, QStringLiteral("第20楼"));
}

TEST_F(StoreTest, IdConditionsMatchIdsAboveTwoToThe63) {
    // The ids are 7, 2^63 and 2^64 - 1, covering below, at and at the top of the range where the
    // signed row id turns negative.
    for (const uint64_t id : {uint64_t{7}, uint64_t{0x8000000000000000ull}, ~uint64_t{0}}) {
        Feed feed;
        feed.feedId = id;
        ASSERT_TRUE(feed.synchronize());
        const auto rows =
            db().queryWithClass<Feed>(QString(), whereIdEquals(QStringLiteral("feedId"), id));
        ASSERT_EQ(rows.size(), 1u) << id;
        EXPECT_EQ(rows[0].feedId, id);
    }
    const SqlCondition condition = whereIdEquals(QStringLiteral("feedId"), 42);
    // The id is bound as an argument rather than placed in the text. The argument is held as
    // int64_t, the same signed form the key has as a row id.
    EXPECT_EQ(condition.text.toStdString(), " where feedId = ?") << "bound, not pasted";
    ASSERT_EQ(condition.arguments.size(), 1u);
    EXPECT_EQ(std::get<int64_t>(condition.arguments[0]), 42);
}

// Opening secret after secret must not leave a prepared statement behind for each one, and
// texts that do differ (table look-ups, ad-hoc conditions) are let go beyond the cap.
TEST_F(StoreTest, TheStatementCacheStaysFlat) {
    // Three hundred saves come first so that the cache has reached its working size before the
    // baseline is taken.
    for (uint64_t id = 1; id <= 300; ++id) {
        Feed feed;
        feed.feedId = id;
        ASSERT_TRUE(feed.synchronize());
    }
    const std::size_t settled = db().cachedStatementCount();
    for (uint64_t id = 1; id <= 300; ++id) {
        const auto rows =
            db().queryWithClass<Feed>(QString(), whereIdEquals(QStringLiteral("feedId"), id));
        ASSERT_EQ(rows.size(), 1u);
        ASSERT_EQ(rows[0].feedId, id);
    }
    // Every per-id query uses the same text, " where feedId = ?", so the 300 look-ups may add at
    // most one statement.
    EXPECT_LE(db().cachedStatementCount(), settled + 1) << "one statement for every id";
    for (int i = 0; i < 300; ++i)
        db().queryWithClass<Feed>(QString(), QStringLiteral(" where likeNum = %1").arg(i));
    EXPECT_LE(db().cachedStatementCount(), DataBase::kMaxCachedStatements);
    // The plain query still returns all 300 rows after older statements have been dropped.
    EXPECT_EQ(db().queryWithClass<Feed>().size(), 300u) << "evicted statements are made again";
}

// A file whose header is valid but whose pages were zeroed opens fine and fails only when a
// table is read: at that statement it is set aside and a fresh file takes over, and the record
// being saved at that moment goes into the fresh file.
TEST_F(StoreTest, CorruptionFoundAtAnyStatementSetsTheFileAside) {
    struct Case {
        const char* name;
        std::function<void()> firstUse;
    };
    const Case cases[] = {
        {"a query", [] { EXPECT_TRUE(db().queryWithClass<Feed>().empty()); }},
        {"a save",
         [] {
             Feed feed;
             feed.feedId = 5000;
             EXPECT_TRUE(feed.synchronize()) << "saved into the fresh file";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestHome fresh;
        // Four hundred rows of 200 three-byte UTF-8 characters make about 240 KB of text. That is
        // well past the 8 pages the size assertion requires, so zeroing leaves many damaged pages.
        for (uint64_t id = 1; id <= 400; ++id) {
            Feed feed;
            feed.feedId = id;
            feed.contentStr = QString(200, QChar(u'秘'));
            ASSERT_TRUE(feed.synchronize());
        }
        {
            TestHome elsewhere;  // the app is not running while the pages go bad
        }
        QFile file(fresh.databasePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_GT(file.size(), 8 * 4096);
        file.seek(4096);  // everything after the first page (header and schema)
        // Every byte after the first page is overwritten with zeros.
        file.write(QByteArray(static_cast<qsizetype>(file.size() - 4096), '\0'));
        file.close();
        TestHome::switchTo(fresh.path());
        ASSERT_TRUE(db().isOpen()) << "the header and schema still read";

        // This is the first statement to touch the damaged pages, and it is where the file must be
        // set aside.
        c.firstUse();
        const QStringList aside = QDir(fresh.path() + QStringLiteral("/Documents"))
                                      .entryList({QStringLiteral("database.db.unreadable-*")});
        EXPECT_EQ(aside.size(), 1) << "kept, not deleted";
        Feed later;
        later.feedId = 7;
        EXPECT_TRUE(later.synchronize());
        // The save case keeps feed 5000 in the fresh file in addition to feed 7, which makes 2
        // rows. The query case has only feed 7, which makes 1.
        const std::size_t expected = std::string(c.name) == "a save" ? 2u : 1u;
        EXPECT_EQ(db().queryWithClass<Feed>().size(), expected);
        TestHome::switchTo(fresh.path());  // and the next start finds a sound file
        EXPECT_EQ(db().queryWithClass<Feed>().size(), expected);
    }
}

// Feed has 10 columns and serialization includes all of them. An id above 2^63 reads back
// unsigned, and a null text becomes an invalid QVariant under its key rather than a missing key.
TEST_F(StoreTest, SerializationHasEveryColumnWithNullForAbsentValues) {
    Feed feed;
    feed.feedId = 0x8000000000000001ull;
    feed.contentStr = QStringLiteral("嗨");
    const QVariantMap map = feed.serialization();
    EXPECT_EQ(map.size(), 10);
    EXPECT_EQ(map.value(QStringLiteral("feedId")).toULongLong(), 0x8000000000000001ull);
    EXPECT_EQ(map.value(QStringLiteral("contentStr")).toString(), QStringLiteral("嗨"));
    EXPECT_TRUE(map.contains(QStringLiteral("imageStr")));
    EXPECT_FALSE(map.value(QStringLiteral("imageStr")).isValid());
}
