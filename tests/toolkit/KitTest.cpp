/*
 * Exercises the toolkit's building blocks one at a time: the phone window and its root screens
 * switched through the LogicManager hub, bar buttons, custom and image buttons, fonts, hint and
 * spring animations, text measuring, generated and icon art, splash pictures, relative-age strings
 * and hex colours. Each animation test first switches MainQueue to its manual clock and then calls
 * advance, so timers fire at exact simulated times rather than in real time. Tests that replace or
 * drop widgets flush deferred deletions before they look at QPointer guards. Sizes are checked
 * against the window's fixed 320 by 568 logical size.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDateTime>
#include <QFontDatabase>
#include <QLabel>
#include <QPointer>
#include <QTest>

#include "core/MainQueue.h"
#include "services/LogicManager.h"
#include "toolkit/animation/HintAnimation.h"
#include "toolkit/animation/SpringAnimation.h"
#include "toolkit/art/ColorWithHex.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/GeneratedArt.h"
#include "toolkit/art/IconArt.h"
#include "toolkit/art/Images.h"
#include "toolkit/art/TextContrast.h"
#include "toolkit/controls/Common.h"
#include "toolkit/controls/CustomButton.h"
#include "toolkit/controls/ImageButton.h"
#include "toolkit/navigation/BarButtonItem.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/navigation/ViewController.h"

namespace {
void flushDeletes() {
    // Runs every pending deleteLater now; without it, objects the code under test has scheduled
    // for deletion would still be alive when the QPointer checks run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}  // namespace

TEST(PhoneWindow, RootScreensSwitchThroughTheServiceHub) {
    PhoneWindow window;
    window.show();
    EXPECT_EQ(window.size(), QSize(320, 568));
    LogicManager& hub = LogicManager::sharedInstance();

    QPointer<ViewController> splash = new ViewController;
    // A plain root is laid out over the whole window rect, as the next two checks expect.
    hub.setRootViewContrller(splash);
    EXPECT_EQ(window.rootWidget(), splash.data());
    EXPECT_EQ(splash->geometry(), window.rect());

    auto* timeline = new ViewController;
    // A shared screen is not deleted along with the stack that holds it, which is what the later
    // parent checks rely on.
    timeline->setShared(true);
    hub.setRootViewContrllerWithNavigationBar(timeline);
    // The replaced splash root is only scheduled for deletion, so the flush has to come before
    // splash.isNull() is checked.
    flushDeletes();
    EXPECT_TRUE(splash.isNull()) << "the old root goes";
    auto* navigation = qobject_cast<NavigationController*>(window.rootWidget());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->topViewController(), timeline);

    // A null screen is ignored and the existing navigation root stays in place.
    hub.setRootViewContrllerWithNavigationBar(nullptr);
    EXPECT_EQ(window.rootWidget(), navigation) << "no screen: nothing changes";

    // Rooting the same shared screen again builds a new NavigationController that takes it over as
    // its top screen.
    hub.setRootViewContrllerWithNavigationBar(timeline);  // the shared screen in a new stack
    flushDeletes();
    auto* again = qobject_cast<NavigationController*>(window.rootWidget());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->topViewController(), timeline);
    EXPECT_EQ(timeline->parent(), again) << "the old stack did not take it along";

    // Replacing the stack with a plain root deletes the stack but only unparents the shared
    // screen, so the test still owns it and deletes it at the end.
    hub.setRootViewContrller(new ViewController);
    flushDeletes();
    EXPECT_EQ(timeline->parent(), nullptr) << "a shared screen outlives its stack";
    delete timeline;
}

TEST(BarButtons, SizesFollowTheTitleOrTheImage) {
    QFont measure = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    measure.setPixelSize(14);
    struct Case {
        QString title;
        QSize expected;
    };
    // The expected width for a long title is its advance in a 14-pixel system font plus 10, never
    // below the 42-pixel minimum.
    const int longWidth =
        QFontMetrics(measure).horizontalAdvance(QStringLiteral("修改密码并保存")) + 10;
    // A one-character title gets the 42 by 30 minimum, a long title grows past it, and an empty
    // title with an image name that does not exist gets 58 by 30.
    for (const Case& c :
         {Case{QStringLiteral("发"), QSize(42, 30)},
          Case{QStringLiteral("修改密码并保存"), QSize(std::max(42, longWidth), 30)},
          Case{QString(), QSize(58, 30)}}) {
        // The test owns each created button through unique_ptr, and the margins passed here are
        // not part of what is checked.
        std::unique_ptr<BarButtonItem> button(BarButtonItem::create(
            QStringLiteral("no_such_image"), QString(), c.title, QMargins(-10, 0, 10, 0), {}));
        EXPECT_EQ(button->size(), c.expected) << c.title.toStdString();
    }
    ViewController screen;
    int taps = 0;
    // The lambda counts taps, and the mouse click later must run it exactly once.
    BarButtonItem* left = screen.navigationItem().setLeftBarButtonItem(
        {}, {}, QStringLiteral("取消"), {}, [&] { ++taps; });
    // The left item's insets put 20 pixels on its left side; the right item's put -20 on its right
    // side.
    EXPECT_EQ(left->contentInsets(), QMargins(20, 0, 0, 0));
    BarButtonItem* right =
        screen.navigationItem().setRightBarButtonItem({}, {}, QStringLiteral("发送"), {}, {});
    EXPECT_EQ(right->contentInsets(), QMargins(0, 0, -20, 0));
    // Titles the insets push past an edge are drawn whole, as far over as the button allows.
    for (BarButtonItem* item : {left, right}) {
        // Each title must fit inside the button and be at least as wide as its full text advance,
        // so nothing is clipped.
        EXPECT_TRUE(item->rect().contains(item->titleRect())) << item->text().toStdString();
        EXPECT_GE(item->titleRect().width(),
                  QFontMetrics(item->font()).horizontalAdvance(item->text()));
    }
    // The right item's title sits flush with the button's right edge.
    EXPECT_EQ(right->titleRect().right(), right->rect().right());
    QTest::mouseClick(left, Qt::LeftButton);
    EXPECT_EQ(taps, 1);
    screen.navigationItem().setTitleString(QStringLiteral("加入星笺"));
    // setTitleString installs a QLabel as the title view; the cast fails if any other widget type
    // is used.
    auto* title = qobject_cast<QLabel*>(screen.navigationItem().titleView.data());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("加入星笺"));
    EXPECT_EQ(title->font().pixelSize(), 20);
    EXPECT_TRUE(title->font().bold());
    // Flushes the deferred deletions left by the bar items before the stack-allocated screen goes
    // away.
    flushDeletes();
}

TEST(CustomButton, RunsItsCallbackAndUsesThePinkTitle) {
    std::unique_ptr<CustomButton> button(
        CustomButton::buttonWithRect(QRect(10, 20, 100, 44), QStringLiteral("谁会看这个秘密?"),
                                     QStringLiteral("btn_a_n"), QStringLiteral("btn_a_h")));
    EXPECT_EQ(button->geometry(), QRect(10, 20, 100, 44));
    // The title colour is set through the ButtonText palette role.
    EXPECT_EQ(button->palette().color(QPalette::ButtonText), colorWithHex(0xD0246C));
    int runs = 0;
    button->addButtionAction([&] { ++runs; });
    QTest::mouseClick(button.get(), Qt::LeftButton);
    // executButtonAction runs the same stored callback as a click does, which brings the count to
    // 2.
    button->executButtonAction();
    EXPECT_EQ(runs, 2);
    // extraData holds a value read back with toInt, so arbitrary data can travel with the button.
    button->extraData = 42;
    EXPECT_EQ(button->extraData.toInt(), 42);
}

TEST(ImageButton, DrawsPicturesMadeInCodeAndThePressedOneWhileDown) {
    QPixmap red(44, 44), blue(44, 44);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    ImageButton button(red, blue);
    button.resize(44, 44);
    // The centre pixel of a grab shows the normal picture while the button is up, and the pressed
    // picture once setDown(true) is called.
    EXPECT_EQ(button.grab().toImage().pixelColor(22, 22), QColor(Qt::red));
    button.setDown(true);
    EXPECT_EQ(button.grab().toImage().pixelColor(22, 22), QColor(Qt::blue));
}

TEST(Fonts, FallBackToTheSystemFontsOfTheSameSize) {
    const QFont bold = getFontWith(true, 17);
    const QFont regular = getFontWith(false, 13);
    EXPECT_EQ(bold.pixelSize(), 17);
    // Either the bold flag or the listed family name satisfies the bold check.
    EXPECT_TRUE(bold.bold() || bold.family() == QStringLiteral("FZLTZHK--GBK1-0"));
    EXPECT_EQ(regular.pixelSize(), 13);
    EXPECT_FALSE(regular.bold());
}

TEST(HintAnimation, SwingsBetweenXAndXPlusTenEveryHalfSecond) {
    MainQueue::shared().useManualClock();
    QWidget parent;
    auto* arrow = new QWidget(&parent);
    arrow->setGeometry(26, 100, 20, 20);
    // The swing is anchored at x = 26 and moves the widget 10 pixels right and back.
    AnimationLeftAndRight(arrow, 26);
    MainQueue::shared().advance(0.5);   // the first tick starts the move right
    MainQueue::shared().advance(0.52);  // the move is done; the next tick starts it back
    // After 1.02 simulated seconds the move to the right has finished, so x is 26 + 10 = 36.
    EXPECT_EQ(arrow->x(), 36);
    MainQueue::shared().advance(0.5);
    EXPECT_EQ(arrow->x(), 26);
    EXPECT_EQ(arrow->y(), 100);
    // Deleting the widget must also remove its repeating timer, so advancing the clock further
    // leaves nothing queued.
    delete arrow;
    MainQueue::shared().advance(2.0);  // its timer died with it
    EXPECT_EQ(MainQueue::shared().pendingCount(), 0u);
}

// The overlays' spring (bounciness 13, speed 20) overshoots and settles; without bounciness
// it comes in without passing its target.
TEST(SpringAnimation, BouncesIntoPlaceOnTheClock) {
    MainQueue::shared().useManualClock();
    struct Case {
        double bounciness;
        bool overshoots;
    };
    for (const Case c : {Case{13, true}, Case{0, false}}) {
        // Starts at the spring's start value, so any overshoot below 0 shows up as a negative
        // minimum.
        double lowest = 300;
        int completions = 0;
        // Runs from 300 to 0 with speed 20; the lambda sees every value the spring produces.
        SpringAnimation spring(300, 0, c.bounciness, 20,
                               [&](double value) { lowest = std::min(lowest, value); });
        spring.completionBlock = [&] { ++completions; };
        spring.start();
        MainQueue::shared().advance(0.1);
        // After 0.1 seconds the value has already left 300.
        EXPECT_LT(spring.value(), 300);
        // Five more seconds is enough for both springs to settle, reach exactly 0, stop and call
        // the completion once.
        MainQueue::shared().advance(5.0);
        EXPECT_FALSE(spring.isRunning()) << c.bounciness;
        EXPECT_EQ(spring.value(), 0);
        EXPECT_EQ(completions, 1);
        if (c.overshoots) {
            EXPECT_LT(lowest, -5) << "a visible bounce past the target";
        } else {
            EXPECT_GT(lowest, -1) << "no bounce";
        }
    }
    double tension = 0, friction = 0;
    // Only the signs and scale of the derived tension and friction are checked: tension above 100,
    // friction above 0.
    SpringAnimation::tensionAndFriction(13, 20, &tension, &friction);
    EXPECT_GT(tension, 100);
    EXPECT_GT(friction, 0);
}

TEST(TextMeasuring, WrapsToTheWidthAndGrowsWithTheText) {
    const QFont font = getFontWith(false, 14);
    // An empty string measures 0 by 0 whatever limits are given.
    EXPECT_EQ(LogicManager::calculateCGSizeWith(QString(), 100, 100, font), QSizeF(0, 0));
    // The third argument bounds the width, as the check that the wide text stays within 280 shows.
    const QSizeF one = LogicManager::calculateCGSizeWith(QStringLiteral("抱抱"), 1000, 280, font);
    const QSizeF many =
        LogicManager::calculateCGSizeWith(QString(60, QChar(0x62B1)), 1000, 280, font);
    EXPECT_GT(one.height(), 0);
    EXPECT_LE(many.width(), 280);
    // Sixty copies of one character must wrap to at least three lines' height, less one pixel of
    // rounding slack.
    EXPECT_GE(many.height(), 3 * one.height() - 1) << "sixty characters wrap onto several lines";
}

// Every background keeps white body text readable: 4.5:1 against its brightest neighbourhood
// (a fortieth of the side) wherever text may stand, measured on the drawn pixels. Each differs
// from the others; the same index always gives the same picture.
TEST(GeneratedArt, BackgroundsAreDistinctStableAndDarkEnoughForWhiteText) {
    std::vector<QImage> backgrounds;
    for (int i = 0; i < GeneratedArt::kBackgroundCount; ++i) {
        // Each background is drawn at a 160-pixel side.
        const QImage image = GeneratedArt::background(i, 160);
        // Finds the brightest luminance over the text region, averaged over neighbourhoods of the
        // given cell size.
        const double brightest = TextContrast::brightestLuminance(
            image, GeneratedArt::textRegion(160), GeneratedArt::cellSize(160));
        // Luminance 1 stands for white text, so its contrast with the brightest neighbourhood must
        // reach the body-text ratio.
        EXPECT_GE(TextContrast::ratio(1, brightest), TextContrast::kBodyText) << "background " << i;
        // Drawing the same index again gives an identical image.
        EXPECT_EQ(image, GeneratedArt::background(i, 160));
        // Every new image is compared against all earlier ones, so each pair is checked once.
        for (const QImage& other : backgrounds)
            EXPECT_NE(image, other) << "background " << i;
        backgrounds.push_back(image);
    }
    std::vector<QImage> avatars;
    for (int i = 0; i < GeneratedArt::kAvatarCount; ++i) {
        const QImage image = GeneratedArt::avatar(i);
        for (const QImage& other : avatars)
            EXPECT_NE(image, other) << "avatar " << i;
        avatars.push_back(image);
    }
    // Background and avatar pictures are also reachable by name through imageNamed, with a 320 by
    // 320 logical size.
    EXPECT_FALSE(imageNamed(QStringLiteral("img_secretCell_background_11")).isNull());
    EXPECT_EQ(imageNamed(QStringLiteral("img_secretCell_background_11")).deviceIndependentSize(),
              QSizeF(320, 320));
    EXPECT_FALSE(imageNamed(QStringLiteral("20")).isNull());
    // Indexes beyond the valid range and negative indexes give a null image rather than a
    // fallback.
    for (const char* unknown :
         {"img_secretCell_background_12", "21", "img_secretCell_background_-1"})
        EXPECT_TRUE(GeneratedArt::forName(QString::fromLatin1(unknown)).isNull()) << unknown;
}

TEST(IconArt, EveryNamedPictureIsDrawnAtTwiceItsSizeAndPressedDiffers) {
    for (const QString& name : IconArt::names()) {
        const QImage image = IconArt::forName(name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        bool painted = false;
        // A picture counts as drawn as soon as any pixel has non-zero alpha.
        for (int y = 0; y < image.height() && !painted; ++y)
            for (int x = 0; x < image.width() && !painted; ++x)
                painted = qAlpha(image.pixel(x, y)) > 0;
        EXPECT_TRUE(painted) << name.toStdString();
        // The pressed name replaces the last two characters with "_h", so "btn_ok_n" becomes
        // "btn_ok_h"; it is compared only when the name really ends in "_n" and that pressed
        // picture exists.
        const QString pressed = name.chopped(2) + QStringLiteral("_h");
        if (name.endsWith(QStringLiteral("_n")) && IconArt::names().contains(pressed)) {
            EXPECT_NE(image, IconArt::forName(pressed)) << name.toStdString();
        }
    }
    // Logical sizes are checked independently of the device pixel ratio the pictures are drawn at.
    EXPECT_EQ(imageNamed(QStringLiteral("btn_ok_n")).deviceIndependentSize(), QSizeF(250, 48));
    EXPECT_EQ(imageNamed(QStringLiteral("btn_comment_lock")).deviceIndependentSize(),
              QSizeF(16, 18));
    EXPECT_EQ(imageNamed(QStringLiteral("btn_navBack_n")).deviceIndependentSize(), QSizeF(44, 44));
    EXPECT_TRUE(imageNamed(QStringLiteral("no_such_picture")).isNull());
}

TEST(SplashArt, EveryPictureTheScreensNameExists) {
    QStringList names{"58x58",     "img_phone1", "img_phone2",       "img_navBar",
                      "img_swipe", "img_tipsBG", "img_tipsStand_up", "img_arrow"};
    // Adds splash1 to splash4 and splash-1 to splash-4.
    for (int i = 1; i <= 4; ++i)
        names << QStringLiteral("splash%1").arg(i) << QStringLiteral("splash-%1").arg(i);
    // Each base name adds both its normal "_n" and pressed "_h" picture.
    for (const char* pair :
         {"btn_close", "btn_logoutNo", "btn_logoutYes", "btn_navBack", "btn_navCollection",
          "btn_navSet", "btn_navWriteSecret", "btn_ok", "btn_photo"})
        names << QLatin1String(pair) + QStringLiteral("_n")
              << QLatin1String(pair) + QStringLiteral("_h");
    names << "btn_cellShare_n"
          << "btn_change_n"
          << "btn_comment_like"
          << "btn_comment_lock"
          << "btn_support_no"
          << "btn_support_yes";
    for (const QString& name : names)
        EXPECT_FALSE(imageNamed(name).isNull()) << name.toStdString();
    // The plain splash pictures are 320 by 568 and the dashed ones 320 by 480.
    EXPECT_EQ(imageNamed(QStringLiteral("splash1")).deviceIndependentSize(), QSizeF(320, 568));
    EXPECT_EQ(imageNamed(QStringLiteral("splash-1")).deviceIndependentSize(), QSizeF(320, 480));
    EXPECT_EQ(imageNamed(QStringLiteral("58x58")).deviceIndependentSize(), QSizeF(58, 58));
    EXPECT_NE(imageNamed(QStringLiteral("splash2")).toImage(),
              imageNamed(QStringLiteral("splash3")).toImage());
    // Numbering stops at 4, so splash5 is null.
    EXPECT_TRUE(imageNamed(QStringLiteral("splash5")).isNull());
}

TEST(Common, RelativeAgeBoundaries) {
    // Pins the clock at a fixed epoch second so every age below is measured from a known now.
    MainQueue::shared().useManualClock(1'800'000'000);
    const double now = MainQueue::shared().currentTime();
    struct Case {
        double age;
        const char* text;
    };
    // Ages below 5 seconds, negative ones included, share one text; 6.5 gives 6 seconds and 59.5
    // gives 60; 61 switches to minutes and 3599 gives 59 minutes; 3600 gives 2 hours and 86399
    // gives 24 hours; 86400 through 172799 give 1 day.
    const Case cases[] = {
        {-10, "刚刚"},      {0, "刚刚"},       {4.9, "刚刚"},       {5, "5秒前"},
        {6.5, "6秒前"},     {59.5, "60秒前"},  {60, "60秒前"},      {61, "1分钟前"},
        {3599, "59分钟前"}, {3600, "2小时前"}, {86399, "24小时前"}, {86400, "1天前"},
        {172799, "1天前"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Common::timeIntervalStringFromTime(now - c.age), QString::fromUtf8(c.text))
            << c.age;
    // From 172800 seconds back, the text is the local date formatted as month and day.
    const double old = now - 172800;
    EXPECT_EQ(
        Common::timeIntervalStringFromTime(old),
        QDateTime::fromSecsSinceEpoch(static_cast<qint64>(old)).toString(QStringLiteral("MM-dd")));
}

TEST(ColorWithHex, ChannelsFromTheLow24Bits) {
    const QColor pink = colorWithHex(0xD0246C);
    EXPECT_EQ(pink.red(), 208);
    EXPECT_EQ(pink.green(), 36);
    EXPECT_EQ(pink.blue(), 108);
    EXPECT_EQ(pink.alpha(), 255);
    // Only the low 24 bits are read and alpha is always 255, so a high byte of 0xFF changes
    // nothing.
    EXPECT_EQ(colorWithHex(0xFF666666), colorWithHex(0x666666));
}
