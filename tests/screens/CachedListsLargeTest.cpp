// The collected-secrets grid and a secret's comments over caches far larger than what they
// read before their first frame, written straight into the database file as a long-used
// device would have them.
#include <QLabel>
#include <QPushButton>

#include "screens/DetailScreenTest.h"
#include "screens/MessagesFixture.h"
#include "screens/feed/DetailInputView.h"
#include "screens/messages/MessageCollectionCell.h"
#include "screens/messages/MessageViewController.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/controls/DelegateTextField.h"
#include "toolkit/controls/KeyboardEmulator.h"
#include "toolkit/lists/GridView.h"

namespace {

// Rows held at most by a list of this size: its run and a few kept records, never the table.
constexpr std::size_t kFewRows = 200;

// Returns the first column of the first row as a count, or 0 when the query fails or yields no
// row. The tests use it to check that the in-memory list's size matches the table.
std::size_t countOf(const QString& sql, std::vector<SqlValue> arguments) {
    const auto rows = UserDataBaseManager::sharedInstance().executeQuery(sql, std::move(arguments));
    return rows && rows->next() ? static_cast<std::size_t>(rows->longLongIntForColumn(0)) : 0;
}

// 12,001 collected secrets of the user (ids 2, 4, … 24,002: a new odd id lands between two),
// and as many of another user's, one table.
class CollectedGridLargeTest : public MessagesFixture {
  protected:
    // Odd on purpose: (12,001 + 1) / 2 = 6,001 grid rows, and the last of them holds a single
    // tile.
    static constexpr int kMine = 12'001;

    void SetUp() override {
        MessagesFixture::SetUp();
        Feed::registTable(QStringLiteral("FEEDCOLLECT"));
        // The recursive CTE yields i = 1 … kMine. The first select writes the user's rows with
        // feedId 2i and text '收藏 2i'. The union adds kOther's rows with feedIds 100,000 + 2i, so
        // the table holds 24,002 rows and the grid must count only kMe's. The arguments bind in
        // order: the count, kMe, kOther.
        ASSERT_TRUE(UserDataBaseManager::sharedInstance().executeUpdate(
            QStringLiteral("insert into FEEDCOLLECT (DBUid, feedId, contentStr, imageStr, "
                           "addressStr, likeNum, commentNum, isOwnZanFeed, canComment) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < ?) "
                           "select ?, 2 * i, '收藏 ' || (2 * i), "
                           "'img_secretCell_background_3', '朋友圈', 0, 0, 0, 0 from n "
                           "union all select ?, 100000 + 2 * i, '别人的', "
                           "'img_secretCell_background_3', '朋友圈', 0, 0, 0, 0 from n"),
            {int64_t{kMine}, static_cast<int64_t>(kMe), static_cast<int64_t>(kOther)}));
        // Opened only after the insert, so the screen's first read already finds the large cache.
        messages_ = openMessages();
        settle();
    }
    void TearDown() override {
        advance(0);  // no count of this grid left for the next test's
        MessagesFixture::TearDown();
    }
    GridView* grid() { return messages_->messageCollectView(); }
    // The text of the tile at that position, scrolled into view.
    QString tileAt(int position) {
        // Two tiles per grid row: position 6,001 is section 3,000, item 1. Scrolling by kTileSide
        // per section brings that row into view before a cell is asked for. A position with no
        // cell gives an empty string, which fails the text comparison.
        const IndexPath at{position / 2, position % 2};
        grid()->setContentOffset(MessageViewController::kTileSide * at.section);
        auto* tile = qobject_cast<MessageCollectionCell*>(grid()->cellForItemAtIndexPath(at));
        return tile ? tile->findChild<QLabel*>(QStringLiteral("contentLabel"))->text() : QString();
    }
    static QString secret(int id) { return QStringLiteral("收藏 %1").arg(id); }
    // Counts only kMe's rows, so the other user's 12,001 rows must never enter the array's size.
    static std::size_t rowsInTable() {
        return countOf(QStringLiteral("select count(*) from FEEDCOLLECT where DBUid = ?"),
                       {static_cast<int64_t>(kMe)});
    }
    // Blocks until the grid sends its fetch, then answers it with these items through
    // collectedBody.
    void answerCollected(const std::vector<Secret>& items) {
        reply(waitForRequest(Operation::FetchCollectedFeeds),
              [&](Package& body) { collectedBody(body, items); });
    }

    MessageViewController* messages_ = nullptr;
};

TEST_F(CollectedGridLargeTest, ShowsTheRightTilesAtTheTopAfterAJumpAndAtTheEnd) {
    // The screen is built and settled, yet the array is still short of 12,001: the full count
    // finishes later, on advance.
    EXPECT_LT(messages_->messageDataArray().size(), static_cast<std::size_t>(kMine))
        << "the first frame does not wait for the whole count";
    advance(0);
    // After advance(0), the array's size equals kMe's rows in the table, 12,001.
    ASSERT_EQ(messages_->messageDataArray().size(), rowsInTable());
    // 6,001 sections, indexed 0 … 6,000.
    EXPECT_EQ(grid()->numberOfSections(), (kMine + 1) / 2);
    EXPECT_EQ(grid()->numberOfItemsInSection((kMine + 1) / 2 - 1), 1) << "the odd one alone";
    const struct {
        int position;
        int id;
        const char* where;
    } cases[] = {
        {0, 2, "the oldest first"},        {1, 4, "beside it"},
        {6000, 12002, "after a jump"},     {6001, 12004, "its neighbour"},
        {kMine - 1, 2 * kMine, "the end"}, {2, 6, "and back to the top"},
    };
    // Position p shows id 2(p + 1), oldest first. Position 6,000 is id 12,002, and the last
    // position, 12,000, is id 24,002. The cases jump far and come back, so rows dropped from
    // memory must be read again correctly.
    for (const auto& c : cases)
        EXPECT_EQ(tileAt(c.position), secret(c.id)) << c.where;

    // A tile opens the secret the grid holds, the same object.
    messages_->didSelectItemAtIndexPath(*grid(), {3000, 1});
    // {3000, 1} is position 6,001, id 12,004. The detail screen must get the very Feed object the
    // array holds at 6,001, not a copy.
    auto* detail = qobject_cast<DetailSecretViewController*>(screen());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->signalFeed()->feedId, 12004u);
    EXPECT_EQ(detail->signalFeed(), messages_->messageDataArray()[6001]);
    // After visiting both ends of 12,001 rows, fewer than 200 are in memory.
    EXPECT_LT(messages_->messageDataArray().rowsHeld(), kFewRows);
}

TEST_F(CollectedGridLargeTest, TheServersListMergesInPlaceAndTheCountMatchesTheTable) {
    advance(0);
    // The merge must change this same object, the one a tile keeps, rather than replace it.
    std::shared_ptr<Feed> held = messages_->messageDataArray()[1];  // as a tile would
    ASSERT_EQ(held->feedId, 4u);
    // 5,001 is odd, so it falls between 5,000 (position 2,499) and 5,002, taking position 2,500.
    // Id 4 already exists, so only its text changes. 30,000 is above the highest id, 24,002, so it
    // goes last. That makes two new rows.
    answerCollected({{5001, QStringLiteral("新收藏")},
                     {4, QStringLiteral("改过的")},
                     {30000, QStringLiteral("最新的")}});
    ASSERT_EQ(messages_->messageDataArray().size(), static_cast<std::size_t>(kMine + 2));
    // The merged rows are written to the table too, since the array's size still equals the
    // table's count.
    EXPECT_EQ(messages_->messageDataArray().size(), rowsInTable());
    const struct {
        int position;
        QString text;
    } cases[] = {
        {0, secret(2)},        {1, QStringLiteral("改过的")}, {2499, secret(5000)},
        {2500, "新收藏"},      {2501, secret(5002)},          {kMine, secret(2 * kMine)},
        {kMine + 1, "最新的"},
    };
    // From position 2,500 on, everything moves down by one. Position 12,001 (kMine) now shows id
    // 24,002, and position 12,002 shows the newest row.
    for (const auto& c : cases)
        EXPECT_EQ(tileAt(c.position), c.text) << "at " << c.position;
    EXPECT_EQ(held->contentStr, QStringLiteral("改过的")) << "in the object the tile holds";
    EXPECT_EQ(messages_->messageDataArray()[1], held);
    // 12,003 tiles make (12,003 + 1) / 2 = 6,002 grid rows, with one tile in the last.
    EXPECT_EQ(grid()->numberOfSections(), (kMine + 3) / 2) << "the odd one alone";
    EXPECT_LT(messages_->messageDataArray().rowsHeld(), kFewRows);
}

// 10,000 comments on one secret (ids 2, 4, … 20,000, floors 1 … 10,000).
class CommentListLargeTest : public DetailScreenTest {
  protected:
    // Comment i has id 2i, floor i and the text '评论 i'; index i in the list shows floor i + 1.
    static constexpr int kComments = 10'000;

    void SetUp() override {
        DetailScreenTest::SetUp();
        Comment::registTable();
        // avatarId is i % 21, so values 0 … 20 repeat. The arguments bind as the count, kUser,
        // kSecret.
        ASSERT_TRUE(UserDataBaseManager::sharedInstance().executeUpdate(
            QStringLiteral("insert into COMMENT (DBUid, feedId, commentId, comment, avatarId, "
                           "createTime, likeNum, floorNum, isOwnZanComment) "
                           "with recursive n(i) as (select 1 union all select i + 1 from n "
                           "where i < ?) "
                           "select ?, ?, 2 * i, '评论 ' || i, i % 21, 0, 0, i, 0 from n"),
            {int64_t{kComments}, static_cast<int64_t>(kUser), static_cast<int64_t>(kSecret)}));
        open(secret());
        settle();
    }
    TableView* table() { return detail()->detailTableView(); }
    DetailViewCell* rowAt(int index) {
        // Scrolls first, because row() finds only rows that have a cell. A missing cell makes
        // floorAt and textAt return an empty string, which fails the comparison.
        table()->scrollToRowAtIndexPath({0, index});
        return row(index);
    }
    QString floorAt(int index) {
        DetailViewCell* cell = rowAt(index);
        return cell ? cell->findChild<QLabel*>(QStringLiteral("floorLabel"))->text() : QString();
    }
    QString textAt(int index) {
        DetailViewCell* cell = rowAt(index);
        return cell ? cell->findChild<QLabel*>(QStringLiteral("detailContentLabel"))->text()
                    : QString();
    }
    static QString floor(int n) { return QStringLiteral("%1楼  ·  ").arg(n); }
    static std::size_t rowsInTable() {
        return countOf(QStringLiteral("select count(*) from COMMENT where feedId = ?"),
                       {static_cast<int64_t>(kSecret)});
    }
};

TEST_F(CommentListLargeTest, ShowsTheRightFloorsAtTheTopAfterAJumpAndAtTheEnd) {
    // Unlike the grid, the comment list holds the full count once setup's settle() has run.
    ASSERT_EQ(detail()->dataArray().size(), static_cast<std::size_t>(kComments));
    EXPECT_EQ(table()->numberOfRowsInSection(0), kComments);
    const struct {
        int index;
        int floor;
        const char* where;
    } cases[] = {
        {0, 1, "the oldest first"},
        {1, 2, "below it"},
        {5000, 5001, "after a jump"},
        {4999, 5000, "one up"},
        {kComments - 1, kComments, "the end"},
        {2, 3, "and back"},
    };
    for (const auto& c : cases) {
        // Index 5,000 must show floor 5,001 after a jump from the top. Both the floor label and
        // the text come from the row read for that index.
        EXPECT_EQ(floorAt(c.index), floor(c.floor)) << c.where;
        EXPECT_EQ(textAt(c.index), QStringLiteral("评论 %1").arg(c.floor)) << c.where;
    }
    EXPECT_LT(detail()->dataArray().rowsHeld(), kFewRows);
    // With comments present, the no-comment hint stays fully transparent.
    EXPECT_DOUBLE_EQ(detail()->noCommentOpacity(), 0.0);
}

TEST_F(CommentListLargeTest, OpeningMeasuresTheRowsInSightAloneAndTheEndIsTheLastComment) {
    // A screenful and half a screen below it, of one-line rows at most.
    const std::size_t nearRows = 568 * 3 / 2 / 60 + 2;
    // Opening measures only the rows near sight, at least one and at most 16 of 10,000.
    EXPECT_LE(table()->measuredRowCount(), nearRows);
    EXPECT_GT(table()->measuredRowCount(), 0u);

    // Every third comment runs over several lines, so that rows differ from the estimate.
    ASSERT_TRUE(UserDataBaseManager::sharedInstance().executeUpdate(
        QStringLiteral("update COMMENT set comment = comment || '，我也有过一样的心情，"
                       "后来慢慢就好了，抱抱你' where floorNum % 3 = 0")));
    // The lengthened texts reach the list on this reload. It must still measure only the rows near
    // sight, not re-measure all of them.
    answerDetail(1);
    EXPECT_LE(table()->measuredRowCount(), nearRows);

    // The keyboard slides the list from its top to the newest comment, over estimated rows.
    DetailInputView* bar = detail()->inputView();
    bar->commentTextField()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(KeyboardEmulator::shared().isShowing());
    // 35 frames of 0.02 s give the keyboard 0.7 s to slide the list.
    for (int frame = 0; frame < 35; ++frame)
        advance(0.02);
    DetailViewCell* newest = row(kComments - 1);
    ASSERT_NE(newest, nullptr);
    // 568 − 216 (keyboard) − 44 (bar) = 308, the y where the newest row's bottom edge must sit.
    EXPECT_NEAR(newest->geometry().bottom() + 1, 568 - 216 - 44, 1) << "just above the bar";
    bar->commentTextField()->clearFocus();
    QApplication::processEvents();
    advance(0.3);

    // Jumping straight from top to bottom crosses rows known only by estimate. The last row must
    // still be measured for real and sit at 568 − 44 = 524.
    table()->setContentOffset(0);
    table()->setContentOffset(table()->maxContentOffset());
    DetailViewCell* last = row(kComments - 1);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->findChild<QLabel*>(QStringLiteral("detailContentLabel"))->text(),
              QStringLiteral("评论 %1").arg(kComments));
    EXPECT_NEAR(last->height(), last->contentSize().height() + 50, 0.5) << "its real height";
    EXPECT_NEAR(last->geometry().bottom() + 1, 568 - 44, 1) << "just above the comment bar";
    EXPECT_EQ(table()->contentOffset(), table()->maxContentOffset());
    // At most 32 measured rows: the ones seen near the top plus the ones at the end.
    EXPECT_LE(table()->measuredRowCount(), 2 * nearRows) << "the rows at the end, no others";
    EXPECT_LT(detail()->dataArray().rowsHeld(), kFewRows);
}

TEST_F(CommentListLargeTest, ALikeStaysAndTheRepliedCommentsMergeInPlace) {
    // The like goes on row 0, whose cell is then scrolled far out of view. The flag must live in
    // the row's data object, not in the cell.
    rowAt(0)->findChild<QPushButton*>(QStringLiteral("detailLikeBtn"))->click();
    EXPECT_EQ(floorAt(kComments - 1), floor(kComments)) << "scrolled far away";
    EXPECT_EQ(detail()->dataArray()[0]->isOwnZanComment, 1u) << "and back, the like stays";

    std::shared_ptr<Comment> held = detail()->dataArray()[1];
    // Rows merge by comment id. Id 4 already exists as floor 2 and merges into the held object.
    // 5,001 falls between 5,000 (index 2,499) and 5,002, taking index 2,500. 20,002 is above every
    // id, so it goes last with floor 10,002.
    answerDetail(1, {{4, QStringLiteral("评论 2"), 2, 1, 1},
                     {5001, QStringLiteral("插在中间"), 10'001},
                     {20'002, QStringLiteral("刚发的"), 10'002, 0, -1}});
    ASSERT_EQ(detail()->dataArray().size(), static_cast<std::size_t>(kComments + 2));
    EXPECT_EQ(detail()->dataArray().size(), rowsInTable());
    EXPECT_EQ(table()->numberOfRowsInSection(0), kComments + 2);
    // The held row keeps its identity and its like flag through the merge.
    EXPECT_EQ(detail()->dataArray()[1], held) << "the row's object is the one the cell holds";
    EXPECT_EQ(held->isOwnZanComment, 1u);
    EXPECT_EQ(textAt(2500), QStringLiteral("插在中间")) << "between ids 5,000 and 5,002";
    // Id 5,002 (floor 2,501) moved down from index 2,500 to 2,501.
    EXPECT_EQ(textAt(2501), QStringLiteral("评论 2501"));
    EXPECT_EQ(textAt(kComments + 1), QStringLiteral("刚发的")) << "the newest last";
    EXPECT_EQ(floorAt(kComments + 1), floor(10'002));
    EXPECT_EQ(detail()->dataArray().back()->commentId, 20'002u);
    EXPECT_LT(detail()->dataArray().rowsHeld(), kFewRows);
}

}  // namespace
