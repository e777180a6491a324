/*
 * Checks how TableView scrolls a short list of ten 100-point rows under a 320-point
 * ParallaxHeaderView. It covers the header moving and stretching with the rows, pulls that move
 * the rows only when bouncing is on, the bottom inset, animated scrolls and flicks on the manual
 * clock, scrolling turned off, and closing the keyboard on a drag. Comments serves as both data
 * source and delegate and counts scroll reports and selected rows. drag presses, moves in 10-point
 * steps with 0.05 s of clock before each, and releases unless told not to, so a test can check
 * state while the finger is still down.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QWheelEvent>

#include "core/MainQueue.h"
#include "toolkit/controls/RemoteImageView.h"
#include "toolkit/lists/ParallaxHeaderView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/lists/TableViewDelegate.h"

namespace {

// Ten rows of 100 points under a 320-point header: a secret's comments in miniature.
class Comments : public TableViewDataSource, public TableViewDelegate {
  public:
    int rows = 10;
    int scrolls = 0;
    std::vector<IndexPath> selected;

    int numberOfRowsInSection(TableView&, int) override { return rows; }
    TableViewCell* cellForRowAtIndexPath(TableView& table, const IndexPath&) override {
        TableViewCell* cell = table.dequeueReusableCellWithIdentifier(QStringLiteral("c"));
        return cell ? cell : new TableViewCell(QStringLiteral("c"));
    }
    double heightForRowAtIndexPath(TableView&, const IndexPath&) override { return 100; }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& indexPath) override {
        selected.push_back(indexPath);
    }
    // Counted to show that a pull is reported as scrolling.
    void scrollViewDidScroll(TableView&) override { ++scrolls; }
};

class TableViewScrollingTest : public testing::Test {
  protected:
    void SetUp() override {
        MainQueue::shared().useManualClock();
        window.resize(320, 568);
        // The table is a child of the window. Kinetic scrolling lets a release after a quick drag
        // keep the rows moving.
        table = new TableView(&window);
        table->resize(320, 568);
        table->setDataSource(&comments);
        table->setDelegate(&comments);
        table->setKineticScrolling(true);
        header = new ParallaxHeaderView(QSize(320, 320));
        table->setTableHeaderView(header);
        window.show();
    }
    // A finger from one height to another in 10-point moves, then let go.
    void drag(int from, int to, bool release = true) {
        QWidget* viewport = table->viewport();
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(100, from));
        const int step = to > from ? 10 : -10;
        // Each step is 10 points in 0.05 s, so a 300-point drag takes 30 moves and 1.5 s of clock.
        for (int y = from; y != to; y += step) {
            MainQueue::shared().advance(0.05);
            QTest::mouseMove(viewport, QPoint(100, y + step));
        }
        if (release) QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(100, to));
    }

    QWidget window;
    Comments comments;
    TableView* table = nullptr;
    ParallaxHeaderView* header = nullptr;
};

}  // namespace

TEST_F(TableViewScrollingTest, TheHeaderViewComesFirstAndScrollsWithTheRows) {
    // 320 points of header and 10 rows of 100 make 1320 points of content, with the first row
    // starting at 320.
    EXPECT_EQ(table->contentHeight(), 320 + 10 * 100);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).top(), 320);
    EXPECT_EQ(header->geometry(), QRect(0, 0, 320, 320));
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->y(), 320);
    table->setContentOffset(200);
    // At offset 200 the header has moved 200 points up with the rows.
    EXPECT_EQ(header->geometry(), QRect(0, -200, 320, 320));
    table->setContentOffset(420);
    // At 420, the first row, which spans 320 to 420, has just left the top.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr) << "scrolled away";
}

TEST_F(TableViewScrollingTest, APullMovesTheRowsDownOnlyWhenTheTableBounces) {
    // Without bounces, a pull from the top leaves the pull distance at zero.
    drag(100, 200);
    EXPECT_EQ(table->pullDistance(), 0) << "no bounce, no refresh control";

    table->setBounces(true);
    const int scrollsBefore = comments.scrolls;
    // The finger moves 100 points down and stays down, so the pull can be checked before the
    // release.
    drag(100, 200, false);
    EXPECT_NEAR(table->pullDistance(), 50, 0.5) << "at half the finger's speed";
    EXPECT_GT(comments.scrolls, scrollsBefore) << "a pull is reported as scrolling";
    EXPECT_EQ(header->geometry(), QRect(0, 50, 320, 320)) << "moved down with the rows";

    // With stretching on, the 50-point pull grows the header from 320 to 370 instead of moving it.
    // The first row starts at 370 and the zoom is 370 / 320, about 1.156.
    table->setTableHeaderStretchesOnPull(true);
    EXPECT_EQ(header->geometry(), QRect(0, 0, 320, 370)) << "grown into the gap instead";
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->y(), 370);
    EXPECT_EQ(header->imageView()->geometry(), QRect(0, 0, 320, 370));
    EXPECT_NEAR(header->zoom(), 370.0 / 320, 0.001);

    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, QPoint(100, 200));
    // After the release, 0.3 s of clock is enough for the pull to spring back, the header to
    // return to 320 points and the zoom to 1.
    MainQueue::shared().advance(0.3);
    EXPECT_EQ(table->pullDistance(), 0) << "springs back";
    EXPECT_EQ(header->geometry(), QRect(0, 0, 320, 320));
    EXPECT_DOUBLE_EQ(header->zoom(), 1);
}

TEST_F(TableViewScrollingTest, ScrolledUpTheHeaderPictureLagsAndDarkens) {
    header->layoutHeaderViewForScrollViewOffset(0);
    EXPECT_EQ(header->imageView()->y(), 0);
    EXPECT_EQ(header->shade(), 0);
    // An offset of 200 moves the picture down 100 within the header, so it rises half as fast as
    // the rows.
    header->layoutHeaderViewForScrollViewOffset(200);
    EXPECT_EQ(header->imageView()->y(), 100) << "half the rows' speed";
    EXPECT_GT(header->shade(), 0);
    // A far offset caps the shade at kMaxShade.
    header->layoutHeaderViewForScrollViewOffset(5000);
    EXPECT_EQ(header->shade(), ParallaxHeaderView::kMaxShade);
}

TEST_F(TableViewScrollingTest, TheBottomInsetIsScrolledThroughAndTheBottomPositionHonoursIt) {
    table->setContentInset(QMarginsF(0, 0, 0, 44));
    // 1320 points of content plus the 44-point inset, less the 568-point view, give a maximum
    // offset of 796.
    EXPECT_EQ(table->maxContentOffset(), 320 + 1000 + 44 - 568);
    table->scrollToRowAtIndexPath({0, 9}, TableView::ScrollPosition::Bottom, false);
    // The last row ends at 1320; putting that end at 568 - 44 = 524 gives an offset of 796, the
    // maximum.
    EXPECT_EQ(table->contentOffset(), 320 + 1000 - (568 - 44))
        << "the last row ends where the inset begins";
    table->scrollToRowAtIndexPath({0, 3}, TableView::ScrollPosition::Top, false);
    // Row 3 starts at 320 + 3 × 100 = 620.
    EXPECT_EQ(table->contentOffset(), 320 + 300);
    // Row 0 ends at 420, so showing it at the bottom would need a negative offset; the offset is
    // held at 0 instead.
    table->scrollToRowAtIndexPath({0, 0}, TableView::ScrollPosition::Bottom, false);
    EXPECT_EQ(table->contentOffset(), 0) << "never above the top";
}

TEST_F(TableViewScrollingTest, AnAnimatedScrollSlidesOnTheClockAndAFingerStopsIt) {
    // With no inset the target is 1320 - 568 = 752, and the test expects it to be reached within
    // 0.4 s of clock.
    table->scrollToRowAtIndexPath({0, 9}, TableView::ScrollPosition::Bottom, true);
    EXPECT_EQ(table->contentOffset(), 0) << "nothing moves before the clock does";
    EXPECT_TRUE(table->isScrollAnimating());
    MainQueue::shared().advance(0.1);
    const double midway = table->contentOffset();
    EXPECT_GT(midway, 0);
    EXPECT_LT(midway, 752);
    MainQueue::shared().advance(0.3);
    EXPECT_FALSE(table->isScrollAnimating());
    EXPECT_EQ(table->contentOffset(), 320 + 1000 - 568);

    // An animated scroll back to the top, which a drag interrupts 0.1 s in.
    table->setContentOffset(0, true);
    MainQueue::shared().advance(0.1);
    drag(300, 250);
    EXPECT_FALSE(table->isScrollAnimating()) << "the finger wins";
}

TEST_F(TableViewScrollingTest, WithScrollingOffDragsAndTheWheelDoNothingButTapsSelect) {
    table->setScrollEnabled(false);
    drag(400, 100);
    EXPECT_EQ(table->contentOffset(), 0);
    // A wheel notch of 240 units downwards, sent straight to the viewport, must not move the rows
    // either.
    QWheelEvent wheel(QPointF(100, 100), table->viewport()->mapToGlobal(QPointF(100, 100)),
                      QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(table->viewport(), &wheel);
    EXPECT_EQ(table->contentOffset(), 0);
    // The tap at 350 lands on row 0, which spans 320 to 420 at offset 0.
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, QPoint(100, 350));
    ASSERT_EQ(comments.selected.size(), 1u);
    EXPECT_EQ(comments.selected[0], (IndexPath{0, 0}));

    table->setScrollEnabled(true);
    // Once scrolling is enabled, a 300-point drag upwards scrolls exactly 300 points.
    drag(400, 100);
    EXPECT_EQ(table->contentOffset(), 300);
}

TEST_F(TableViewScrollingTest, ADragClosesTheKeyboardWhenAskedTo) {
    auto* field = new QLineEdit(&window);
    table->setFocusPolicy(Qt::NoFocus);  // a touch on the rows alone leaves the keyboard up
    field->show();
    QApplication::setActiveWindow(&window);
    field->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(field->hasFocus());
    // Dragging alone leaves the focus in the field until setKeyboardDismissOnDrag is turned on.
    drag(400, 300);
    EXPECT_TRUE(field->hasFocus()) << "not asked";
    table->setKeyboardDismissOnDrag(true);
    drag(400, 300);
    EXPECT_FALSE(field->hasFocus());
}

TEST_F(TableViewScrollingTest, ATouchThatStopsAFlickIsNoTapButDragsOn) {
    table->setContentOffset(400);
    // A 200-point drag up from offset 400 is released at speed and starts a flick.
    drag(400, 200);
    ASSERT_TRUE(table->isDecelerating());
    const double caught = table->contentOffset();
    // The new touch moves 50 points down without a release; the flick stops and the offset goes
    // back 50 from where it was caught.
    drag(400, 450, false);
    EXPECT_TRUE(table->isDragging());
    EXPECT_NEAR(table->contentOffset(), caught - 50, 1) << "the same touch moved the rows";
    QTest::mouseRelease(table->viewport(), Qt::LeftButton, {}, QPoint(100, 450));
    // Releasing that touch selects no row.
    EXPECT_TRUE(comments.selected.empty());
}
