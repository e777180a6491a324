#pragma once

#include <QGeoCoordinate>
#include <QString>

// One answer of reverse geocoding: the named place at a position.
struct Placemark {
    QString locality;           // the city, named as a phone's geocoder names it ("深圳市")
    QGeoCoordinate coordinate;  // of the place itself, not of the asked position
    double distanceMeters = 0;  // from the asked position
};
