/*
 * Tests RecordWindow, a list over one owner's rows of a database table. It loads a bounded run of
 * pages around the position being read, counts rows in background steps, merges newly saved
 * records into place and can hide rows. Model, an in-memory sorted list, gives the expected id at
 * every position, and each test runs in both newest-first and oldest-first order. The tests seed
 * the FEED table, then read, jump, save, hide and show rows, and check that the list agrees with
 * the model, with SQL counts, and with record objects callers still hold.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>

#include "core/MainQueue.h"
#include "model/Comment.h"
#include "model/Feed.h"
#include "store/RecordWindow.h"
#include "store/UserDataBaseManager.h"
#include "support/TestHome.h"

namespace {

using Order = RecordWindowCore::Order;
constexpr uint64_t kMe = 7;
constexpr uint64_t kOther = 8;
// Stored as a negative row id: it sorts below every other key, as the table returns it.
constexpr uint64_t kHighId = 0x8000000000000005ull;

UserDataBaseManager& db() {
    return UserDataBaseManager::sharedInstance();
}

// Builds an unsaved Feed for an owner. Its content text includes the id, and likes default to
// zero.
Feed secret(uint64_t id, uint64_t owner, uint32_t likes = 0) {
    Feed feed;
    feed.DBUid = owner;
    feed.feedId = id;
    feed.likeNum = likes;
    feed.contentStr = QStringLiteral("秘密 %1").arg(id);
    return feed;
}

// Small pages and budgets, so a few thousand rows exercise every path a million would.
constexpr RecordWindowCore::Budget kSmall{8, 24, 100, 700};

// What the list must show: my keys in list order (signed, as the table orders them).
class Model {
  public:
    explicit Model(Order order) : order_(order) {}
    // Ids are compared as int64_t, so kHighId sorts as a negative number. An id added twice is
    // ignored, so a row saved again stays one entry. A new key goes into the shown list at its
    // sorted place.
    void add(uint64_t id) {
        const auto key = static_cast<int64_t>(id);
        if (!all_.insert(key).second) return;
        shown_.insert(std::lower_bound(shown_.begin(), shown_.end(), key,
                                       [this](int64_t a, int64_t b) { return before(a, b); }),
                      key);
    }
    // Removes by position in the shown list. The id stays in all_, so showHidden can bring it
    // back.
    void hide(std::size_t position) { shown_.erase(shown_.begin() + static_cast<long>(position)); }
    // Rebuilds the shown list from every id ever added, which restores all hidden ones.
    void showHidden() {
        shown_.assign(all_.begin(), all_.end());
        std::sort(shown_.begin(), shown_.end(),
                  [this](int64_t a, int64_t b) { return before(a, b); });
    }
    const std::vector<int64_t>& shown() const { return shown_; }
    uint64_t at(std::size_t position) const { return static_cast<uint64_t>(shown_[position]); }

  private:
    // NewestFirst is descending by signed key; OldestFirst is ascending.
    bool before(int64_t a, int64_t b) const { return order_ == Order::NewestFirst ? a > b : a < b; }
    Order order_;
    std::set<int64_t> all_;
    std::vector<int64_t> shown_;
};

class RecordWindowTest : public testing::TestWithParam<Order> {
  protected:
    // Every third id is mine, the others another user's; ids 3, 6, 9 … and the high id.
    void seed(int count) {
        // The whole seed runs inside one BEGIN/COMMIT transaction.
        db().executeUpdate(QStringLiteral("BEGIN"));
        for (int i = 1; i <= count; ++i) {
            const auto id = static_cast<uint64_t>(3 * i);
            // Two ids out of every three belong to kMe: i = 1 and 2 give ids 3 and 6 to kMe, and i
            // = 3 gives id 9 to kOther.
            Feed feed = secret(id, i % 3 ? kMe : kOther);
            feed.synchronize();
            // Only kMe's ids enter the model, because the lists under test filter on that owner.
            if (feed.DBUid == kMe) model.add(id);
        }
        secret(kHighId, kMe).synchronize();
        model.add(kHighId);
        db().executeUpdate(QStringLiteral("COMMIT"));
    }
    // Counts the owner's rows with SQL, independent of any list, and returns 0 if the query yields
    // no row.
    static std::size_t countInTable(uint64_t owner) {
        const auto rows =
            db().executeQuery(QStringLiteral("select count(*) from FEED where DBUid = ?"),
                              {static_cast<int64_t>(owner)});
        return rows && rows->next() ? static_cast<std::size_t>(rows->longLongIntForColumn(0)) : 0;
    }
    // Checks the row at one position against the model's id and the owner. A failing ASSERT here
    // returns from this helper only.
    void expectRow(const RecordWindow<Feed>& list, std::size_t position) {
        const std::shared_ptr<Feed> row = list[position];
        ASSERT_NE(row, nullptr) << "position " << position;
        EXPECT_EQ(row->feedId, model.at(position)) << "position " << position;
        EXPECT_EQ(row->DBUid, kMe);
    }

    TestHome home;
    Model model{GetParam()};
};

}  // namespace

TEST_P(RecordWindowTest, ShowsTheRightRowsAtTheTopAfterAJumpAndAtTheEnd) {
    // seed(6000) gives 4000 ids to kMe, plus kHighId, for 4001 rows. With kSmall the first load
    // counts only part of them, so finishCounting is needed before the size matches.
    seed(6000);
    RecordWindow<Feed> list(QString(), QStringLiteral("DBUid"), kMe, GetParam(), kSmall);
    list.reload();
    EXPECT_TRUE(list.isCounting()) << "a large cache is counted after the first rows";
    list.finishCounting();
    ASSERT_EQ(list.size(), model.shown().size());
    const std::size_t last = list.size() - 1;
    // Top, then a jump to the middle, steps both ways from there, the end, and back.
    for (const std::size_t position :
         {std::size_t{0}, std::size_t{1}, std::size_t{7}, std::size_t{8}, last / 2, last / 2 + 9,
          last / 2 - 1, last / 2 - 17, last, last - 1, last - 30, std::size_t{3}, last / 3})
        expectRow(list, position);
    // In newest-first order kHighId, stored as a negative key, sorts last.
    EXPECT_EQ(list[last]->feedId, GetParam() == Order::NewestFirst ? kHighId : model.at(last));
    EXPECT_EQ(list[list.size()], nullptr) << "past the end";
    // The test holds no shared_ptr afterwards, so after the far jumps only the run remains, capped
    // at the 24 rows set in kSmall.
    EXPECT_LE(list.rowsHeld(), 24u) << "nobody holds a row: only the run is kept";

    // Walking the whole list a row at a time reads each page once and holds a run at most.
    for (std::size_t position = 0; position < list.size(); ++position)
        ASSERT_EQ(list[position]->feedId, model.at(position)) << position;
    EXPECT_LE(list.rowsHeld(), 24u);
}

TEST_P(RecordWindowTest, TheCountMatchesTheTableAndGrowsInTheBackground) {
    // seed(3000) gives 2000 rows to kMe plus kHighId. reload shows a first slice of 100 rows.
    // onCounted then reports the size before each growth: 100, 800 and 1500, steps of 700 that
    // match kSmall.
    seed(3000);
    RecordWindow<Feed> list(QString(), QStringLiteral("DBUid"), kMe, GetParam(), kSmall);
    std::vector<std::size_t> heard;
    list.onCounted = [&](std::size_t previous) { heard.push_back(previous); };
    list.reload();
    EXPECT_EQ(list.size(), 100u) << "the first slice";
    // A zero advance runs the counting steps already due without moving the clock.
    while (list.isCounting())
        MainQueue::shared().advance(0);
    EXPECT_EQ(list.size(), countInTable(kMe));
    EXPECT_EQ(heard, (std::vector<std::size_t>{100, 800, 1500}));
    expectRow(list, list.size() - 1);

    RecordWindow<Feed> other(QString(), QStringLiteral("DBUid"), kOther, GetParam(), kSmall);
    other.reload();
    other.finishCounting();
    EXPECT_EQ(other.size(), countInTable(kOther));
    // An owner with no rows gives an empty list, and no counting starts.
    RecordWindow<Feed> nobody(QString(), QStringLiteral("DBUid"), 99, GetParam(), kSmall);
    nobody.reload();
    EXPECT_TRUE(nobody.empty());
    EXPECT_FALSE(nobody.isCounting());
}

TEST_P(RecordWindowTest, SavedRecordsMergeInPlaceWithoutReadingTheTableAgain) {
    seed(600);
    RecordWindow<Feed> list(QString(), QStringLiteral("DBUid"), kMe, GetParam(), kSmall);
    list.reload();
    list.finishCounting();
    const std::size_t middle = list.size() / 2;
    // Reading the middle moves the run there. Saving through synchronize must then update the open
    // list without a reload.
    expectRow(list, middle);  // the run is in the middle now
    const std::shared_ptr<Feed> held = list[middle];

    // New secrets above, inside and below the run, one of another user, and one already
    // listed with new counts: a page as the timeline stores it.
    const uint64_t inside = held->feedId + 1;
    // The page covers several cases. Id 2000 and a second negative key land away from the run.
    // inside lands next to the held row, and 4 lands near the low end. Id 5 belongs to kOther. The
    // held id is saved again with 41 likes.
    std::vector<Feed> page{
        secret(2000, kMe), secret(inside, kMe),           secret(4, kMe),
        secret(5, kOther), secret(held->feedId, kMe, 41), secret(kHighId + 3, kMe)};
    for (Feed& feed : page) {
        feed.synchronize();
        if (feed.DBUid == kMe) model.add(feed.feedId);
    }
    ASSERT_EQ(list.size(), model.shown().size());
    EXPECT_EQ(list.size(), countInTable(kMe));
    const auto heldAt =
        std::find(model.shown().begin(), model.shown().end(), static_cast<int64_t>(held->feedId));
    // Rows merged before the held row shift its index, and the same shared_ptr is found at the new
    // index.
    EXPECT_EQ(list[static_cast<std::size_t>(heldAt - model.shown().begin())], held)
        << "the rows merged above it moved the held run down";
    EXPECT_EQ(held->likeNum, 41u) << "the held record took the new counts";
    const std::size_t at = *list.positionOf(held->feedId);
    EXPECT_EQ(list[at], held) << "and is still the one object of its row";
    for (std::size_t position = 0; position < list.size(); ++position)
        ASSERT_EQ(list[position]->feedId, model.at(position)) << position;

    // A row that moves to another user leaves the list.
    Feed moved = secret(inside, kOther);
    moved.synchronize();
    EXPECT_EQ(list.size(), countInTable(kMe));
    EXPECT_EQ(list.positionOf(inside), std::nullopt);
}

TEST_P(RecordWindowTest, RecordsHeldOrChangedInMemoryStayTheSameObject) {
    seed(600);
    RecordWindow<Feed> list(QString(), QStringLiteral("DBUid"), kMe, GetParam(), kSmall);
    list.reload();
    list.finishCounting();
    // One record is kept through a shared_ptr. Another is changed in memory through a raw pointer
    // and held by nobody. Both must come back as the same objects after the run moves away and
    // back.
    std::shared_ptr<Feed> shown = list[2];
    Feed* liked = list[3].get();
    liked->likeNum += 1;    // as the like button does
    list[list.size() - 1];  // far away: the run moves
    list[list.size() / 2];
    EXPECT_EQ(list[2], shown) << "held by a row or the detail screen";
    EXPECT_EQ(list[3].get(), liked) << "changed in memory, held by nobody";
    EXPECT_EQ(list[3]->likeNum, 1u);

    // Once the table's copy is saved again, the record is an ordinary row.
    Feed stored = secret(liked->feedId, kMe, 7);
    // Saving a copy with 7 likes also updates the object changed in memory.
    stored.synchronize();
    EXPECT_EQ(liked->likeNum, 7u);
    // After shown is released and the run moves away, nothing is kept beyond the run, and row 3
    // reads the stored 7.
    shown.reset();
    list[list.size() - 1];
    EXPECT_LE(list.rowsHeld(), 24u) << "nothing held or changed is kept beside the run";
    EXPECT_EQ(list[3]->likeNum, 7u);
}

TEST_P(RecordWindowTest, HiddenRowsLeaveTheListUntilShownAgain) {
    seed(600);
    RecordWindow<Feed> list(QString(), QStringLiteral("DBUid"), kMe, GetParam(), kSmall);
    list.reload();
    list.finishCounting();
    const std::size_t total = list.size();
    // One in the run, one far below it, one above it after a jump.
    const uint64_t inRun = list[1]->feedId;
    const uint64_t below = model.at(total - 2);
    ASSERT_TRUE(list.hide(inRun));
    model.hide(1);
    ASSERT_TRUE(list.hide(below));
    model.hide(total - 3);
    list[total / 2];
    const uint64_t above = model.at(5);
    ASSERT_TRUE(list.hide(above));
    model.hide(5);
    // hide returns false for an id already hidden, and for an id that is not in this owner's list,
    // such as 9.
    EXPECT_FALSE(list.hide(above)) << "already off the list";
    EXPECT_FALSE(list.hide(9)) << "another user's";
    ASSERT_EQ(list.size(), total - 3);
    for (const std::size_t position :
         {std::size_t{0}, std::size_t{1}, std::size_t{5}, total / 2, total - 4, std::size_t{4}})
        expectRow(list, position);
    EXPECT_EQ(list.positionOf(inRun), std::nullopt);

    // showHidden brings all three back at their sorted positions.
    list.showHidden();
    model.showHidden();
    ASSERT_EQ(list.size(), total);
    for (const std::size_t position : {std::size_t{1}, std::size_t{5}, total - 2})
        expectRow(list, position);
}

TEST_P(RecordWindowTest, RandomReadsSavesAndHidesAgreeWithTheTable) {
    seed(2000);
    RecordWindow<Feed> list(QString(), QStringLiteral("DBUid"), kMe, GetParam(), kSmall);
    list.reload();
    // Seed 17 makes the 3000 random steps repeat from run to run.
    std::mt19937 random(17);
    std::vector<std::shared_ptr<Feed>> holders;
    for (int step = 0; step < 3000; ++step) {
        const std::size_t size = list.size();
        // While counting, the rows counted so far are the model's first ones.
        if (list.isCounting())
            ASSERT_LE(size, model.shown().size());
        else
            ASSERT_EQ(size, model.shown().size());
        // Cases 5 to 7 fall through to default, so three steps in eight are reads, and about half
        // of those read within the first 40 positions.
        switch (random() % 8) {
            case 0: {  // a page of one secret, mine or another user's, new or known again
                const uint64_t id = random() % 7000 + 1;
                const uint64_t owner = random() % 4 ? kMe : kOther;
                const auto stored =
                    db().executeQuery(QStringLiteral("select DBUid from FEED where feedId = ?"),
                                      {static_cast<int64_t>(id)});
                // Rows changing owner are covered elsewhere.
                if (stored && stored->next() &&
                    stored->longLongIntForColumn(0) != static_cast<int64_t>(owner))
                    break;
                Feed feed = secret(id, owner);
                feed.synchronize();
                if (owner == kMe) model.add(id);
                break;
            }
            case 1:
                // Hides happen only once counting has finished, when list positions cover the
                // whole model.
                if (size > 0 && !list.isCounting()) {
                    const std::size_t position = random() % size;
                    ASSERT_TRUE(list.hide(model.at(position)));
                    model.hide(position);
                }
                break;
            case 2:
                if (random() % 8 == 0) {
                    list.showHidden();
                    model.showHidden();
                }
                break;
            case 3:
                // A zero advance lets any counting that is due proceed.
                MainQueue::shared().advance(0);
                break;
            case 4:
                if (size > 0) holders.push_back(list[random() % size]);
                // At most six rows are held at once, so rowsHeld may exceed the run by that many.
                if (holders.size() > 6) holders.erase(holders.begin());
                break;
            default:
                if (size > 0) {
                    const std::size_t position =
                        random() % 2 ? random() % size : std::min(size - 1, random() % 40);
                    ASSERT_EQ(list[position]->feedId, model.at(position)) << "step " << step;
                }
        }
    }
    list.finishCounting();
    ASSERT_EQ(list.size(), model.shown().size());
    for (std::size_t position = 0; position < list.size(); ++position)
        ASSERT_EQ(list[position]->feedId, model.at(position)) << position;
    EXPECT_LE(list.rowsHeld(), 24u + holders.size());
}

INSTANTIATE_TEST_SUITE_P(BothOrders, RecordWindowTest,
                         testing::Values(Order::NewestFirst, Order::OldestFirst),
                         [](const testing::TestParamInfo<Order>& info) {
                             return info.param == Order::NewestFirst ? "NewestFirst"
                                                                     : "OldestFirst";
                         });

TEST(RecordWindowIndexes, TheListedColumnsAreIndexedAlsoInOlderTables) {
    TestHome home;
    // Creates an older FEED table by hand, without indexes. registTable for FEED, FEEDCOLLECT and
    // Comment must then add exactly these three indexes.
    ASSERT_TRUE(db().executeUpdate(QStringLiteral(
        "create table if not exists FEED (DBUid INTEGER,feedId INTEGER PRIMARY KEY)")));
    Feed::registTable();
    Feed::registTable(QStringLiteral("FEEDCOLLECT"));
    Comment::registTable();
    QStringList indexes;
    const auto rows =
        db().executeQuery(QStringLiteral("select name from sqlite_master where type = 'index'"));
    while (rows && rows->next())
        indexes << rows->stringForColumn(0);
    indexes.sort();
    EXPECT_EQ(indexes, (QStringList{"COMMENT_by_feedId", "FEEDCOLLECT_by_DBUid", "FEED_by_DBUid"}));
    const auto plan = db().executeQuery(QStringLiteral(
        "explain query plan select * from FEED where DBUid = 7 order by feedId desc limit 10"));
    ASSERT_TRUE(plan && plan->next());
    // Column 3 of SQLite's query plan is the detail text. It must name FEED_by_DBUid, showing that
    // the owner filter with ordering by feedId uses that index.
    EXPECT_TRUE(plan->stringForColumn(3).contains(QStringLiteral("FEED_by_DBUid")))
        << plan->stringForColumn(3).toStdString();
}
