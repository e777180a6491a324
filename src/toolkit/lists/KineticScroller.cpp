/*
 * Turns the viewport's mouse events into taps, drags and flicks. A press arms a possible tap;
 * movement beyond kTapSlop starts a drag, but only when enabled; a release then taps, lets
 * released() take over, or starts a timer that calls step() each frame until the speed or an edge
 * stops it. Velocity is sampled between moves on MainQueue's clock, and a nonzero timer id is the
 * whole of the deceleration state.
 */
#include "toolkit/lists/KineticScroller.h"

#include <QMouseEvent>
#include <cmath>

// Cancels any running timer, whose callback calls step() on this object.
KineticScroller::~KineticScroller() {
    stopDeceleration();
}

void KineticScroller::handle(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) return;
            const bool wasDecelerating = isDecelerating();
            stopDeceleration();
            pressed_ = true;
            moved_ = false;
            // A touch that stops a flick is not a tap, but it may drag on at once.
            tapPossible_ = !wasDecelerating;
            pressPosition_ = mouse->position().toPoint();
            return;
        }
        case QEvent::MouseMove: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (!pressed_) return;
            // Example: a move of (5, 4) from the press is 9 > 8, so it is no longer a tap; when
            // disabled it still stops the tap but never drags.
            if (!moved_ &&
                (mouse->position().toPoint() - pressPosition_).manhattanLength() > kTapSlop) {
                moved_ = true;
                if (enabled_) {
                    dragging_ = true;
                    // Velocity is measured from the press point; if the clock has not advanced by
                    // the dragTo() in this same event, dt is 0 and the velocity stays 0.
                    lastY_ = pressPosition_.y();
                    lastTime_ = MainQueue::shared().now();
                    velocity_ = 0;
                    if (willBeginDragging) willBeginDragging();
                }
            }
            if (dragging_) dragTo(mouse->position().toPoint());
            return;
        }
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton || !pressed_) return;
            pressed_ = false;
            if (!dragging_) {
                if (!moved_ && tapPossible_ && tap) tap(mouse->position().toPoint());
                return;
            }
            // The release point counts as the last drag step, so the velocity reflects the final
            // movement.
            dragTo(mouse->position().toPoint());
            dragging_ = false;
            // When released() returns true, didEndDragging is skipped as well as the flick.
            if (released && released()) return;
            const bool decelerate = std::abs(velocity_) >= kStopSpeed;
            if (didEndDragging) didEndDragging(decelerate);
            if (decelerate)
                timer_ = MainQueue::shared().every(
                    kFrame, [this] { step(); }, this);
            return;
        }
        default:
            return;
    }
}

void KineticScroller::dragTo(const QPoint& position) {
    const double now = MainQueue::shared().now();
    const double dt = now - lastTime_;
    // A finger moving up gives positive velocity; example: y from 300 to 290 in 0.01 s gives 1000
    // points/s.
    if (dt > 0) velocity_ = (lastY_ - position.y()) / dt;
    lastY_ = position.y();
    lastTime_ = now;
    // Travel is measured from the press, not the last event, so dragged() always gets the total.
    if (dragged) dragged(pressPosition_.y() - position.y());
}

void KineticScroller::step() {
    const double before = offset();
    const double target = before + velocity_ * kFrame;
    const double after = setOffset(target);
    // The factor per frame is 0.05^(1/60), about 0.951; example: at 1200 points/s the first frame
    // moves 20 points.
    velocity_ *= std::pow(kDecelerationPerSecond, kFrame);
    // A gap under a point is taken as rounding; a larger gap means the view clamped the offset.
    const bool atEdge = after == before || std::abs(after - target) >= 1;
    if (std::abs(velocity_) < kStopSpeed || atEdge) {
        stopDeceleration();
        if (didEndDecelerating) didEndDecelerating();
    }
}

void KineticScroller::stopDeceleration() {
    MainQueue::shared().cancel(timer_);
    // A zero id is what makes isDecelerating() false.
    timer_ = 0;
}
