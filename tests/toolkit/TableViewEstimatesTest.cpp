// Rows of an estimated height: asked for when they come near the view, the offset corrected
// so that what is shown stays put, and scrolls to a row landing on the real row.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <map>
#include <set>

#include "core/MainQueue.h"
#include "toolkit/lists/ParallaxHeaderView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/lists/TableViewDelegate.h"

namespace {

// A long thread under a 320-point header: rows of 60, 80 and 100 points in turn, each
// estimated at 70.
class Thread : public TableViewDataSource, public TableViewDelegate {
  public:
    int sections = 1;
    int rows = 10'000;
    std::multiset<int> asked;
    std::multiset<int> askedInSections;

    static double heightOf(int row) { return 60 + (row % 3) * 20; }
    int numberOfSectionsInTableView(TableView&) override { return sections; }
    int numberOfRowsInSection(TableView&, int) override { return rows; }
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath&) override {
        TableViewCell* cell = table.dequeueReusableCellWithIdentifier(QStringLiteral("c"));
        return cell ? cell : new TableViewCell(QStringLiteral("c"));
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
        asked.insert(indexPath.row);
        askedInSections.insert(indexPath.section);
        return heightOf(indexPath.row);
    }
};

class TableViewEstimatesTest : public testing::Test {
  protected:
    static constexpr double kEstimate = 70;
    // Rows measured at most: a screen and half a screen either side, of the shortest rows.
    static constexpr std::size_t kNearRows = 2 * 568 / 60 + 2;

    void SetUp() override {
        MainQueue::shared().useManualClock();
        table = new TableView(&window);
        table->resize(320, 568);
        table->setDataSource(&thread);
        table->setDelegate(&thread);
        table->setKineticScrolling(true);
        table->setEstimatedRowHeight(kEstimate);
        table->setTableHeaderView(new ParallaxHeaderView(QSize(320, 320)));
        window.resize(320, 568);
        window.show();
    }
    // Where each row shown is on screen: its cell's top and height.
    std::map<int, std::pair<int, int>> shown() const {
        std::map<int, std::pair<int, int>> rows;
        for (const IndexPath& indexPath : table->indexPathsForVisibleRows()) {
            const TableViewCell* cell = table->cellForRowAtIndexPath(indexPath);
            rows[indexPath.row] = {cell->y(), cell->height()};
        }
        return rows;
    }
    // Every row shown has its real height.
    void expectRealHeights() const {
        for (const auto& [row, geometry] : shown())
            EXPECT_EQ(geometry.second, Thread::heightOf(row)) << row;
    }
    // The rows shown before and after a move of `by` points up the screen: those in both
    // moved by exactly that.
    void expectMovedBy(const std::map<int, std::pair<int, int>>& before, int by) const {
        int common = 0;
        for (const auto& [row, geometry] : shown()) {
            const auto it = before.find(row);
            if (it == before.end()) continue;
            ++common;
            EXPECT_EQ(geometry.first, it->second.first - by) << "row " << row;
        }
        EXPECT_GT(common, 0);
    }
    void drag(int from, int to) {
        QWidget* viewport = table->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, from));
        const int step = to > from ? 10 : -10;
        for (int y = from; y != to; y += step) {
            MainQueue::shared().advance(0.05);
            const auto before = shown();
            QTest::mouseMove(viewport, QPoint(100, y + step));
            expectMovedBy(before, -step);
        }
        MainQueue::shared().advance(0.5);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, to));
    }

    QWidget window;
    Thread thread;
    TableView* table = nullptr;
};

}  // namespace

TEST_F(TableViewEstimatesTest, OnlyTheRowsNearTheViewAreAskedAndOthersTakeTheEstimate) {
    thread.asked.clear();
    table->reloadData();
    EXPECT_LE(thread.asked.size(), kNearRows);
    EXPECT_EQ(thread.asked.count(0), 1u);
    EXPECT_EQ(table->measuredRowCount(), thread.asked.size());
    expectRealHeights();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 9'000}).height(), kEstimate);
    double measured = 0;
    for (const int row : thread.asked)
        measured += Thread::heightOf(row);
    EXPECT_DOUBLE_EQ(table->contentHeight(),
                     320 + measured + kEstimate * (10'000 - double(thread.asked.size())));

    // Scrolled through a stretch: the rows passed are asked once each, no others.
    for (double y = 0; y < 5'000; y += 50)
        table->setContentOffset(y);
    const int last = shown().rbegin()->first;
    EXPECT_LE(*thread.asked.rbegin(), last + static_cast<int>(kNearRows));
    EXPECT_EQ(std::set<int>(thread.asked.begin(), thread.asked.end()).size(), thread.asked.size())
        << "each once";
    expectRealHeights();

    // Without an estimate every row is asked before the first frame, as ever.
    Thread plain;
    TableView eager;
    eager.resize(320, 568);
    eager.setDataSource(&plain);
    eager.setDelegate(&plain);
    eager.reloadData();
    EXPECT_EQ(plain.asked.size(), 10'000u);
    EXPECT_EQ(eager.measuredRowCount(), 10'000u);
    EXPECT_DOUBLE_EQ(eager.contentHeight(), 10'000 / 3 * 240 + 60);
}

TEST_F(TableViewEstimatesTest, RowsAboveThatGetTheirHeightLeaveWhatIsShownWhereItIs) {
    table->setContentOffset(400'000);
    expectRealHeights();
    const double jumpedTo = table->contentOffset();
    // Up the thread in steps of 10: rows come in at the top, each taller or shorter than its
    // estimate, and what was shown moves by the step alone.
    for (int i = 0; i < 60; ++i) {
        const auto before = shown();
        table->setContentOffset(table->contentOffset() - 10);
        expectMovedBy(before, -10);
    }
    EXPECT_NE(table->contentOffset(), jumpedTo - 600) << "the offset was corrected";
    expectRealHeights();
    // And by the finger, up and down.
    drag(100, 400);
    drag(400, 100);
    expectRealHeights();

    // A flick up the thread goes on while the rows it passes correct the offset.
    const std::size_t askedBefore = thread.asked.size();
    QWidget* viewport = table->viewport();
    QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, 100));
    for (int y = 130; y <= 400; y += 30) {
        MainQueue::shared().advance(0.01);
        QTest::mouseMove(viewport, QPoint(100, y));
    }
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, 400));
    ASSERT_TRUE(table->isDecelerating());
    const double released = table->contentOffset();
    MainQueue::shared().advance(0.5);
    EXPECT_TRUE(table->isDecelerating()) << "not stopped by a correction";
    EXPECT_LT(table->contentOffset(), released - 500);
    EXPECT_GT(thread.asked.size(), askedBefore + 5);
    expectRealHeights();
}

TEST_F(TableViewEstimatesTest, AScrollToARowOrToTheEndLandsOnTheRealRow) {
    const struct {
        int row;
        TableView::ScrollPosition position;
        bool animated;
        const char* what;
    } cases[] = {
        {9'999, TableView::ScrollPosition::Bottom, true, "the last row, sliding"},
        {5'000, TableView::ScrollPosition::Top, false, "a row in the middle"},
        {2'000, TableView::ScrollPosition::Middle, true, "back up, sliding"},
        {9'999, TableView::ScrollPosition::Bottom, false, "the last row again"},
    };
    table->setContentInsetBottom(44);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        table->scrollToRowAtIndexPath({0, c.row}, c.position, c.animated);
        MainQueue::shared().advance(0.4);
        const TableViewCell* cell = table->cellForRowAtIndexPath({0, c.row});
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->height(), Thread::heightOf(c.row));
        if (c.position == TableView::ScrollPosition::Top) {
            EXPECT_EQ(cell->y(), 0);
        } else if (c.position == TableView::ScrollPosition::Bottom) {
            EXPECT_EQ(cell->geometry().bottom() + 1, 568 - 44);
        } else {
            EXPECT_NEAR(cell->geometry().center().y(), (568 - 44) / 2, 1);
        }
        expectRealHeights();
    }

    // The offset set to the end from the top: the end stays the end once the rows there
    // have their heights.
    table->setContentInsetBottom(0);
    table->setContentOffset(0);
    table->setContentOffset(table->maxContentOffset());
    EXPECT_EQ(table->contentOffset(), table->maxContentOffset());
    const TableViewCell* last = table->cellForRowAtIndexPath({0, 9'999});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->geometry().bottom() + 1, 568);
    expectRealHeights();
}

TEST_F(TableViewEstimatesTest, AReloadAsksAgainAndKeepsTheFirstRowShownInPlace) {
    table->setContentOffset(300'000);
    table->setContentOffset(table->contentOffset() - 200);
    const auto before = shown();
    const auto first = *before.begin();
    thread.asked.clear();
    thread.rows = 10'005;  // rows came at the end
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 10'005);
    const auto after = shown();
    ASSERT_TRUE(after.contains(first.first));
    EXPECT_EQ(after.at(first.first), first.second) << "where it was on screen";
    expectMovedBy(before, 0);
    EXPECT_LE(thread.asked.size(), kNearRows) << "only the rows near the view, asked again";
    EXPECT_TRUE(thread.asked.contains(first.first));

    // Reloaded at the top: the header and the first rows as they were.
    table->setContentOffset(0);
    table->reloadData();
    EXPECT_EQ(table->contentOffset(), 0);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->y(), 320);
    expectRealHeights();
}

TEST_F(TableViewEstimatesTest, SectionsReloadedFromOneOnKeepTheHeightsOfThoseBefore) {
    thread.sections = 3;
    thread.rows = 100;
    table->reloadData();
    table->setContentOffset(2'000);
    table->setContentOffset(1'800);
    const std::size_t measured = table->measuredRowCount();
    const auto before = shown();
    thread.askedInSections.clear();
    table->reloadSectionsFrom(1);
    EXPECT_EQ(thread.askedInSections.count(0), 0u) << "section 0 as it was";
    EXPECT_EQ(table->measuredRowCount(), measured);
    expectMovedBy(before, 0);
    expectRealHeights();
}
