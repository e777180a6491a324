/*
 * Finds the user's city once per query. queryLocation stores the callback, creates a coarse
 * location manager on first use and starts updates. The first batch of locations stops updates and
 * reverse-geocodes the newest coordinate. The stored callback gets status 1 with city, latitude
 * and longitude, or 0 on a geocoding or location failure. resetLocation drops both the manager and
 * the callback, so the next query builds a fresh manager.
 */
#include "platform/Geocoder.h"
#include "platform/LocationManager.h"
#include "services/LogicManager.h"

QString LogicManager::cityOfLocality(const QString& locality) {
    // The city is the locality less its last character: "ABC" gives "AB", while a four-unit string
    // ending in a surrogate pair keeps only its first two units. Empty input comes back as is.
    if (locality.isEmpty()) return locality;
    // The last character as a person reads it: a character outside the BMP is two units.
    const qsizetype cut = locality.size() >= 2 && locality.back().isLowSurrogate() &&
                                  locality.at(locality.size() - 2).isHighSurrogate()
                              ? 2
                              : 1;
    return locality.left(locality.size() - cut);
}

void LogicManager::resetLocation() {
    locationManager_.reset();
    locationCallBack = {};
}

void LogicManager::queryLocation(LocationCallback callback) {
    locationCallBack = std::move(callback);
    if (!locationManager_) {
        if (LocationManager::locationServicesEnabled()) {
            locationManager_ = std::make_unique<LocationManager>();
            locationManager_->delegate = this;
            locationManager_->desiredAccuracy = LocationManager::kCLLocationAccuracyThreeKilometers;
            locationManager_->distanceFilter = 1000.0;
        } else {
            // With services off, an alert is shown and no manager is made; the callback stays
            // stored but is not called.
            showAlertWithTitle(QString(), QStringLiteral("请开启定位服务"), QStringLiteral("确定"));
        }
    }
    if (locationManager_) locationManager_->startUpdatingLocation();
}

void LogicManager::locationManagerDidUpdateLocations(const std::vector<QGeoCoordinate>& locations) {
    if (locations.empty()) return;
    const QGeoCoordinate coordinate = locations.back();
    // Heap-allocated so it outlives this method; its own completion schedules its deletion.
    auto* geocoder = new Geocoder;
    geocoder->reverseGeocodeLocation(
        coordinate, [this, coordinate, geocoder](const std::vector<Placemark>& placemarks,
                                                 const QString& error) {
            geocoder->deleteLater();
            if (!error.isEmpty()) {
                if (locationCallBack) locationCallBack(0, {});
                return;
            }
            // No placemark (far from every city): a failure, so the caller is not left
            // waiting for an answer that never comes.
            if (placemarks.empty() || placemarks.front().locality.isEmpty()) {
                if (locationCallBack) locationCallBack(0, {});
                return;
            }
            if (locationCallBack)
                locationCallBack(
                    1, {{QStringLiteral("city"), cityOfLocality(placemarks.front().locality)},
                        {QStringLiteral("latitude"), coordinate.latitude()},
                        {QStringLiteral("longitude"), coordinate.longitude()}});
        });
    // Updates stop right after the first batch, without waiting for the geocoder, so one query
    // yields one lookup.
    if (locationManager_) locationManager_->stopUpdatingLocation();
}

void LogicManager::locationManagerDidFailWithError(const QString&) {
    if (locationManager_) locationManager_->stopUpdatingLocation();
    if (locationCallBack) locationCallBack(0, {});
}
