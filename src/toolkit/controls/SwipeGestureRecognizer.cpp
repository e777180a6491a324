/*
 * Recognises one swipe: a press starts the clock and the release decides. A stroke is dropped if
 * it lasts over kMaximumDuration seconds, if it runs shorter than kMinimumDistance on its main
 * axis, or if that axis is not more than twice the other. A direction missing from the mask is
 * dropped too. Touch lists feed the same press and release path, and a second finger cancels the
 * stroke.
 */
#include "toolkit/controls/SwipeGestureRecognizer.h"

#include <cmath>

#include "core/MainQueue.h"

SwipeGestureRecognizer::SwipeGestureRecognizer(QWidget* view, int direction)
    : GestureRecognizer(view), direction(direction) {}

void SwipeGestureRecognizer::pressed(const QPointF& at) {
    start_ = last_ = at;
    startedAt_ = MainQueue::shared().now();
    tracking_ = true;
}

void SwipeGestureRecognizer::released(const QPointF& at) {
    if (!tracking_) return;
    tracking_ = false;
    if (MainQueue::shared().now() - startedAt_ > kMaximumDuration) return;
    const QPointF travel = at - start_;
    const double dx = std::abs(travel.x()), dy = std::abs(travel.y());
    Direction found;
    // Example: travel (60, 25) gives dx 60 ≥ 50 and 60 > 50, so Right; (60, 35) fails 60 > 70, and
    // dy 35 < 50, so no swipe.
    if (dx >= kMinimumDistance && dx > 2 * dy)
        found = travel.x() > 0 ? Right : Left;
    else if (dy >= kMinimumDistance && dy > 2 * dx)
        found = travel.y() > 0 ? Down : Up;
    else
        return;
    // direction is a bit mask of Direction values.
    if (!(direction & found)) return;
    swiped_ = found;
    // The reported location is where the stroke began.
    setLocation(start_);
    report(State::Ended);
}

void SwipeGestureRecognizer::touched(const std::vector<QPointF>& points) {
    if (points.size() > 1) {
        tracking_ = false;
        return;
    }
    if (points.empty()) {
        // No points means the finger lifted, so its last known point serves as the release point.
        released(last_);
    } else {
        if (!tracking_) pressed(points.front());
        last_ = points.front();
    }
}
