/*
 * Exercises `GridView`'s layout, hit testing, cell reuse and scrolling through two data sources.
 * `TwoColumnTiles` gives each item an explicit frame from its delegate. `Flow` leaves placement to
 * the grid's flow layout, with section insets. The grid asks the source for counts and cells and
 * the delegate for frames and insets, and reports taps to `didSelectItemAtIndexPath`.
 */
#include <gtest/gtest.h>
#include <QTest>

#include "core/MainQueue.h"
#include "toolkit/lists/GridView.h"
#include "toolkit/lists/GridViewCell.h"
#include "toolkit/lists/GridViewDataSource.h"
#include "toolkit/navigation/Finger.h"

namespace {

// Two tiles a row, one section a row, placed by the screen at 0 or 160 (the messages screen's
// grid), over a list of `count` items.
class TwoColumnTiles : public GridViewDataSource, public GridViewDelegate {
  public:
    int count = 0;
    std::vector<IndexPath> selected;
    // Sections are `ceil(count / 2)`: 5 items make 3 sections.
    int numberOfSectionsInGridView(GridView&) override { return (count + 1) / 2; }
    int numberOfItemsInSection(GridView&, int section) override {
        // Only the last section of an odd count holds one item.
        return section == (count + 1) / 2 - 1 && count % 2 == 1 ? 1 : 2;
    }
    GridViewCell* cellForItemAtIndexPath(GridView& grid, const IndexPath& indexPath) override {
        // A cell is created only when the grid has no free one with this reuse identifier.
        GridViewCell* cell = grid.dequeueReusableCellWithReuseIdentifier(QStringLiteral("tile"));
        if (!cell) cell = new GridViewCell(QStringLiteral("tile"));
        // The position is the item's index in the list; `IndexPath` takes section first, so {4999,
        // 1} is 1 + 2 × 4999 = 9999.
        cell->setProperty("position", indexPath.row + 2 * indexPath.section);
        return cell;
    }
    QRectF frameForItemAtIndexPath(GridView&, const IndexPath& indexPath, const QRectF&) override {
        // This frame wins over the flow layout: with a 155-wide flow item set, items are still 160
        // wide.
        return {indexPath.row * 160.0, indexPath.section * 160.0, 160, 160};
    }
    void didSelectItemAtIndexPath(GridView&, const IndexPath& indexPath) override {
        selected.push_back(indexPath);
    }
};

// Items flowing in lines, with spacing and insets.
class Flow : public GridViewDataSource, public GridViewDelegate {
  public:
    int numberOfItemsInSection(GridView&, int) override { return 5; }
    int numberOfSectionsInGridView(GridView&) override { return 2; }
    GridViewCell* cellForItemAtIndexPath(GridView& grid, const IndexPath&) override {
        GridViewCell* cell = grid.dequeueReusableCellWithReuseIdentifier(QStringLiteral("c"));
        return cell ? cell : new GridViewCell(QStringLiteral("c"));
    }
    // Left 10, top 5, right 10, bottom 5.
    QMarginsF insetForSectionAtIndex(GridView&, int) override { return {10, 5, 10, 5}; }
};

class GridViewTest : public testing::Test {
  protected:
    void SetUp() override {
        MainQueue::shared().useManualClock();
        grid.resize(320, 504);
        grid.show();
    }
    GridView grid;
};

}  // namespace

TEST_F(GridViewTest, TilesOfTwoPerRowWithAnOddLastRow) {
    TwoColumnTiles tiles;
    tiles.count = 5;
    grid.setFlowLayout({QSizeF(155, 160), 0, 0});
    grid.setDataSource(&tiles);
    grid.setDelegate(&tiles);
    grid.reloadData();
    EXPECT_EQ(grid.numberOfSections(), 3);
    EXPECT_EQ(grid.numberOfItemsInSection(2), 1);
    EXPECT_EQ(grid.frameForItemAtIndexPath({2, 0}), QRectF(0, 320, 160, 160));
    EXPECT_EQ(grid.frameForItemAtIndexPath({0, 1}), QRectF(160, 0, 160, 160));
    // Three rows of 160.
    EXPECT_EQ(grid.contentHeight(), 480);

    // (200,200) falls in column 1 (x ≥ 160) and section 1 (y from 160 to 320).
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(200, 200));
    ASSERT_EQ(tiles.selected.size(), 1u);
    EXPECT_EQ(tiles.selected[0], (IndexPath{1, 1}));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, QPoint(200, 400));
    // Section 2 has only row 0, at x 0 to 160, so (200,400) hits nothing.
    EXPECT_EQ(tiles.selected.size(), 1u) << "no tile right of the odd last one";
}

TEST_F(GridViewTest, OnlyVisibleTilesExistAndCellsAreReused) {
    TwoColumnTiles tiles;
    tiles.count = 10'000;
    grid.setDataSource(&tiles);
    grid.setDelegate(&tiles);
    grid.reloadData();
    // Rows start at 0, 160, 320 and 480, and all four reach into 504 points: 4 rows × 2 tiles.
    EXPECT_EQ(grid.indexPathsForVisibleItems().size(), 8u) << "four rows of 160 touch 504 points";
    for (double y = 0; y < grid.contentHeight(); y += 97)
        grid.setContentOffset(y);
    // However far it scrolls, the grid keeps reusing a small pool of cells.
    EXPECT_LE(grid.cellsCreated(), 12);
    GridViewCell* last = grid.cellForItemAtIndexPath({4999, 1});
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->property("position").toInt(), 9999);
}

TEST_F(GridViewTest, FlowWrapsLinesWithinTheInsets) {
    Flow flow;
    grid.setFlowLayout({QSizeF(90, 50), 10, 8});
    grid.setDataSource(&flow);
    grid.setDelegate(&flow);
    grid.reloadData();
    // 300 points inside the insets: three items of 90 with 10 between fit a line.
    EXPECT_EQ(grid.frameForItemAtIndexPath({0, 0}), QRectF(10, 5, 90, 50));
    // The item spacing is 10, so the third item sits at 10 + 2 × (90 + 10) = 210.
    EXPECT_EQ(grid.frameForItemAtIndexPath({0, 2}), QRectF(210, 5, 90, 50));
    // The line spacing is 8, so the second line starts at 5 + 50 + 8 = 63.
    EXPECT_EQ(grid.frameForItemAtIndexPath({0, 3}), QRectF(10, 63, 90, 50));
    // Section 0 ends at 63 + 50 plus its bottom inset of 5; section 1 adds its top inset of 5,
    // giving 123.
    EXPECT_EQ(grid.frameForItemAtIndexPath({1, 0}), QRectF(10, 63 + 50 + 5 + 5, 90, 50));
    // Five items at three a line make two lines per section: 118 per section, 236 in all.
    EXPECT_EQ(grid.contentHeight(), 2 * (5 + 50 + 8 + 50 + 5));
}

TEST_F(GridViewTest, DragScrollsAndAFlickGoesOn) {
    TwoColumnTiles tiles;
    tiles.count = 100;
    grid.setDataSource(&tiles);
    grid.setDelegate(&tiles);
    grid.setKineticScrolling(true);
    grid.reloadData();
    Finger::drag(grid.viewport(), QPoint(100, 400), QPoint(100, 200), 2, 0.1);
    // Dragging 200 points up scrolls exactly 200.
    EXPECT_EQ(grid.contentOffset(), 200);
    EXPECT_TRUE(tiles.selected.empty()) << "a drag is not a tap";
    MainQueue::shared().advance(2);
    // With kinetic scrolling on, 2 s of clock lets the flick carry well past where the drag
    // stopped.
    EXPECT_GT(grid.contentOffset(), 400) << "the flick carried on";
}
