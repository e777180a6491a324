/*
 * Serves one configured coordinate as a Qt position source. The coordinate and the main queue's
 * clock at construction form a single fixed reading. Each start or request schedules one
 * positionUpdated of that reading on the main queue with zero delay, and stopping cancels it.
 */
#include "platform/FixedPositionSource.h"

#include <QDateTime>

FixedPositionSource::FixedPositionSource(const QGeoCoordinate& position, QObject* parent)
    : QGeoPositionInfoSource(parent),
      info_(position, QDateTime::fromSecsSinceEpoch(MainQueue::shared().currentTimeSeconds())) {}

QGeoPositionInfo FixedPositionSource::lastKnownPosition(bool) const {
    return info_;
}

QGeoPositionInfoSource::PositioningMethods FixedPositionSource::supportedPositioningMethods()
    const {
    return SatellitePositioningMethods;
}

void FixedPositionSource::startUpdates() {
    running_ = true;
    deliver();
}

void FixedPositionSource::stopUpdates() {
    running_ = false;
    MainQueue::shared().cancel(pending_);
    pending_ = 0;
}

void FixedPositionSource::requestUpdate(int) {
    deliver();
}

void FixedPositionSource::deliver() {
    // A request made while a delivery is still pending joins it instead of emitting twice.
    if (pending_) return;
    pending_ = MainQueue::shared().after(
        0,
        [this] {
            pending_ = 0;
            emit positionUpdated(info_);
        },
        this);
}
