#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

#include "platform/Placemark.h"

// The phone's reverse geocoder, offline: the placemarks of a position (the nearest city, or
// none), delivered on the main thread at the clock's next turn, as the platform answers.
class Geocoder : public QObject {
    Q_OBJECT
  public:
    using Completion =
        std::function<void(const std::vector<Placemark>& placemarks, const QString& error)>;

    explicit Geocoder(QObject* parent = nullptr) : QObject(parent) {}
    // An invalid position is an error; a position far from every city has no placemark.
    void reverseGeocodeLocation(const QGeoCoordinate& location, Completion completion);
};
