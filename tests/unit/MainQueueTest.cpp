/*
 * Tests MainQueue, the shared scheduler, mostly under its manual clock. Timers made with after and
 * every fire only when advance moves time up to them, in time order, and they can be cancelled or
 * tied to a QObject whose deletion drops them. The wall-clock reading and Qt property animations
 * follow the same manual time. Work run on background threads hands a callback back to the main
 * thread, which runs it when waitForHandoffs is called under the manual clock, or through the
 * event loop under the real clock.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPropertyAnimation>
#include <QThread>
#include <atomic>
#include <thread>

#include "core/MainQueue.h"

namespace {

class MainQueueTest : public testing::Test {
  protected:
    // The queue is shared by every test, so each one starts from the manual clock.
    void SetUp() override { queue.useManualClock(); }
    MainQueue& queue = MainQueue::shared();
};

// A QObject with a single animatable double property, so that QPropertyAnimation has a target
// whose value the test can read.
class Dial : public QObject {
    Q_OBJECT
    Q_PROPERTY(double value MEMBER value)
  public:
    double value = 0;
};

}  // namespace

TEST_F(MainQueueTest, AfterRunsOnceWhenItsTimeComesInTimeOrder) {
    std::vector<int> order;
    // Advancing by 0.999 reaches no timer. The next 0.001 lands exactly on 1.0, which fires both
    // one-second callbacks. A long advance then fires the two-second one last.
    queue.after(2.0, [&] { order.push_back(2); });
    queue.after(1.0, [&] { order.push_back(1); });
    queue.after(1.0, [&] { order.push_back(11); });  // same time: scheduling order
    queue.advance(0.999);
    EXPECT_TRUE(order.empty());
    queue.advance(0.001);
    EXPECT_EQ(order, (std::vector<int>{1, 11}));
    queue.advance(10);
    EXPECT_EQ(order, (std::vector<int>{1, 11, 2}));
    // A count of 0 shows that one-shot timers are removed once they have run.
    EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(MainQueueTest, EveryRepeatsUntilCancelledAndWorkScheduledDuringAdvanceRuns) {
    int ticks = 0;
    double chainedAt = -1;
    // Over 20 seconds a 4-second repeat fires at 4, 8, 12, 16 and 20, so a tick due exactly at the
    // end of the advance still runs.
    const auto id = queue.every(4.0, [&] { ++ticks; });
    // The callback at 1.0 schedules another callback 2 seconds later. It runs inside the same
    // advance at time 3.0, so work added during advance runs if it falls due before the end.
    queue.after(1.0, [&] { queue.after(2.0, [&] { chainedAt = queue.now(); }); });
    queue.advance(20.0);
    EXPECT_EQ(ticks, 5);
    EXPECT_DOUBLE_EQ(chainedAt, 3.0);
    // After cancel the id is no longer scheduled, and a further 20 seconds adds no ticks.
    queue.cancel(id);
    queue.advance(20.0);
    EXPECT_EQ(ticks, 5);
    EXPECT_FALSE(queue.isScheduled(id));
}

TEST_F(MainQueueTest, CancelFromInsideACallbackAndContextLifetime) {
    int ticks = 0;
    MainQueue::TimerId id = 0;
    // id is captured by reference and assigned once every returns. The callback reads it only on
    // its second run, so by then it holds the real id. Cancelling from inside the callback stops
    // the repeat at two ticks, although advance(5.0) spans five periods.
    id = queue.every(1.0, [&] {
        if (++ticks == 2) queue.cancel(id);
    });
    queue.advance(5.0);
    EXPECT_EQ(ticks, 2);

    int ran = 0;
    auto* owner = new QObject;
    // Both timers take owner as their context. Deleting the owner before they are due means
    // neither callback runs.
    queue.after(
        1.0, [&] { ++ran; }, owner);
    queue.every(
        1.0, [&] { ++ran; }, owner);
    delete owner;
    queue.advance(5.0);
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(queue.pendingCount(), 0u) << "a dead owner's repeating timer is dropped";
}

TEST_F(MainQueueTest, WallClockFollowsTheManualClock) {
    // A start value sets the wall clock in whole seconds. Advancing 90.5 seconds raises
    // currentTimeSeconds by 90, dropping the fraction, while now() reports the full 90.5 since the
    // clock was set.
    queue.useManualClock(1'700'000'000);
    EXPECT_EQ(queue.currentTimeSeconds(), 1'700'000'000);
    queue.advance(90.5);
    EXPECT_EQ(queue.currentTimeSeconds(), 1'700'000'090);
    EXPECT_DOUBLE_EQ(queue.now(), 90.5);
}

TEST_F(MainQueueTest, QtAnimationsRunOnTheSameClock) {
    Dial dial;
    QPropertyAnimation animation(&dial, "value");
    // A 300 ms animation from 0 to 100. After 150 ms it must be running and somewhere between 30
    // and 70. After another 200 ms, which is past 300 ms, it must have stopped at 100. This shows
    // Qt's animation timing is driven by queue.advance.
    animation.setDuration(300);
    animation.setStartValue(0.0);
    animation.setEndValue(100.0);
    animation.start();
    queue.advance(0.15);
    EXPECT_GT(dial.value, 30.0);
    EXPECT_LT(dial.value, 70.0);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Running);
    queue.advance(0.2);
    EXPECT_EQ(animation.state(), QAbstractAnimation::Stopped);
    EXPECT_DOUBLE_EQ(dial.value, 100.0);
}

#include "MainQueueTest.moc"

TEST_F(MainQueueTest, BackgroundResultsComeBackOnTheMainThreadWhenTheTestLetsThem) {
    const Qt::HANDLE mainThread = QThread::currentThreadId();
    std::atomic<int> workedOn{0};
    std::vector<int> landed;
    Qt::HANDLE workerThread = nullptr, landedOn = nullptr;
    // Eight tasks run off the main thread, and each returns a callback for the main thread. The
    // index i is copied into both the task and its callback; everything else is captured by
    // reference, so it must outlive waitForHandoffs.
    for (int i = 0; i < 8; ++i) {
        queue.runInBackground([&, i]() -> std::function<void()> {
            workerThread = QThread::currentThreadId();
            ++workedOn;
            return [&, i] {
                landedOn = QThread::currentThreadId();
                landed.push_back(i);
            };
        });
    }
    // Time passing does not deliver them: under the manual clock they wait for the test.
    queue.advance(1);
    // Neither advancing time nor processing Qt events delivers the callbacks under the manual
    // clock.
    QCoreApplication::processEvents();
    EXPECT_TRUE(landed.empty());
    // After this call all eight tasks have run, none is pending, and every callback has run on the
    // calling thread.
    queue.waitForHandoffs();
    EXPECT_EQ(workedOn, 8);
    EXPECT_EQ(queue.backgroundWorkPending(), 0);
    ASSERT_EQ(landed.size(), 8u);
    EXPECT_NE(workerThread, mainThread);
    EXPECT_EQ(landedOn, mainThread);
}

TEST_F(MainQueueTest, AHandOffIsDroppedWhenItsContextIsGoneAndAnyThreadMayHandOff) {
    auto context = std::make_unique<QObject>();
    bool ran = false, keptRan = false;
    // handOff is called from a plain std::thread here. The first callback is tied to context; the
    // second has no context.
    std::thread worker([&] {
        queue.handOff([&] { ran = true; }, context.get());
        queue.handOff([&] { keptRan = true; });
    });
    worker.join();
    // The context is destroyed before the handoffs run, so its callback is discarded while the one
    // without a context still runs.
    context.reset();
    queue.waitForHandoffs();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(keptRan);
}

TEST_F(MainQueueTest, UnderTheRealClockHandOffsLandThroughTheEventLoop) {
    // With the real clock, callbacks arrive through the Qt event loop. The loop below pumps events
    // in 10 ms slices for up to 10 seconds, or until the callback has run.
    queue.useRealClock();
    bool landed = false;
    queue.runInBackground([&]() -> std::function<void()> { return [&] { landed = true; }; });
    QElapsedTimer bound;
    bound.start();
    while (!landed && bound.elapsed() < 10'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(landed);
    // Restores the manual clock, because later tests share this queue.
    queue.useManualClock();
}
