#pragma once

#include <QGeoPositionInfoSource>

#include "core/MainQueue.h"

// A position source that always knows where it is: the configured position, delivered at the
// clock's next turn after each request (a desktop told its place with --location).
class FixedPositionSource : public QGeoPositionInfoSource {
    Q_OBJECT
  public:
    FixedPositionSource(const QGeoCoordinate& position, QObject* parent = nullptr);

    QGeoPositionInfo lastKnownPosition(
        bool fromSatellitePositioningMethodsOnly = false) const override;
    PositioningMethods supportedPositioningMethods() const override;
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }

    void startUpdates() override;
    void stopUpdates() override;
    void requestUpdate(int timeout = 0) override;

  private:
    void deliver();
    QGeoPositionInfo info_;
    bool running_ = false;
    MainQueue::TimerId pending_ = 0;
};
