/*
 * Drives the swipe, pan, pinch and tap recognisers with synthetic mouse, wheel and touch input on
 * a fixed view with a child covering its top half. The fixture's `drag` spreads a gesture's
 * duration evenly over its moves on the manual clock, so the speed a recogniser measures is set
 * exactly. Each recogniser reports through its `action` callback, and the tests record what
 * `state` and the measured values are at each call.
 */
#include <gtest/gtest.h>
#include <QPointingDevice>
#include <QTest>
#include <QWheelEvent>

#include "core/MainQueue.h"
#include "toolkit/controls/PanGestureRecognizer.h"
#include "toolkit/controls/PinchGestureRecognizer.h"
#include "toolkit/controls/SwipeGestureRecognizer.h"
#include "toolkit/controls/TapGestureRecognizer.h"

namespace {

using State = GestureRecognizer::State;

class GestureRecognizerTest : public testing::Test {
  protected:
    void SetUp() override {
        // Gesture timing comes only from `advance`, never from the real clock.
        MainQueue::shared().useManualClock();
        view.resize(320, 480);
        inner = new QWidget(&view);
        inner->setGeometry(0, 0, 320, 240);
        view.show();
    }
    // Each step advances `seconds / steps` and then moves to an evenly spaced point. Example:
    // (100,100) to (160,140) in 4 steps visits (115,110), (130,120), (145,130) and (160,140), 25
    // ms apart.
    void drag(QWidget* on, QPoint from, QPoint to, int steps = 4, double seconds = 0.1) {
        QTest::mousePress(on, Qt::LeftButton, {}, from);
        for (int step = 1; step <= steps; ++step) {
            MainQueue::shared().advance(seconds / steps);
            QTest::mouseMove(on, from + (to - from) * step / steps);
        }
        QTest::mouseRelease(on, Qt::LeftButton, {}, to);
    }
    void wheel(QWidget* on, QPoint at, int notches) {
        // A y angle delta of 120 per notch; positive values are the wheel turning up.
        QWheelEvent event(at, on->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(on, &event);
    }
    QWidget view;
    QWidget* inner = nullptr;
};

}  // namespace

TEST_F(GestureRecognizerTest, SwipesByDirectionDistanceAndSpeed) {
    SwipeGestureRecognizer swipe(&view,
                                 SwipeGestureRecognizer::Left | SwipeGestureRecognizer::Right);
    std::vector<SwipeGestureRecognizer::Direction> seen;
    // The direction is read inside the callback, while the recogniser still holds it.
    swipe.action = [&](GestureRecognizer&) { seen.push_back(swipe.swipedDirection()); };
    struct Case {
        const char* name;
        QPoint from, to;
        double seconds;
        bool recognised;
    };
    // The rejected drags differ from "right" in only one respect each: 40 points long, 0.6 s long,
    // or 280 points down against 60 across.
    for (const Case& c : {Case{"right", {20, 100}, {200, 110}, 0.2, true},
                          Case{"left, starting on a child", {250, 100}, {60, 90}, 0.2, true},
                          Case{"too short", {20, 100}, {60, 100}, 0.1, false},
                          Case{"too slow", {20, 100}, {200, 100}, 0.6, false},
                          Case{"mostly down", {100, 20}, {160, 300}, 0.2, false}}) {
        seen.clear();
        drag(&view, c.from, c.to, 4, c.seconds);
        EXPECT_EQ(seen.size(), c.recognised ? 1u : 0u) << c.name;
    }
    // A drag starting on the child, which has no recogniser of its own, still reaches the view's
    // swipe.
    drag(inner, {20, 100}, {200, 100});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], SwipeGestureRecognizer::Right);
}

TEST_F(GestureRecognizerTest, ARecogniserMadeLaterOnAnInnerViewHasTheSwipeToItself) {
    SwipeGestureRecognizer outer(&view, SwipeGestureRecognizer::Right);
    // Created after `outer` and on the child; that is the condition under which the inner one
    // takes the swipe.
    SwipeGestureRecognizer innerSwipe(inner, SwipeGestureRecognizer::Right);
    int outerCount = 0, innerCount = 0;
    outer.action = [&](GestureRecognizer&) { ++outerCount; };
    innerSwipe.action = [&](GestureRecognizer&) { ++innerCount; };
    drag(inner, {20, 100}, {220, 100});
    EXPECT_EQ(innerCount, 1);
    EXPECT_EQ(outerCount, 0);
    // y 400 is below the child, which ends at 240.
    drag(&view, {20, 400}, {220, 400});  // outside the inner view
    EXPECT_EQ(outerCount, 1);
    EXPECT_EQ(innerCount, 1);
}

TEST_F(GestureRecognizerTest, APanBeginsPastItsSlopAndAddsUpTheTravel) {
    PanGestureRecognizer pan(&view);
    std::vector<State> states;
    QPointF total;
    pan.action = [&](GestureRecognizer& g) {
        states.push_back(g.state());
        total += pan.translation();
        // Clearing the translation after each call makes each call report only the travel since
        // the previous one.
        pan.setTranslation({});
    };
    drag(&view, {100, 100}, {100, 106}, 2);
    // A 6-point drag stays within the slop, so no callbacks are made.
    EXPECT_TRUE(states.empty());  // within the slop: no pan
    drag(&view, {100, 100}, {160, 140}, 4);
    // The first move, at (15,10) from the press, begins the pan. The three later moves change it,
    // and the release ends it.
    EXPECT_EQ(states, (std::vector<State>{State::Began, State::Changed, State::Changed,
                                          State::Changed, State::Ended}));
    // The sum is the whole 60×40 from the press point, so the travel inside the slop is reported
    // too.
    EXPECT_EQ(total, QPointF(60, 40));
    // After ending, the recogniser is back to `Possible`, ready for the next gesture.
    EXPECT_EQ(pan.state(), State::Possible);
}

TEST_F(GestureRecognizerTest, TheWheelPinchesAndEndsWhenItRests) {
    PinchGestureRecognizer pinch(&view);
    std::vector<State> states;
    double scale = 1;
    pinch.action = [&](GestureRecognizer& g) {
        states.push_back(g.state());
        scale *= pinch.scale();
        // Resetting to 1 makes each call's scale a factor relative to the previous call.
        pinch.setScale(1);
    };
    wheel(&view, {50, 60}, 1);
    wheel(&view, {50, 60}, 1);
    EXPECT_EQ(pinch.locationInView(), QPointF(50, 60));
    // The pinch ends only once the wheel has been idle for `kWheelEndSeconds`.
    MainQueue::shared().advance(PinchGestureRecognizer::kWheelEndSeconds - 0.01);
    EXPECT_EQ(states.back(), State::Changed);
    MainQueue::shared().advance(0.02);
    EXPECT_EQ(states,
              (std::vector<State>{State::Began, State::Changed, State::Changed, State::Ended}));
    // Two notches multiply to 1.44, which is 1.2 squared.
    EXPECT_NEAR(scale, 1.44, 1e-9);
}

TEST_F(GestureRecognizerTest, TwoFingersPinchAndTheirCentreIsTheLocation) {
    QPointingDevice* screen = QTest::createTouchDevice();
    PinchGestureRecognizer pinch(&view);
    double scale = 1;
    int ended = 0;
    pinch.action = [&](GestureRecognizer& g) {
        scale *= pinch.scale();
        pinch.setScale(1);
        if (g.state() == State::Ended) ++ended;
    };
    // The fingers start 100 points apart, centred on (150,200); each move keeps that centre.
    QTest::touchEvent(&view, screen).press(0, {100, 200}).press(1, {200, 200});
    QTest::touchEvent(&view, screen).move(0, {50, 200}).move(1, {250, 200});
    EXPECT_EQ(pinch.locationInView(), QPointF(150, 200));
    QTest::touchEvent(&view, screen).move(0, {0, 200}).move(1, {300, 200});
    QTest::touchEvent(&view, screen).release(0, {0, 200}).release(1, {300, 200});
    // The spread goes 100 → 200 → 300, so the factors 2 and 1.5 multiply to 3.
    EXPECT_NEAR(scale, 3.0, 1e-9);
    EXPECT_EQ(ended, 1);
}

TEST_F(GestureRecognizerTest, ADoubleTapNeedsTwoQuickTapsInOnePlace) {
    // Two taps are needed to recognise.
    TapGestureRecognizer tap(&view, 2);
    int taps = 0;
    tap.action = [&](GestureRecognizer&) { ++taps; };
    QTest::mouseClick(&view, Qt::LeftButton, {}, {100, 100});
    MainQueue::shared().advance(0.2);
    // 0.2 s later and a few points away still counts as the second tap.
    QTest::mouseClick(&view, Qt::LeftButton, {}, {104, 102});
    EXPECT_EQ(taps, 1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, {100, 100});
    MainQueue::shared().advance(0.5);  // too slow
    // This click is 0.5 s after the one before, too slow to pair with it. The next click comes
    // another 1 s later, so it cannot pair with this one either.
    QTest::mouseClick(&view, Qt::LeftButton, {}, {100, 100});
    EXPECT_EQ(taps, 1);
    MainQueue::shared().advance(1);
    QTest::mouseClick(&view, Qt::LeftButton, {}, {100, 100});
    QTest::mouseClick(&view, Qt::LeftButton, {}, {200, 300});  // elsewhere
    EXPECT_EQ(taps, 1);
}
