/*
 * Runs timed callbacks on the main thread, against either the real clock or a manual clock that a
 * test moves forward. Scheduled entries are held in a map keyed by due time and id, with a second
 * map from id to key used for cancelling. One single-shot Qt timer is re-armed for the earliest
 * entry after every change. Background work runs on Qt's global thread pool, and the callbacks it
 * returns come back through a mutex-guarded hand-off list that the main thread drains. On the
 * manual clock, advance() moves time step by step and drives animation frames, and hand-offs wait
 * for waitForHandoffs.
 */
#include "core/MainQueue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QThreadPool>
#include <QTimer>
#include <cmath>

#include "core/ClockAnimationDriver.h"

namespace {
// One frame at 60 per second (1e6 / 60 rounded), the largest step advance takes while an animation
// runs.
constexpr qint64 kFrameMicros = 16'667;

// Rounds to the nearest microsecond and clamps negatives to 0. For example, 0.0000015 s gives 2
// and -1 s gives 0.
qint64 toMicros(double seconds) {
    return std::max<qint64>(0, std::llround(seconds * 1e6));
}
}  // namespace

MainQueue& MainQueue::shared() {
    static auto* instance = new MainQueue;  // lives for the whole process
    return *instance;
}

MainQueue::MainQueue() : realTimer_(new QTimer(this)) {
    realClock_.start();
    realTimer_->setSingleShot(true);
    realTimer_->setTimerType(Qt::PreciseTimer);
    // On each timeout, it runs everything now due and then arms the timer again for the next
    // entry.
    connect(realTimer_, &QTimer::timeout, this, [this] {
        runDue(nowMicros());
        armRealTimer();
    });
}

MainQueue::~MainQueue() = default;

qint64 MainQueue::nowMicros() const {
    // On the real clock, this is microseconds since construction. On the manual clock, it is the
    // manual count, which starts at 0.
    return manual_ ? manualNow_ : realClock_.nsecsElapsed() / 1000;
}

double MainQueue::currentTime() const {
    // Wall time in seconds. For example, a manual epoch of 1000 with a manual count of 2,500,000
    // µs gives 1002.5.
    if (manual_) return static_cast<double>(manualEpoch_) + static_cast<double>(manualNow_) / 1e6;
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1e3;
}

MainQueue::TimerId MainQueue::after(double seconds, std::function<void()> fn,
                                    const QObject* context) {
    // An interval of 0 marks a one-shot entry; runDue drops such an entry after it runs.
    return schedule(seconds, 0, std::move(fn), context);
}

MainQueue::TimerId MainQueue::every(double seconds, std::function<void()> fn,
                                    const QObject* context) {
    // A zero interval would spin; a repeating timer fires at most once per microsecond.
    return schedule(seconds, std::max<qint64>(1, toMicros(seconds)), std::move(fn), context);
}

MainQueue::TimerId MainQueue::schedule(double seconds, qint64 interval, std::function<void()> fn,
                                       const QObject* context) {
    const TimerId id = nextId_++;
    const Key key{nowMicros() + toMicros(seconds), id};
    // hasContext records that a context was given at all, so a destroyed context can be told apart
    // from no context.
    Entry entry{std::move(fn), interval, QPointer<QObject>(const_cast<QObject*>(context)),
                context != nullptr};
    entries_.emplace(key, std::move(entry));
    index_.emplace(id, key);
    armRealTimer();
    return id;
}

void MainQueue::cancel(TimerId id) {
    const auto it = index_.find(id);
    // An unknown id, or the id of a one-shot entry that has already run, is ignored.
    if (it == index_.end()) return;
    entries_.erase(it->second);
    index_.erase(it);
    armRealTimer();
}

void MainQueue::runDue(qint64 now) {
    // The earliest entry is re-read on each pass, so callbacks that schedule work already due are
    // run in the same call.
    while (!entries_.empty() && entries_.begin()->first.due <= now) {
        auto node = entries_.extract(entries_.begin());
        const Key key = node.key();
        Entry& entry = node.mapped();
        // An entry whose context has been destroyed is dropped without running.
        if (entry.hasContext && !entry.context) {
            index_.erase(key.id);
            continue;
        }
        // fn is copied before the node goes back into the map. A repeating entry is re-inserted
        // before fn runs, so fn can cancel its own timer.
        std::function<void()> fn = entry.fn;
        if (entry.interval > 0) {
            qint64 next = key.due + entry.interval;
            // For example, with interval 100, due 1000 and now 1350, next would be 1100, so it
            // becomes 1450 instead. The manual clock keeps due + interval so every tick runs in
            // turn.
            if (!manual_ && next <= now) next = now + entry.interval;  // skip missed ticks
            node.key() = Key{next, key.id};
            index_[key.id] = node.key();
            entries_.insert(std::move(node));
        } else {
            index_.erase(key.id);
        }
        fn();
    }
}

void MainQueue::armRealTimer() {
    if (manual_ || entries_.empty()) {
        realTimer_->stop();
        return;
    }
    const qint64 wait = entries_.begin()->first.due - nowMicros();
    // Rounds up to whole milliseconds so the timer never fires early: a wait of 1500 µs gives 2
    // ms, and an overdue entry gives 0.
    realTimer_->start(static_cast<int>(std::clamp<qint64>((wait + 999) / 1000, 0, INT32_MAX)));
}

void MainQueue::useManualClock(qint64 epochSeconds) {
    manual_ = true;
    manualNow_ = 0;
    manualEpoch_ = epochSeconds;
    // Switching clocks drops every scheduled entry. The animation driver is installed only once.
    entries_.clear();
    index_.clear();
    realTimer_->stop();
    if (!animationDriver_) {
        animationDriver_ = std::make_unique<ClockAnimationDriver>(*this);
        animationDriver_->install();
    }
}

void MainQueue::useRealClock() {
    if (animationDriver_) {
        animationDriver_->uninstall();
        animationDriver_.reset();
    }
    manual_ = false;
    // Entries scheduled on the manual clock are dropped here as well.
    entries_.clear();
    index_.clear();
    armRealTimer();
}

void MainQueue::advance(double seconds) {
    // Ignored on the real clock.
    if (!manual_) return;
    const qint64 target = manualNow_ + toMicros(seconds);
    while (true) {
        // Qt starts animation timers through queued calls, two levels deep; let them land
        // before time moves.
        for (int round = 0; round < 3; ++round)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        // Each pass moves to the earliest of the target, the next due entry, and one frame ahead
        // when animating. For example, advancing 0.05 s from 0 while animating, with no entries,
        // stops at 16,667, 33,334 and 50,000.
        qint64 step = target;
        if (!entries_.empty()) step = std::min(step, entries_.begin()->first.due);
        const bool animating = animationDriver_ && animationDriver_->isRunning();
        if (animating) step = std::min(step, manualNow_ + kFrameMicros);
        // max keeps time from going backward when an entry is already overdue.
        manualNow_ = std::max(manualNow_, step);
        runDue(manualNow_);
        // The animation frame is stepped after that moment's callbacks have run.
        if (animationDriver_ && animationDriver_->isRunning()) animationDriver_->advance();
        if (manualNow_ >= target) break;
    }
}

void MainQueue::handOff(std::function<void()> fn, const QObject* context) {
    bool wake = false;
    {
        std::lock_guard lock(handoffMutex_);
        // QPointer is filled on the calling thread; the context is only read on the main one.
        handoffs_.push_back(
            {std::move(fn), QPointer<QObject>(const_cast<QObject*>(context)), context != nullptr});
        // Only the first hand-off of a batch queues a call to runHandoffs; the rest join the same
        // drain.
        wake = !wakeQueued_;
        wakeQueued_ = true;
    }
    // Wakes waitForHandoffs, which checks the pending count under the same mutex.
    handoffArrived_.notify_all();
    // The manual clock leaves hand-offs to the test (waitForHandoffs), so they land at a
    // known moment.
    if (wake && !manual_)
        QMetaObject::invokeMethod(this, &MainQueue::runHandoffs, Qt::QueuedConnection);
}

void MainQueue::runInBackground(std::function<std::function<void()>()> work,
                                const QObject* context) {
    {
        std::lock_guard lock(handoffMutex_);
        ++backgroundPending_;
    }
    QPointer<QObject> guard(const_cast<QObject*>(context));
    const bool hasContext = context != nullptr;
    // work runs on a pool thread and returns the callback to run on the main thread. Counting it
    // as pending first is what lets waitForHandoffs wait for it.
    QThreadPool::globalInstance()->start([this, work = std::move(work), guard, hasContext] {
        std::function<void()> result = work();
        {
            std::lock_guard lock(handoffMutex_);
            handoffs_.push_back({std::move(result), guard, hasContext});
            // The count drops under the same lock that adds the result to the list, so a waiter
            // that sees 0 also finds that result.
            --backgroundPending_;
            const bool wake = !wakeQueued_;
            wakeQueued_ = true;
            if (wake && !manual_)
                QMetaObject::invokeMethod(this, &MainQueue::runHandoffs, Qt::QueuedConnection);
        }
        handoffArrived_.notify_all();
    });
}

int MainQueue::backgroundWorkPending() const {
    std::lock_guard lock(handoffMutex_);
    return backgroundPending_;
}

// Blocks until every background job has handed in its result, then runs all hand-offs on the
// calling thread.
void MainQueue::waitForHandoffs() {
    {
        std::unique_lock lock(handoffMutex_);
        handoffArrived_.wait(lock, [this] { return backgroundPending_ == 0; });
    }
    runHandoffs();
}

void MainQueue::runHandoffs() {
    std::deque<Handoff> due;
    {
        std::lock_guard lock(handoffMutex_);
        // Swapping the list out under the lock lets callbacks run without holding it, so they may
        // hand off again. Clearing wakeQueued_ makes the next hand-off queue a fresh run.
        due.swap(handoffs_);
        wakeQueued_ = false;
    }
    for (Handoff& handoff : due) {
        // Skips a callback whose context is gone, as well as an empty callback.
        if (handoff.hasContext && !handoff.context) continue;
        if (handoff.fn) handoff.fn();
    }
}
