#pragma once

#include <QGeoCoordinate>
#include <QObject>
#include <QString>
#include <functional>
#include <vector>

class QGeoPositionInfo;
class QGeoPositionInfoSource;

// What a location manager tells its delegate.
class LocationManagerDelegate {
  public:
    virtual ~LocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateLocations(
        const std::vector<QGeoCoordinate>& locations) = 0;
    virtual void locationManagerDidFailWithError(const QString& error) = 0;
};

// The phone's location manager over a Qt Positioning source: the platform's default source,
// a replayed NMEA log or a fixed position, as the app is configured. Without a source the
// location services count as switched off.
class LocationManager : public QObject {
    Q_OBJECT
  public:
    static constexpr double kCLLocationAccuracyThreeKilometers = 3000;

    using SourceFactory = std::function<QGeoPositionInfoSource*(QObject* parent)>;
    // Who makes the position source; a factory that gives none, or no factory, means the
    // location services are off.
    static void setSourceFactory(SourceFactory factory);
    // The configurations of the app's --location option.
    static void usePlatformSource();
    static void useFixedPosition(double latitude, double longitude);
    // False when the file cannot be read.
    static bool useNmeaLog(const QString& path);
    static void useNoSource();
    // Applies "--location": "LAT,LON", a path to an NMEA log, "off", or empty for the
    // platform's source. False (with a message) for a value that is none of these.
    static bool configure(const QString& option, QString* error);

    static bool locationServicesEnabled();

    explicit LocationManager(QObject* parent = nullptr);
    ~LocationManager() override;

    LocationManagerDelegate* delegate = nullptr;  // borrowed
    double desiredAccuracy = 0;
    double distanceFilter = 0;

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdating() const { return updating_; }

  private:
    void positionUpdated(const QGeoPositionInfo& info);
    QGeoPositionInfoSource* source_ = nullptr;
    bool updating_ = false;
};
