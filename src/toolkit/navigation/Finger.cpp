/*
 * Drives a widget with synthetic mouse events, like one finger. The constructor presses the left
 * button at the start point, and moveTo() sends evenly spaced moves with the button held. lift()
 * or the destructor releases it once. After lifting, down_ stops any further moves or a second
 * release from being sent.
 */
#include "toolkit/navigation/Finger.h"

#include <QApplication>
#include <QMouseEvent>

#include "core/MainQueue.h"

Finger::Finger(QWidget* target, QPoint at) : target_(target), at_(at) {
    send(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
}

Finger::~Finger() {
    lift();
}

void Finger::moveTo(QPoint to, int steps, double seconds) {
    if (!down_) return;
    // A step count below 1 becomes a single jump.
    steps = std::max(steps, 1);
    const QPoint from = at_;
    MainQueue& clock = MainQueue::shared();
    for (int step = 1; step <= steps; ++step) {
        if (seconds > 0 && clock.isManual()) clock.advance(seconds / steps);
        // Example: from (0, 0) to (100, 0) in 4 steps visits x 25, 50, 75 and 100, each point
        // rounded.
        at_ = from + (to - from) * step / steps;
        send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton);
    }
}

void Finger::lift() {
    if (!down_) return;
    down_ = false;
    send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

void Finger::drag(QWidget* target, QPoint from, QPoint to, int steps, double seconds) {
    Finger finger(target, from);
    finger.moveTo(to, steps, seconds);
}

void Finger::send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons) {
    // target_ is a QPointer, so once the widget is destroyed the events are dropped.
    if (!target_) return;
    QMouseEvent event(type, QPointF(at_), QPointF(target_->mapToGlobal(at_)), button, buttons,
                      Qt::NoModifier);
    QApplication::sendEvent(target_, &event);
}
