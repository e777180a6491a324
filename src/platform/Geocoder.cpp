/*
 * Answers a reverse-geocoding request from the bundled city table. The result reaches the
 * completion through the main queue with zero delay rather than by a direct call.
 */
#include "platform/Geocoder.h"

#include "core/MainQueue.h"
#include "platform/NearestCity.h"

void Geocoder::reverseGeocodeLocation(const QGeoCoordinate& location, Completion completion) {
    std::vector<Placemark> placemarks;
    QString error;
    if (!location.isValid()) {
        error = QStringLiteral("invalid location");
    } else if (const auto city = NearestCity::lookup(location)) {
        placemarks.push_back(*city);
    }
    MainQueue::shared().after(
        0, [completion = std::move(completion), placemarks = std::move(placemarks), error] {
            // A null completion is skipped.
            if (completion) completion(placemarks, error);
        });
}
