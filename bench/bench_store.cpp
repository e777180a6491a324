/*
 * Measures how fast secrets get into and out of the user database. It times storing a built
 * timeline page, saving decoded Feed records with synchronize(), decoding content alone, reading
 * whole tables with queryWithClass, and looking rows up by id. Most of these are paired with the
 * same work done directly through SQLiteCpp as a floor. The store benchmarks share the database
 * from UserDataBaseManager::sharedInstance(), and main points the application home at a temporary
 * directory before any benchmark runs. fillTable seeds each table size once, and later benchmarks
 * reuse it, while the raw insert benchmarks write to their own temporary file.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include "TimelinePage.h"
#include "core/ApplicationHome.h"
#include "model/Feed.h"
#include "model/UserInfo.h"
#include "store/IdCondition.h"
#include "store/RecordClass.h"
#include "store/UserDataBaseManager.h"
#include "wire/FeedListReply.h"
#include "wire/Package.h"

namespace {

// Decode a 10-secret page and save each secret with its own insert-or-replace.
void BM_StoreTimelinePage(benchmark::State& state) {
    // The page is built once outside the loop, so every iteration stores the same ids and the
    // timing covers handling the reply, not building it.
    Package page = TimelinePage::build(1000);
    for (auto _ : state) {
        if (!FeedListReply::handleTimelinePage(page)) state.SkipWithError("not stored");
    }
}
BENCHMARK(BM_StoreTimelinePage)->Unit(benchmark::kMicrosecond);

// The mapping alone: ten decoded secrets saved with synchronize().
void BM_SynchronizeTenFeeds(benchmark::State& state) {
    // The ten records are decoded and filled before the loop, so each iteration times only the ten
    // synchronize() calls.
    std::vector<Feed> feeds(10);
    for (uint64_t i = 0; i < 10; ++i) {
        feeds[i].feedId = 1000 + i;
        feeds[i].contentJson = QString::fromUtf8(TimelinePage::kContent);
        FeedListReply::decodeContent(feeds[i]);
        feeds[i].addressStr = QStringLiteral("朋友圈");
        feeds[i].likeNum = 12;
    }
    for (auto _ : state) {
        for (Feed& feed : feeds)
            if (!feed.synchronize()) state.SkipWithError("not saved");
    }
}
BENCHMARK(BM_SynchronizeTenFeeds)->Unit(benchmark::kMicrosecond);

void BM_DecodeContent(benchmark::State& state) {
    for (auto _ : state) {
        // A fresh Feed each iteration means decoding never starts from an already decoded record;
        // DoNotOptimize on imageStr keeps the decoded result live.
        Feed feed;
        feed.contentJson = QString::fromUtf8(TimelinePage::kContent);
        FeedListReply::decodeContent(feed);
        benchmark::DoNotOptimize(feed.imageStr.data());
    }
}
BENCHMARK(BM_DecodeContent);

// The same ten rows through SQLiteCpp alone, one autocommitted insert each.
void rawInserts(benchmark::State& state, bool phoneSettings) {
    // The temporary directory and its database are removed when the function returns, so each run
    // starts from an empty file.
    QTemporaryDir dir;
    SQLite::Database db((dir.path() + "/raw.db").toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // WAL with synchronous=NORMAL against SQLite's defaults shows what the journal settings cost
    // per autocommitted insert.
    if (phoneSettings) {
        db.exec("PRAGMA journal_mode=WAL");
        db.exec("PRAGMA synchronous=NORMAL");
    }
    // The table and statement come from the same Feed metaClass SQL the store uses, so both paths
    // write the same columns; the statement is prepared once.
    db.exec(Feed::metaClass().createSql("RAWFEED").toStdString());
    SQLite::Statement insert(db, Feed::metaClass().updateSql("RAWFEED").toStdString());
    const std::string content = TimelinePage::kContent;
    for (auto _ : state) {
        for (int64_t i = 0; i < 10; ++i) {
            // There is no BEGIN, so every exec is its own transaction; reset is needed before
            // rebinding the reused statement.
            insert.reset();
            // Bind order follows the column order BM_RawSelect reads back: DBUid, feedId,
            // contentJson, likeNum, commentNum, addressStr, isOwnZanFeed, canComment, contentStr,
            // imageStr.
            insert.bind(1, int64_t{7});
            insert.bind(2, 1000 + i);
            insert.bind(3, content);
            insert.bind(4, 12);
            insert.bind(5, 3);
            insert.bind(6, std::string("朋友圈"));
            insert.bind(7, 1);
            insert.bind(8, 0);
            insert.bind(
                9, std::string("今天终于鼓起勇气和他说了心里话，虽然结果不如意，但我不后悔。"));
            insert.bind(10, std::string("img_secretCell_background_7"));
            insert.exec();
        }
    }
}
void BM_RawInsertTenRows(benchmark::State& state) {
    rawInserts(state, true);
}
void BM_RawInsertTenRowsDefaultSettings(benchmark::State& state) {
    rawInserts(state, false);
}
BENCHMARK(BM_RawInsertTenRows)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RawInsertTenRowsDefaultSettings)->Unit(benchmark::kMicrosecond);

void fillTable(const QString& table, int64_t count) {
    DataBase& db = UserDataBaseManager::sharedInstance();
    // Skips filling when the table already holds count rows: for count 10,000 the query " limit 1
    // offset 9999" returns one row only if at least 10,000 exist.
    if (db.queryWithClass<Feed>(table, QStringLiteral(" limit 1 offset %1").arg(count - 1))
            .size() == 1)
        return;
    // All rows go in one explicit transaction rather than one commit per row; feedIds run from 1
    // to count, all under DBUid 7.
    db.executeUpdate(QStringLiteral("BEGIN"));
    for (int64_t i = 0; i < count; ++i) {
        Feed feed;
        feed.DBUid = 7;
        feed.feedId = static_cast<uint64_t>(i + 1);
        feed.contentJson = QString::fromUtf8(TimelinePage::kContent);
        feed.contentStr =
            QStringLiteral("今天终于鼓起勇气和他说了心里话，虽然结果不如意，但我不后悔。");
        feed.imageStr = QStringLiteral("img_secretCell_background_7");
        feed.addressStr = QStringLiteral("朋友圈");
        feed.likeNum = 12;
        feed.synchronize(table);
    }
    db.executeUpdate(QStringLiteral("COMMIT"));
}

void BM_QueryWithClass(benchmark::State& state) {
    // One table per size, for example BENCH10000, so the 10,000 and 100,000 runs keep separate
    // data that BM_RawSelect and BM_LookUpSecretsById reuse.
    const QString table = QStringLiteral("BENCH%1").arg(state.range(0));
    fillTable(table, state.range(0));
    DataBase& db = UserDataBaseManager::sharedInstance();
    for (auto _ : state) {
        const std::vector<Feed> rows =
            db.queryWithClass<Feed>(table, QStringLiteral(" where DBUid = '7'"));
        if (static_cast<int64_t>(rows.size()) != state.range(0))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_QueryWithClass)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The same rows read by hand with SQLiteCpp into the same records.
void BM_RawSelect(benchmark::State& state) {
    const QString table = QStringLiteral("BENCH%1").arg(state.range(0));
    fillTable(table, state.range(0));
    // Opens a separate read-only connection to the same file; fillTable has already committed the
    // rows.
    SQLite::Database db(UserDataBaseManager::sharedInstance().filePath().toStdString(),
                        SQLite::OPEN_READONLY);
    // Prepared once and reset each iteration, and columns are read by position 0 to 9, so this
    // depends on createSql's column order.
    SQLite::Statement select(db, ("select * from " + table + " where DBUid = '7'").toStdString());
    for (auto _ : state) {
        std::vector<Feed> rows;
        select.reset();
        while (select.executeStep()) {
            Feed feed;
            feed.DBUid = static_cast<uint64_t>(select.getColumn(0).getInt64());
            feed.feedId = static_cast<uint64_t>(select.getColumn(1).getInt64());
            feed.contentJson = QString::fromUtf8(select.getColumn(2).getText());
            feed.likeNum = static_cast<uint32_t>(select.getColumn(3).getInt());
            feed.commentNum = static_cast<uint32_t>(select.getColumn(4).getInt());
            feed.addressStr = QString::fromUtf8(select.getColumn(5).getText());
            feed.isOwnZanFeed = static_cast<uint32_t>(select.getColumn(6).getInt());
            feed.canComment = static_cast<uint32_t>(select.getColumn(7).getInt());
            feed.contentStr = QString::fromUtf8(select.getColumn(8).getText());
            feed.imageStr = QString::fromUtf8(select.getColumn(9).getText());
            rows.push_back(std::move(feed));
        }
        if (static_cast<int64_t>(rows.size()) != state.range(0))
            state.SkipWithError("rows missing");
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RawSelect)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Opening secrets one after another: each detail reply looks its secret up by id. With the id
// bound, one prepared statement serves them all; "statements" is the cache size at the end.
void BM_LookUpSecretsById(benchmark::State& state) {
    const QString table = QStringLiteral("BENCH%1").arg(10'000);
    fillTable(table, 10'000);
    DataBase& db = UserDataBaseManager::sharedInstance();
    uint64_t id = 0;
    for (auto _ : state) {
        // Cycles ids through 1 to 10,000: 0 becomes 1, and 10,000 becomes 10,000 % 10,000 + 1 = 1,
        // so each lookup matches one seeded row.
        id = id % 10'000 + 1;
        const std::vector<Feed> rows =
            db.queryWithClass<Feed>(table, whereIdEquals(QStringLiteral("feedId"), id));
        if (rows.size() != 1) state.SkipWithError("row missing");
    }
    // The cache size is read after all lookups; one statement means the bound id was reused rather
    // than a new query prepared per id.
    state.counters["statements"] = static_cast<double>(db.cachedStatementCount());
}
BENCHMARK(BM_LookUpSecretsById)->Iterations(10'000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir home;
    // The home directory lives until main returns and is set before any benchmark touches the
    // store.
    ApplicationHome::setPath(home.path());
    // User 7 is the same DBUid the benchmarks write and filter on.
    UserInfo::myselfInstance().userId = 7;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
