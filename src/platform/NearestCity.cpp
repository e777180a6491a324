/*
 * Reverse-geocodes offline by scanning a compiled-in table of named cities. A linear pass picks
 * the city with the smallest equirectangular estimate. The haversine formula then gives that
 * city's true distance, and a placemark is returned only when this is within kMaxDistanceMeters.
 */
#include "platform/NearestCity.h"

#include <array>
#include <cmath>
#include <iterator>

namespace {

struct City {
    const char* name;
    double latitude;
    double longitude;
};

constexpr City kCities[] = {
#include "platform/ChinaCities.inc"
};

constexpr double kEarthRadius = 6'371'000;
constexpr double kRadians = M_PI / 180;

// Haversine distance in metres.
double distance(double lat1, double lon1, double lat2, double lon2) {
    const double dLat = (lat2 - lat1) * kRadians / 2;
    const double dLon = (lon2 - lon1) * kRadians / 2;
    const double a = std::sin(dLat) * std::sin(dLat) + std::cos(lat1 * kRadians) *
                                                           std::cos(lat2 * kRadians) *
                                                           std::sin(dLon) * std::sin(dLon);
    // Clamping to 1 keeps asin within its domain when rounding pushes sqrt(a) just above 1, as
    // with nearly antipodal points.
    return 2 * kEarthRadius * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace

int NearestCity::cityCount() {
    return static_cast<int>(std::size(kCities));
}

std::optional<Placemark> NearestCity::lookup(const QGeoCoordinate& position) {
    if (!position.isValid()) return std::nullopt;
    const double lat = position.latitude(), lon = position.longitude();
    // A cheap bound first: the squared equirectangular distance orders nearby cities the same
    // way, and only the best few need the exact formula.
    const double cosLat = std::cos(lat * kRadians);
    const City* best = nullptr;
    double bestApprox = INFINITY;
    for (const City& city : kCities) {
        // Longitude differences are scaled by the cosine of the asked latitude. For example, at
        // 60° north one degree east counts as half a degree of latitude.
        const double dx = (city.longitude - lon) * cosLat;
        const double dy = city.latitude - lat;
        const double approx = dx * dx + dy * dy;
        if (approx < bestApprox) {
            bestApprox = approx;
            best = &city;
        }
    }
    // Only an empty table leaves best null.
    if (!best) return std::nullopt;
    const double metres = distance(lat, lon, best->latitude, best->longitude);
    if (metres > kMaxDistanceMeters) return std::nullopt;
    return Placemark{QString::fromUtf8(best->name), QGeoCoordinate(best->latitude, best->longitude),
                     metres};
}
