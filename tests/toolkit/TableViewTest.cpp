/*
 * Checks TableView on a long feed: each of up to a million sections holds one 320-point row under
 * a 10-point header, and section 0 has a 0.1-point header, so rows repeat every 330 points. Feed
 * is both data source and delegate. It records the rows displayed and selected, the height
 * questions and the scroll events in order. RowCell labels each cell with its section, so a test
 * can tell which row a reused cell shows. The tests cover cell reuse, row geometry and hit
 * testing, taps against drags, reloads, header views, flicks and pull-to-refresh on the manual
 * clock. They also cover sections declared alike through sectionsAlikeFrom, which Mixed checks
 * against a table that asks section by section.
 */
#include <gtest/gtest.h>
#include <QLabel>
#include <QTest>

#include "core/MainQueue.h"
#include "toolkit/lists/RefreshControl.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/lists/TableViewDelegate.h"
#include "toolkit/navigation/Finger.h"

namespace {

class RowCell : public TableViewCell {
  public:
    // Each cell carries a label that Feed sets to its section number.
    RowCell() : TableViewCell(QStringLiteral("row")), label(new QLabel(this)) {}
    void prepareForReuse() override { ++reuses; }
    QLabel* label;
    int reuses = 0;
};

// The timeline's shape: one row per section, 320-point rows, a 0.1 then 10-point header.
class Feed : public TableViewDataSource, public TableViewDelegate {
  public:
    int sections = 10'000;
    // Returned through sectionsAlikeFrom. It is -1 by default, and the million-section test sets
    // it to 1.
    int alikeFrom = -1;
    int heightQuestions = 0;
    bool withHeaders = false;
    std::vector<IndexPath> displayed;
    std::vector<IndexPath> selected;
    std::vector<std::string> scrollEvents;

    int numberOfSectionsInTableView(TableView&) override { return sections; }
    int numberOfRowsInSection(TableView&, int) override { return 1; }
    int sectionsAlikeFrom(TableView&) override { return alikeFrom; }
    // Reuses a cell queued under "row" when there is one, otherwise creates a RowCell, and labels
    // it with its section so a test can check which row it shows.
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath& indexPath) override {
        auto* cell =
            static_cast<RowCell*>(table.dequeueReusableCellWithIdentifier(QStringLiteral("row")));
        if (!cell) cell = new RowCell;
        cell->label->setText(QString::number(indexPath.section));
        return cell;
    }
    // Counted so a test can see how few rows were measured when sections are alike.
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override {
        ++heightQuestions;
        return 320;
    }
    double heightForHeaderInSection(TableView&, int section) override {
        // Section 0's header is 0.1 points, so row n starts at 0.1 + 330 × n; row 5, for example,
        // starts at 1650.1.
        return section == 0 ? 0.1 : 10;
    }
    QWidget* viewForHeaderInSection(TableView&, int section) override {
        // Headers are made only when withHeaders is set, and the label's object name is how the
        // test finds each one.
        if (!withHeaders) return nullptr;
        auto* header = new QLabel(QStringLiteral("header %1").arg(section));
        header->setObjectName(QStringLiteral("header%1").arg(section));
        return header;
    }
    void willDisplayCell(TableView&, TableViewCell*, const IndexPath& indexPath) override {
        displayed.push_back(indexPath);
    }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
        selected.push_back(indexPath);
    }
    void scrollViewWillBeginDragging(TableView&) override {
        scrollEvents.push_back("willBeginDragging");
    }
    void scrollViewDidEndDragging(TableView&, bool decelerate) override {
        scrollEvents.push_back(decelerate ? "didEndDragging+decelerate" : "didEndDragging");
    }
    void scrollViewDidEndDecelerating(TableView&) override {
        scrollEvents.push_back("didEndDecelerating");
    }
};

// Sections of different shapes first, then alike ones: two rows of 100 and 50 under a
// 10-point header; the same with or without telling the table so.
class Mixed : public TableViewDataSource, public TableViewDelegate {
  public:
    // tell chooses whether sectionsAlikeFrom reports 2 or -1; the layout must come out the same
    // either way.
    explicit Mixed(bool tell) : tell_(tell) {}
    int numberOfSectionsInTableView(TableView&) override { return 500; }
    int numberOfRowsInSection(TableView&, int section) override {
        // Section 0 has three rows of 44 and no header, 132 points. Section 1 has no rows and a
        // 20-point header. Every later section has 10 + 100 + 50 = 160 points. That makes 132 + 20
        // + 498 × 160 = 79832 in all.
        return section == 0 ? 3 : section == 1 ? 0 : 2;
    }
    int sectionsAlikeFrom(TableView&) override { return tell_ ? 2 : -1; }
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath&) override {
        auto* cell = table.dequeueReusableCellWithIdentifier(QStringLiteral("row"));
        return cell ? cell : new RowCell;
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
        return indexPath.section == 0 ? 44 : indexPath.row == 0 ? 100 : 50;
    }
    double heightForHeaderInSection(TableView&, int section) override {
        return section == 1 ? 20 : section == 0 ? 0 : 10;
    }

  private:
    bool tell_;
};

class TableViewTest : public testing::Test {
  protected:
    void SetUp() override {
        MainQueue::shared().useManualClock();
        table.setDataSource(&feed);
        table.setDelegate(&feed);
        table.resize(320, 568);
        table.show();
        // The table shows itself and lays out once before each test starts.
        table.reloadData();
    }
    Feed feed;
    TableView table;
};

}  // namespace

TEST_F(TableViewTest, TenThousandRowsScrolledTopToBottomUseAScreenfulOfCells) {
    // 10000 rows of 320, 9999 headers of 10 and one header of 0.1.
    EXPECT_NEAR(table.contentHeight(), 10'000 * 320 + 9'999 * 10 + 0.1, 0.01);
    // At offset 0 the 568-point view shows row 0 (0.1 to 320.1) and the top of row 1 (from 330.1).
    EXPECT_EQ(table.indexPathsForVisibleRows().size(), 2u);
    const double end = table.contentHeight() - 568;
    // Steps of 97 points, smaller than a row, so no row is skipped between offsets.
    for (double y = 0; y < end; y += 97)
        table.setContentOffset(y);
    table.setContentOffset(end);
    EXPECT_LE(table.cellsCreated(), 4) << "ceil(568 / 330) + 1 rows can show at once, plus one";
    // The number of cells created matches the number of cells among the table's children, so none
    // was thrown away.
    EXPECT_EQ(table.findChildren<TableViewCell*>().size(),
              static_cast<qsizetype>(table.cellsCreated()));
    ASSERT_EQ(feed.displayed.size(), 10'000u) << "every row displayed once, in order";
    for (int i = 0; i < 10'000; ++i)
        EXPECT_EQ(feed.displayed[static_cast<std::size_t>(i)].section, i);
    EXPECT_EQ(table.indexPathsForVisibleRows().back().section, 9'999);
}

TEST_F(TableViewTest, VisibleCellsSitWhereTheirRowsAreAndShowTheirOwnRow) {
    // Offset 1750: row 5 starts at 1650.1, so it shows from -99.9 to 220.1, and the header above
    // row 6 occupies 220.1 to 230.1.
    table.setContentOffset(5 * 330 + 100);
    for (const IndexPath& indexPath : table.indexPathsForVisibleRows()) {
        auto* cell = static_cast<RowCell*>(table.cellForRowAtIndexPath(indexPath));
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->isVisible());
        EXPECT_EQ(cell->label->text(), QString::number(indexPath.section));
        const QRectF rect = table.rectForRowAtIndexPath(indexPath);
        EXPECT_EQ(cell->geometry().top(),
                  static_cast<int>(std::lround(rect.top() - table.contentOffset())));
        EXPECT_EQ(cell->height(), 320);
        EXPECT_EQ(cell->width(), 320);
    }
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0}), nullptr) << "scrolled away";
    // Screen point 0 lies inside row 5. Point 225 lies in the 10-point header above row 6, which
    // belongs to no row.
    EXPECT_EQ(table.indexPathForRowAtPoint(QPoint(10, 0)), (IndexPath{5, 0}));
    EXPECT_EQ(table.indexPathForRowAtPoint(QPoint(10, 225)), std::nullopt)
        << "the gap between cards";
}

TEST_F(TableViewTest, ATapSelectsItsRowAndADragDoesNot) {
    // Offset 990: row 3 starts at 990.1, so a tap at 50 lands on it.
    table.setContentOffset(330 * 3);
    QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, QPoint(100, 50));
    ASSERT_EQ(feed.selected.size(), 1u);
    EXPECT_EQ(feed.selected[0], (IndexPath{3, 0}));
    // A drag that starts on the same row moves the content and adds no selection.
    Finger::drag(table.viewport(), QPoint(100, 50), QPoint(100, 150));
    EXPECT_EQ(feed.selected.size(), 1u);
}

TEST_F(TableViewTest, ReloadingWithFewerRowsRecyclesAndClampsTheOffset) {
    // Offset 33000 is far past the end of the 3-section content, 3 × 320 + 20 + 0.1 = 980.1
    // points. The reload must pull the offset back to at most 980.1 - 568, within a point.
    table.setContentOffset(330 * 100);
    feed.sections = 3;
    table.reloadData();
    EXPECT_LE(table.contentOffset(), table.contentHeight() - 568 + 1);
    for (const IndexPath& indexPath : table.indexPathsForVisibleRows())
        EXPECT_LT(indexPath.section, 3);
    // With no sections, no row is visible and every cell still around is hidden.
    feed.sections = 0;
    table.reloadData();
    EXPECT_TRUE(table.indexPathsForVisibleRows().empty());
    for (TableViewCell* cell : table.findChildren<TableViewCell*>())
        EXPECT_FALSE(cell->isVisible());
}

TEST_F(TableViewTest, HeaderViewsLiveWhileTheirSectionIsOnScreen) {
    feed.withHeaders = true;
    table.reloadData();
    EXPECT_EQ(table.findChild<QLabel*>(QStringLiteral("header0")), nullptr)
        << "a 0.1-point header has no room";
    auto* header = table.findChild<QLabel*>(QStringLiteral("header1"));
    ASSERT_NE(header, nullptr);
    // Section 1's header sits between rows 0 and 1, at 320 (rounded from 320.1), and is 10 points
    // tall.
    EXPECT_EQ(header->geometry(), QRect(0, 320, 320, 10));
    // Offset 16500 puts row 50 at the top. Section 51's header, at 16820.1, is on screen, while
    // header1 has scrolled off.
    table.setContentOffset(330 * 50);
    // Runs any deletion the table has scheduled, so a header that left the screen is no longer
    // found as a child.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(table.findChild<QLabel*>(QStringLiteral("header1")), nullptr);
    EXPECT_NE(table.findChild<QLabel*>(QStringLiteral("header51")), nullptr);
}

// A drag follows the finger; a quick release flicks on, slowing on the clock until it rests.
TEST_F(TableViewTest, DragAndFlickOnTheClock) {
    table.setKineticScrolling(true);
    MainQueue& clock = MainQueue::shared();
    Finger flick(table.viewport(), QPoint(100, 400));
    // The finger moves 200 points up in 20 steps over 0.2 s, and the offset follows it to 200.
    flick.moveTo(QPoint(100, 200), 20, 0.2);
    EXPECT_TRUE(table.isDragging());
    EXPECT_NEAR(table.contentOffset(), 200, 1) << "the content follows the finger";
    flick.lift();
    EXPECT_TRUE(table.isDecelerating());
    // Half a second after the lift, the flick has carried the offset past 400, beyond where the
    // finger left it.
    clock.advance(0.5);
    const double midway = table.contentOffset();
    EXPECT_GT(midway, 400);
    // Ten more seconds and the table has come to rest further on. The delegate saw the drag begin,
    // end with deceleration, and then the deceleration end, in that order.
    clock.advance(10);
    EXPECT_FALSE(table.isDecelerating());
    EXPECT_GT(table.contentOffset(), midway);
    EXPECT_EQ(feed.scrollEvents,
              (std::vector<std::string>{"willBeginDragging", "didEndDragging+decelerate",
                                        "didEndDecelerating"}));
    EXPECT_TRUE(feed.selected.empty());

    // A slow drag ends without a flick; a touch during a flick stops it and selects nothing.
    feed.scrollEvents.clear();
    Finger slow(table.viewport(), QPoint(100, 300));
    // 20 points in one step over 1 s, then another second of stillness before the lift, so the
    // release has no speed to flick with.
    slow.moveTo(QPoint(100, 280), 1, 1.0);
    clock.advance(1.0);
    slow.lift();
    EXPECT_EQ(feed.scrollEvents, (std::vector<std::string>{"willBeginDragging", "didEndDragging"}));
    EXPECT_FALSE(table.isDecelerating());
}

TEST_F(TableViewTest, PullingDownPastTheTriggerRefreshesUntilTheControlEnds) {
    table.setKineticScrolling(true);
    MainQueue& clock = MainQueue::shared();
    auto drag = [&](int from, int to) {
        // One 10-point step per finger move at 0.05 s each, so a 160-point pull is 16 moves over
        // 0.8 s.
        const int steps = std::abs(to - from) / 10;
        Finger::drag(table.viewport(), QPoint(100, from), QPoint(100, to), steps, steps * 0.05);
    };

    // Without a refresh control, a pull from the top moves nothing.
    drag(100, 260);
    EXPECT_EQ(table.pullDistance(), 0) << "no control: the top does not move";
    EXPECT_EQ(table.contentOffset(), 0);

    auto* control = new RefreshControl;
    table.setRefreshControl(control);
    int refreshes = 0;
    QObject::connect(control, &RefreshControl::refresh, [&] { ++refreshes; });

    drag(100, 160);  // 60 points of finger: pulled 30
    EXPECT_EQ(refreshes, 0);
    // Below the trigger distance nothing refreshes, and the pull falls back within 0.3 s.
    clock.advance(0.3);
    EXPECT_EQ(table.pullDistance(), 0) << "falls back";

    Finger pull(table.viewport(), QPoint(100, 100));
    // 160 points of finger, held down, give a pull of 80, and the first row moves down by the same
    // amount.
    pull.moveTo(QPoint(100, 260), 16, 0.8);
    EXPECT_NEAR(table.pullDistance(), 80, 0.5);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->y(), 80) << "the rows move down with the pull";
    // Releasing beyond the trigger emits refresh once, and the control reports that it is
    // refreshing.
    pull.lift();
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(control->isRefreshing());
    // While refreshing, the pull settles at kTriggerDistance instead of springing back to zero.
    clock.advance(0.3);
    EXPECT_NEAR(table.pullDistance(), RefreshControl::kTriggerDistance, 0.5)
        << "held open while refreshing";
    EXPECT_TRUE(feed.selected.empty());

    // Ending the refresh lets the pull fall back to 0 and the first row return to the top, with no
    // second refresh.
    control->endRefreshing();
    clock.advance(0.3);
    EXPECT_EQ(table.pullDistance(), 0);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0})->y(), 0);
    EXPECT_EQ(refreshes, 1);
}

TEST(TableViewAlike, SectionsToldAlikeLayOutAsWhenAskedOneByOne) {
    MainQueue::shared().useManualClock();
    Mixed askedSource(false), toldSource(true);
    TableView asked, told;
    // Both tables get the same setup; the only difference is whether the source tells the table
    // which sections are alike.
    for (auto [table, source] : {std::pair{&asked, &askedSource}, std::pair{&told, &toldSource}}) {
        table->setDataSource(source);
        table->setDelegate(source);
        table->resize(320, 568);
        table->show();
        table->reloadData();
    }
    ASSERT_EQ(told.numberOfSections(), asked.numberOfSections());
    EXPECT_DOUBLE_EQ(told.contentHeight(), asked.contentHeight());
    // Checks every seventh section. Rows 0 to 2 are compared even where a section has fewer rows,
    // so both tables must also agree on rows that do not exist.
    for (int section = 0; section < 500; section += 7) {
        EXPECT_EQ(told.numberOfRowsInSection(section), asked.numberOfRowsInSection(section));
        for (int row = 0; row < 3; ++row)
            EXPECT_EQ(told.rectForRowAtIndexPath({section, row}),
                      asked.rectForRowAtIndexPath({section, row}))
                << section << "/" << row;
    }
    // The offsets cover the top, a point inside section 0, 152 where section 2's header begins, a
    // point inside section 2's first row, and points near the end, where the maximum offset is
    // 79832 - 568 = 79264.
    for (const double offset : {0.0, 100.0, 152.0, 172.0, 5'000.0, 70'000.0, 79'000.0}) {
        asked.setContentOffset(offset);
        told.setContentOffset(offset);
        EXPECT_EQ(told.indexPathsForVisibleRows(), asked.indexPathsForVisibleRows()) << offset;
        // y runs from -5, just above the view, down to 565 in 3-point steps.
        for (int y = -5; y < 568; y += 3)
            EXPECT_EQ(told.indexPathForRowAtPoint({10, y}), asked.indexPathForRowAtPoint({10, y}))
                << offset << " + " << y;
    }
}

TEST_F(TableViewTest, AMillionAlikeSectionsAreLaidOutAtOnce) {
    feed.sections = 1'000'000;
    feed.alikeFrom = 1;
    feed.heightQuestions = 0;
    // With sections alike from 1, section 0 is measured on its own and one question covers all the
    // rest.
    table.reloadData();
    // 1000000 rows of 320, 999999 headers of 10, and the 0.1 of section 0.
    EXPECT_NEAR(table.contentHeight(), 1'000'000.0 * 320 + 999'999.0 * 10 + 0.1, 0.01);
    EXPECT_LE(feed.heightQuestions, 2) << "one section laid out one by one, one for the rest";
    // Scrolling to the last of the million sections shows a cell labelled with that section.
    table.scrollToRowAtIndexPath({999'999, 0});
    auto* last = static_cast<RowCell*>(table.cellForRowAtIndexPath({999'999, 0}));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->label->text(), QStringLiteral("999999"));
    EXPECT_EQ(table.indexPathForRowAtPoint({10, 300}), (IndexPath{999'999, 0}));
    // Row 500000 starts at 0.1 + 330 × 500000 = 165000000.1. At an offset 5 below 165000000 it
    // shows from 5.1, with its header from -4.9 to 5.1, so point 2 hits the header and point 8
    // hits the row.
    table.setContentOffset(330.0 * 500'000 - 5);
    EXPECT_EQ(table.indexPathForRowAtPoint({10, 2}), std::nullopt) << "the gap above the row";
    EXPECT_EQ(table.indexPathForRowAtPoint({10, 8}), (IndexPath{500'000, 0}));
    // Still at most four cells for all that scrolling.
    EXPECT_LE(table.cellsCreated(), 4);
}

TEST_F(TableViewTest, ReloadingFromASectionKeepsTheCellsBeforeIt) {
    feed.sections = 3;
    table.reloadData();
    // Keeps the cell of row 0 to check that a reload from section 1 leaves it in place.
    TableViewCell* first = table.cellForRowAtIndexPath({0, 0});
    ASSERT_NE(first, nullptr);
    feed.displayed.clear();
    feed.sections = 300;
    table.reloadSectionsFrom(1);
    EXPECT_EQ(table.numberOfSections(), 300);
    EXPECT_EQ(table.cellForRowAtIndexPath({0, 0}), first);
    // At offset 0 the view shows rows 0 and 1, so only row 1, at 330.1, is displayed again.
    EXPECT_EQ(feed.displayed, (std::vector<IndexPath>{{1, 0}})) << "only the later rows again";
    // Offset 95700 puts row 290 at 0.1 and row 291 at 330.1, the last row visible.
    table.setContentOffset(330 * 290);
    EXPECT_EQ(table.indexPathsForVisibleRows().back().section, 291);
}
