/*
 * Feeds three inputs into one scale: wheel notches, the distance between the first two touches,
 * and touch-pad zoom. step begins a pinch, with the scale reset to 1, and multiplies the scale by
 * each factor; end reports Ended. Wheel pinches end through a main-queue timer.
 */
#include "toolkit/controls/PinchGestureRecognizer.h"

#include <QLineF>
#include <cmath>

void PinchGestureRecognizer::step(double factor) {
    if (!pinching_) {
        scale_ = 1;
        pinching_ = report(State::Began);
        // If another recogniser took the event, the factor is dropped and the next step tries to
        // begin again.
        if (!pinching_) return;
    }
    scale_ *= factor;
    report(State::Changed);
}

void PinchGestureRecognizer::end() {
    MainQueue::shared().cancel(wheelEnd_);
    wheelEnd_ = 0;
    if (!pinching_) return;
    pinching_ = false;
    report(State::Ended);
}

void PinchGestureRecognizer::wheeled(const QPointF&, double delta) {
    if (delta == 0) return;
    // A delta of 120 gives 1.2, -120 gives about 0.833, and 240 gives 1.44.
    step(std::pow(kWheelStep, delta / 120.0));
    MainQueue::shared().cancel(wheelEnd_);
    // The timer is rescheduled on every notch, so the pinch ends 0.25 s after the last one.
    wheelEnd_ = MainQueue::shared().after(
        kWheelEndSeconds, [this] { end(); }, this);
}

void PinchGestureRecognizer::touched(const std::vector<QPointF>& points) {
    // With fewer than two fingers the pinch ends, and the next pair starts measuring afresh.
    if (points.size() < 2) {
        lastDistance_ = 0;
        end();
        return;
    }
    const double distance = QLineF(points[0], points[1]).length();
    // The first two-finger event only records the distance. Going from 100 to 120 later gives a
    // step of 1.2.
    if (lastDistance_ > 0 && distance > 0) step(distance / lastDistance_);
    lastDistance_ = distance;
}

void PinchGestureRecognizer::zoomed(const QPointF&, double value, int type) {
    switch (static_cast<Qt::NativeGestureType>(type)) {
        case Qt::ZoomNativeGesture:
            // A touch-pad value of 0.05 becomes a factor of 1.05.
            step(1 + value);
            break;
        case Qt::EndNativeGesture:
            end();
            break;
        default:
            break;
    }
}
