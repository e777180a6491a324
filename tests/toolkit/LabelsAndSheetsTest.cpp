/*
 * Covers the animated and input-driven widgets: the shimmer label driven by notifications, the
 * action sheet, the emulated phone keyboard, image blurring and the paging scroll view with its
 * page dots. Timed behaviour runs on MainQueue's manual clock, so each advance call fires exactly
 * the timers that are due. NotificationCenter's default center connects posters and observers, and
 * the keyboard test registers its observers under a QObject owner that lives for the test's scope.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "toolkit/art/ImageBlur.h"
#include "toolkit/controls/KeyboardEmulator.h"
#include "toolkit/controls/ShimmerLabel.h"
#include "toolkit/lists/PageControl.h"
#include "toolkit/lists/PagingScrollView.h"
#include "toolkit/navigation/Finger.h"
#include "toolkit/overlays/ActionSheet.h"

TEST(ShimmerLabel, RunsWhileTheListIsDraggedAndRestsAfterwards) {
    MainQueue::shared().useManualClock();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    ShimmerLabel label;
    label.setText(QStringLiteral("今天终于鼓起勇气"));
    // At rest every character is fully opaque.
    EXPECT_EQ(label.characterOpacity(0), 1);
    center.postNotificationName(ShimmerLabel::kShimmerStart);
    EXPECT_TRUE(label.isShimmering());
    MainQueue::shared().advance(0.1);
    // Opacity varies along the text while shimmering, with the first character ahead of the
    // eighth.
    EXPECT_GT(label.characterOpacity(0), label.characterOpacity(7)) << "the first characters lead";
    center.postNotificationName(ShimmerLabel::kShimmerPause);
    EXPECT_FALSE(label.isShimmering());
    // Pausing restores full opacity as well as stopping the shimmer.
    EXPECT_EQ(label.characterOpacity(7), 1);
    { ShimmerLabel gone; }
    center.postNotificationName(
        ShimmerLabel::kShimmerStart);  // the destroyed label's observer is gone
    EXPECT_TRUE(label.isShimmering());
    // Stops the shimmer so no timer is left running on the shared clock for later tests.
    label.stopShimmering();
}

TEST(ActionSheet, ChoicesComeBackByIndexAndCancelIsTheLast) {
    MainQueue::shared().useManualClock();
    QWidget window;
    window.resize(320, 568);
    window.show();
    std::vector<int> picked;
    // Each call builds a fresh sheet over the window; the lambda records the index the sheet
    // reports.
    auto open = [&] {
        return new ActionSheet(QString(), QStringLiteral("取消"),
                               {QStringLiteral("拍照"), QStringLiteral("相册")}, &window,
                               [&](int index) { picked.push_back(index); });
    };
    ActionSheet* sheet = open();
    // Advancing 0.3 seconds lets the sheet finish sliding in before its buttons are checked.
    MainQueue::shared().advance(0.3);
    // Option buttons are named "actionButton" followed by their index, so index 1 is the second
    // option.
    auto* album = sheet->findChild<QPushButton*>(QStringLiteral("actionButton1"));
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->text(), QStringLiteral("相册"));
    EXPECT_GT(album->mapTo(&window, QPoint(0, 0)).y(), 400) << "at the bottom of the window";
    QTest::mouseClick(album, Qt::LeftButton);
    sheet = open();
    // The cancel index comes right after the options, which is 2 with two options.
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    QTest::mouseClick(sheet->findChild<QPushButton*>(QStringLiteral("cancelButton")),
                      Qt::LeftButton);
    sheet = open();
    // A tap on the dimmed area above the buttons counts as cancel, so the last pick is 2 as well.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(160, 50));  // the dimmed screen
    EXPECT_EQ(picked, (std::vector<int>{1, 2, 2}));
}

TEST(KeyboardEmulator, TextFocusPostsThePhoneKeyboardsNotifications) {
    KeyboardEmulator& keyboard = KeyboardEmulator::shared();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    QObject owner;
    std::vector<std::pair<QString, int>> seen;
    for (const QString& name : {KeyboardEmulator::kWillShow, KeyboardEmulator::kWillHide})
        center.addObserver(&owner, name, [&seen, name](const QVariant& info) {
            seen.emplace_back(name, info.toMap().value(QStringLiteral("height")).toInt());
        });
    QWidget window;
    auto* field = new QLineEdit(&window);
    auto* button = new QPushButton(&window);
    // The button needs a strong focus policy so that setFocus can move focus off the line edit.
    button->setFocusPolicy(Qt::StrongFocus);
    window.show();
    // Focus changes only take effect in the active window.
    QApplication::setActiveWindow(&window);
    field->setFocus();
    // Delivers the focus events so the emulator can react before its state is read.
    QApplication::processEvents();
    EXPECT_TRUE(keyboard.isShowing());
    button->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(keyboard.isShowing());
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0],
              std::make_pair(KeyboardEmulator::kWillShow, KeyboardEmulator::kKeyboardHeight));
    EXPECT_EQ(seen[1].first, KeyboardEmulator::kWillHide);
}

TEST(ImageBlur, SpreadsDetailKeepsUniformAreasAndTheSize) {
    // A black square with one white pixel in the middle shows how far the blur spreads.
    QImage dot(41, 41, QImage::Format_ARGB32_Premultiplied);
    dot.fill(Qt::black);
    dot.setPixelColor(20, 20, Qt::white);
    const QImage blurred = ImageBlur::boxBlur(dot, 3);
    EXPECT_EQ(blurred.size(), dot.size());
    EXPECT_LT(blurred.pixelColor(20, 20).red(), 255) << "the bright dot spreads";
    // With radius 3 the light reaches three pixels away, both across and down.
    EXPECT_GT(blurred.pixelColor(23, 20).red(), 0);
    EXPECT_GT(blurred.pixelColor(20, 23).red(), 0);
    // The corner lies beyond the radius and stays black.
    EXPECT_EQ(blurred.pixelColor(0, 0).red(), 0);
    EXPECT_GE(blurred.pixelColor(20, 20).red(), blurred.pixelColor(22, 22).red())
        << "brightest at the centre";

    QImage grey(50, 30, QImage::Format_RGB32);
    grey.fill(QColor(0x66, 0x66, 0x66));
    EXPECT_EQ(ImageBlur::blurredImage(grey, 0.6).pixelColor(25, 15), QColor(0x66, 0x66, 0x66));
    // A strength of 0.6 maps to a radius of 24 pixels.
    EXPECT_EQ(ImageBlur::radiusForStrength(0.6), 24);
    EXPECT_EQ(ImageBlur::boxBlur(dot, 0), dot) << "no radius: unchanged";
    EXPECT_TRUE(ImageBlur::blurredImage(QImage(), 0.6).isNull());
    QImage thin(3, 200, QImage::Format_RGB32);  // a radius wider than the picture stays inside it
    thin.fill(Qt::white);
    // The thin picture is 3 pixels wide against a radius of 24, and a white column must stay white
    // rather than darken at the edges.
    EXPECT_EQ(ImageBlur::boxBlur(thin, 24).pixelColor(1, 100), QColor(Qt::white));
    // A light one-pixel rule at the foot of a dark picture does not become a light band.
    QImage row(64, 64, QImage::Format_RGB32);
    row.fill(QColor(0x20, 0x20, 0x40));
    for (int x = 0; x < 64; ++x)
        row.setPixelColor(x, 63, QColor(0xCC, 0xCC, 0xCC));
    // Row 52 lies 11 rows above the light rule, within the radius of 12, yet its red stays below
    // 0x30.
    EXPECT_LT(ImageBlur::boxBlur(row, 12).pixelColor(32, 52).red(), 0x30);
}

// Four pages: a slow half swipe falls back, a quick short flick turns one page, the ends do
// not bounce, and every swipe reports where it came to rest.
TEST(PagingScrollView, SwipesSettleOnPagesOnTheClock) {
    MainQueue& clock = MainQueue::shared();
    clock.useManualClock();
    PagingScrollView pages;
    pages.resize(320, 568);
    for (int i = 0; i < 4; ++i)
        pages.addPage(new QWidget);
    PageControl dots;
    dots.setNumberOfPages(4);
    // Runs after every settle, so the dots follow the page the view came to rest on.
    pages.didEndDecelerating = [&](PagingScrollView& view) {
        dots.setCurrentPage(view.currentPage());
    };
    pages.show();
    auto swipe = [&](int from, int to, double seconds) {
        Finger::drag(&pages, QPoint(from, 300), QPoint(to, 300), 10, seconds);
        // Half a second of clock time lets the settle animation finish before the offset is
        // checked.
        clock.advance(0.5);
    };
    swipe(250, 150, 2.0);  // slow, under half a page: back to the first
    EXPECT_EQ(pages.contentOffset(), 0);
    swipe(250, 200, 0.05);  // short but quick: the next page
    EXPECT_EQ(pages.contentOffset(), 320);
    // A 280-pixel slow drag from the second page passes the halfway mark and lands on page index
    // 2.
    swipe(300, 20, 1.0);  // most of a page, slowly
    EXPECT_EQ(pages.currentPage(), 2);
    EXPECT_EQ(dots.currentPage(), 2) << "swiping to the third page sets the dots to page 2";
    // The settled page fills the view at the origin, 320 by 568.
    EXPECT_EQ(pages.page(2)->geometry(), QRect(0, 0, 320, 568));
    swipe(300, 0, 0.05);
    swipe(300, 0, 0.05);  // past the last page: no further
    // 960 is three page widths, the offset of the last of four pages.
    EXPECT_EQ(pages.contentOffset(), 960);
    swipe(20, 300, 0.05);
    // Swiping back from the last page settles on index 2, and the callback keeps the dots in step.
    EXPECT_EQ(dots.currentPage(), 2);
    // Jumps straight back to the first page without animation so the next swipe starts there.
    pages.scrollToPage(0, false);
    swipe(20, 300, 0.05);  // before the first: stays
    EXPECT_EQ(pages.contentOffset(), 0);
}
