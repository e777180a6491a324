/*
 * Builds a pan from three hooks: pressed records the start, moved adds up the translation and
 * reports Began once the pointer is kSlop from the start, and released reports Ended. Touch input
 * is fed through the same hooks using the centre of the fingers.
 */
#include "toolkit/controls/PanGestureRecognizer.h"

#include <QLineF>

void PanGestureRecognizer::pressed(const QPointF& at) {
    start_ = last_ = at;
    down_ = true;
    panning_ = false;
    translation_ = {};
}

void PanGestureRecognizer::moved(const QPointF& at) {
    if (!down_) return;
    // The translation adds up even before Began, so the first report includes the slop: a 12-point
    // move reports 12.
    translation_ += at - last_;
    last_ = at;
    if (!panning_) {
        if (QLineF(start_, at).length() < kSlop) return;
        panning_ = report(State::Began);
        // If another recogniser took the event, this press is dropped until the next one.
        if (!panning_) down_ = false;
        return;
    }
    report(State::Changed);
}

void PanGestureRecognizer::released(const QPointF&) {
    down_ = false;
    if (!panning_) return;
    panning_ = false;
    report(State::Ended);
}

void PanGestureRecognizer::touched(const std::vector<QPointF>& points) {
    if (points.empty()) {
        fingers_ = 0;
        // The last finger lifted, which counts as a release at the last centre.
        released(last_);
        return;
    }
    QPointF centre;
    for (const QPointF& point : points)
        centre += point / static_cast<double>(points.size());
    // A finger more or less moves the centre without the hand moving: start from there.
    if (!down_ || points.size() != fingers_) {
        if (!down_) {
            pressed(centre);
        } else {
            // The new centre becomes the base without counting as a move, so the translation does
            // not jump.
            last_ = centre;
        }
        fingers_ = points.size();
        return;
    }
    moved(centre);
}
