#pragma once

#include <QGeoCoordinate>
#include <optional>

#include "platform/Placemark.h"

// Offline reverse geocoding: the nearest city of a bundled table of the cities of mainland
// China, Hong Kong and Macau (generated from Debian's GeoNames data by
// scripts/make-city-table.sh). Positions farther than kMaxDistanceMeters from every city have
// no placemark.
class NearestCity {
  public:
    static constexpr double kMaxDistanceMeters = 300'000;

    static std::optional<Placemark> lookup(const QGeoCoordinate& position);
    static int cityCount();
};
