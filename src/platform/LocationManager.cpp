/*
 * Wraps one Qt position source per manager and relays its readings and errors to a delegate. A
 * process-wide factory decides which source each manager constructed afterwards gets; the static
 * use* methods replace it, and configure() does so from the --location option. Managers built
 * earlier keep the source they already have. Readings and errors reach the delegate only between
 * startUpdatingLocation and stopUpdatingLocation.
 */
#include "platform/LocationManager.h"

#include <QFile>
#include <QGeoPositionInfoSource>
#include <QNmeaPositionInfoSource>
#include <QRegularExpression>

#include "platform/FixedPositionSource.h"

namespace {

// A function-local static is created on first use, so the factory exists before any caller reads
// it; it starts out as the platform's default source.
LocationManager::SourceFactory& factory() {
    static LocationManager::SourceFactory instance = [](QObject* parent) {
        return QGeoPositionInfoSource::createDefaultSource(parent);
    };
    return instance;
}

// Turns a Qt error code into the delegate's message; unknown and unlisted codes share one text.
QString errorText(QGeoPositionInfoSource::Error error) {
    switch (error) {
        case QGeoPositionInfoSource::AccessError:
            return QStringLiteral("access denied");
        case QGeoPositionInfoSource::ClosedError:
            return QStringLiteral("location services closed");
        case QGeoPositionInfoSource::UpdateTimeoutError:
            return QStringLiteral("no position in time");
        case QGeoPositionInfoSource::UnknownSourceError:
        default:
            return QStringLiteral("position source failed");
    }
}

}  // namespace

void LocationManager::setSourceFactory(SourceFactory sourceFactory) {
    factory() = std::move(sourceFactory);
}

void LocationManager::usePlatformSource() {
    setSourceFactory(
        [](QObject* parent) { return QGeoPositionInfoSource::createDefaultSource(parent); });
}

void LocationManager::useFixedPosition(double latitude, double longitude) {
    const QGeoCoordinate position(latitude, longitude);
    setSourceFactory(
        [position](QObject* parent) { return new FixedPositionSource(position, parent); });
}

// The file is opened here only to test that it can be read. Each manager built later opens its own
// QFile from the path, so if the file is gone by then, that factory call returns no source.
bool LocationManager::useNmeaLog(const QString& path) {
    if (!QFile(path).open(QIODevice::ReadOnly)) return false;
    setSourceFactory([path](QObject* parent) -> QGeoPositionInfoSource* {
        auto* file = new QFile(path);
        if (!file->open(QIODevice::ReadOnly)) {
            delete file;
            return nullptr;
        }
        // The log is replayed at the pace of its own time stamps.
        auto* source = new QNmeaPositionInfoSource(QNmeaPositionInfoSource::SimulationMode, parent);
        // Parenting the file to the source makes the source delete it.
        file->setParent(source);
        source->setDevice(file);
        return source;
    });
    return true;
}

// An empty factory is what locationServicesEnabled and the constructor treat as off.
void LocationManager::useNoSource() {
    setSourceFactory({});
}

// The checks run in order: empty, "off", a numeric pair, then any other string as a log path. For
// example, "31.2 , 121.5" matches the pair with spaces around the comma. "95,10" also matches, but
// it fails the range check and returns false without being tried as a path.
bool LocationManager::configure(const QString& option, QString* error) {
    if (option.isEmpty()) {
        usePlatformSource();
        return true;
    }
    if (option == QLatin1String("off")) {
        useNoSource();
        return true;
    }
    static const QRegularExpression pair(
        QStringLiteral(R"(^\s*([-+]?\d+(?:\.\d+)?)\s*,\s*([-+]?\d+(?:\.\d+)?)\s*$)"));
    if (const QRegularExpressionMatch match = pair.match(option); match.hasMatch()) {
        const double latitude = match.captured(1).toDouble();
        const double longitude = match.captured(2).toDouble();
        if (latitude < -90 || latitude > 90 || longitude < -180 || longitude > 180) {
            *error = QStringLiteral("--location: %1 is not a position on Earth").arg(option);
            return false;
        }
        useFixedPosition(latitude, longitude);
        return true;
    }
    if (useNmeaLog(option)) return true;
    *error = QStringLiteral("--location: expected LAT,LON, an NMEA log or off, got %1").arg(option);
    return false;
}

// Builds a throwaway source parented to a stack QObject, whose destructor deletes it. The result
// is true only when the factory yields a non-null source, and a new source is built on each call.
bool LocationManager::locationServicesEnabled() {
    if (!factory()) return false;
    QObject probe;
    return factory()(&probe) != nullptr;
}

LocationManager::LocationManager(QObject* parent) : QObject(parent) {
    // The manager is the source's parent, so the source is deleted with it.
    if (factory()) source_ = factory()(this);
    if (!source_) return;
    connect(source_, &QGeoPositionInfoSource::positionUpdated, this,
            &LocationManager::positionUpdated);
    connect(source_, &QGeoPositionInfoSource::errorOccurred, this,
            [this](QGeoPositionInfoSource::Error error) {
                // NoError is ignored, and so are errors that arrive while updates are off.
                if (error == QGeoPositionInfoSource::NoError || !updating_) return;
                if (delegate) delegate->locationManagerDidFailWithError(errorText(error));
            });
}

LocationManager::~LocationManager() = default;

void LocationManager::startUpdatingLocation() {
    if (!source_) return;
    updating_ = true;
    source_->startUpdates();
}

void LocationManager::stopUpdatingLocation() {
    updating_ = false;
    if (source_) source_->stopUpdates();
}

void LocationManager::positionUpdated(const QGeoPositionInfo& info) {
    // Readings with an invalid coordinate are dropped; each valid one is passed on as a
    // one-element list.
    if (!updating_ || !info.coordinate().isValid()) return;
    if (delegate) delegate->locationManagerDidUpdateLocations({info.coordinate()});
}
