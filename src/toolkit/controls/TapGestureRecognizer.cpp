/*
 * Counts taps in a row and reports once numberOfTapsRequired have landed. A press continues the
 * series only if it comes within kTapInterval seconds of the last tap and within twice kSlop of
 * the first; otherwise counting restarts from this press. Moving or releasing more than kSlop from
 * the press, or adding a second finger, cancels the tap and resets the count.
 */
#include "toolkit/controls/TapGestureRecognizer.h"

#include <QLineF>

#include "core/MainQueue.h"

TapGestureRecognizer::TapGestureRecognizer(QWidget* view, int numberOfTapsRequired)
    : GestureRecognizer(view), numberOfTapsRequired(numberOfTapsRequired) {}

void TapGestureRecognizer::pressed(const QPointF& at) {
    const double now = MainQueue::shared().now();
    // taps_ > 0 keeps a first press from being timed against an earlier, finished series.
    const bool continues =
        taps_ > 0 && now - lastTapAt_ <= kTapInterval && QLineF(first_, at).length() <= 2 * kSlop;
    if (!continues) {
        taps_ = 0;
        first_ = at;
    }
    down_ = at;
    tracking_ = true;
}

void TapGestureRecognizer::moved(const QPointF& at) {
    if (tracking_ && QLineF(down_, at).length() > kSlop) {
        tracking_ = false;
        taps_ = 0;
    }
}

void TapGestureRecognizer::released(const QPointF& at) {
    if (!tracking_) return;
    tracking_ = false;
    if (QLineF(down_, at).length() > kSlop) {
        taps_ = 0;
        return;
    }
    ++taps_;
    lastTapAt_ = MainQueue::shared().now();
    // With two required, the first release leaves taps_ at 1 and returns; the second reports and
    // resets.
    if (taps_ < numberOfTapsRequired) return;
    taps_ = 0;
    setLocation(at);
    report(State::Ended);
}

void TapGestureRecognizer::touched(const std::vector<QPointF>& points) {
    if (points.size() > 1) {
        tracking_ = false;
        taps_ = 0;
        return;
    }
    // No points means the finger lifted; a touch while tracking is a move.
    if (points.empty()) {
        released(locationInView());
    } else if (!tracking_) {
        pressed(points.front());
    } else {
        moved(points.front());
    }
}
