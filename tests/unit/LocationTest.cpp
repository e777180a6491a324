/*
 * Tests the location path: NearestCity maps coordinates to a locality, LogicManager derives the
 * city name, and queryLocation drives a LocationManager through a position source the test can
 * script. SetUp switches MainQueue to a manual clock and installs a factory so that each test
 * holds the manager's ScriptedSource. It then sends fixes or failures and advances the clock so
 * the geocoder answer is delivered. Other tests cover turning the service off, fixed positions,
 * parsing the option string and replaying an NMEA log, which needs real time.
 */
#include <gtest/gtest.h>
#include <QGeoPositionInfoSource>
#include <QTemporaryDir>
#include <QTextStream>

#include "core/MainQueue.h"
#include "platform/LocationManager.h"
#include "platform/NearestCity.h"
#include "services/LogicManager.h"
#include "services/RecordingAlertPresenter.h"
#include "support/TestHome.h"
#include "support/Wait.h"

namespace {

// A position source the test drives: fixes and failures when it says so.
class ScriptedSource : public QGeoPositionInfoSource {
  public:
    explicit ScriptedSource(QObject* parent) : QGeoPositionInfoSource(parent) {}
    QGeoPositionInfo lastKnownPosition(bool) const override { return {}; }
    PositioningMethods supportedPositioningMethods() const override {
        return AllPositioningMethods;
    }
    int minimumUpdateInterval() const override { return 0; }
    Error error() const override { return NoError; }
    void startUpdates() override { ++starts; }
    void stopUpdates() override { ++stops; }
    void requestUpdate(int) override {}
    // Sends a fix with a null timestamp. Only the coordinate matters to the code under test.
    void fix(double latitude, double longitude) {
        emit positionUpdated(QGeoPositionInfo(QGeoCoordinate(latitude, longitude), QDateTime()));
    }
    void fail() { emit errorOccurred(AccessError); }
    int starts = 0, stops = 0;
};

struct Answer {
    int status;
    QVariantMap place;
};

class LocationTest : public testing::Test {
  protected:
    void SetUp() override {
        MainQueue::shared().useManualClock();
        hub().resetLocation();
        // The factory is called with the creator as parent. A plain QObject parent marks the probe
        // that only checks whether services are available, and that source is not recorded.
        LocationManager::setSourceFactory([this](QObject* parent) {
            auto* made = new ScriptedSource(parent);
            if (!parent || parent->metaObject()->className() != QByteArray("QObject"))
                source = made;  // the manager's, not the services probe's
            return made;
        });
        hub().recordingAlertPresenter().clear();
    }
    // Restores the platform source so that no later test gets the scripted factory.
    void TearDown() override {
        hub().resetLocation();
        LocationManager::usePlatformSource();
    }
    static LogicManager& hub() { return LogicManager::sharedInstance(); }
    // The callback holds a reference to the vector, so the vector must outlive every query that
    // stores this callback.
    LogicManager::LocationCallback record(std::vector<Answer>& into) {
        return [&into](int status, const QVariantMap& place) { into.push_back({status, place}); };
    }
    void deliver() {
        MainQueue::shared().advance(0);  // the geocoder answers at the clock's next turn
    }

    TestHome home;
    ScriptedSource* source = nullptr;
};

}  // namespace

// Each known coordinate must resolve to its city within 30 km. A point far outside the table, and
// an invalid default coordinate, must give no placemark.
TEST(NearestCityTest, KnownCoordinatesNameTheirCityAsAPhoneDoes) {
    struct Case {
        double latitude, longitude;
        const char* locality;
    };
    for (const Case& c : {Case{22.5431, 114.0579, "深圳市"}, Case{39.9042, 116.4074, "北京市"},
                          Case{31.2304, 121.4737, "上海市"}, Case{30.5728, 104.0668, "成都市"},
                          Case{45.8038, 126.5350, "哈尔滨市"}, Case{29.6520, 91.1721, "拉萨市"},
                          Case{41.8057, 123.4315, "沈阳市"}, Case{30.2741, 120.1551, "杭州市"},
                          Case{43.8256, 87.6168, "乌鲁木齐市"}}) {
        const auto place = NearestCity::lookup(QGeoCoordinate(c.latitude, c.longitude));
        ASSERT_TRUE(place.has_value()) << c.locality;
        EXPECT_EQ(place->locality, QString::fromUtf8(c.locality));
        EXPECT_LT(place->distanceMeters, 30'000) << c.locality;
    }
    EXPECT_GT(NearestCity::cityCount(), 500);
    // Far from every city of the table: no placemark.
    EXPECT_FALSE(NearestCity::lookup(QGeoCoordinate(48.8566, 2.3522)).has_value());
    EXPECT_FALSE(NearestCity::lookup(QGeoCoordinate()).has_value());
}

// Only the last character is dropped, counted as a whole code point. A trailing surrogate pair
// goes entirely, and a one-character or empty locality gives an empty city.
TEST(NearestCityTest, TheCityIsTheLocalityWithoutItsLastCharacter) {
    struct Case {
        QString locality, city;
    };
    for (const Case& c : {Case{"深圳市", "深圳"}, Case{"沙市", "沙"}, Case{"市", ""}, Case{"", ""},
                          Case{QString::fromUtf8("𠀀市"), QString::fromUtf8("𠀀")},
                          Case{QString::fromUtf8("市𠀀"), "市"}})
        EXPECT_EQ(LogicManager::cityOfLocality(c.locality), c.city) << c.locality.toStdString();
}

TEST_F(LocationTest, AFixBecomesTheCityAndItsCoordinates) {
    std::vector<Answer> answers;
    hub().queryLocation(record(answers));
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->starts, 1);
    const LocationManager* manager = hub().locationManager();
    // The manager is expected to be set up with 3000 for accuracy and 1000 for the distance
    // filter.
    EXPECT_EQ(manager->desiredAccuracy, 3000);
    EXPECT_EQ(manager->distanceFilter, 1000);
    source->fix(30.5728, 104.0668);
    // Updates stop on the first fix, but the answer still waits for the clock to turn.
    EXPECT_EQ(source->stops, 1);  // stopped at once, before the geocoder answers
    EXPECT_TRUE(answers.empty());
    deliver();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 1);
    EXPECT_EQ(answers[0].place.value("city").toString(), "成都");
    EXPECT_DOUBLE_EQ(answers[0].place.value("latitude").toDouble(), 30.5728);
    EXPECT_DOUBLE_EQ(answers[0].place.value("longitude").toDouble(), 104.0668);
}

// A source error answers at once with status 0 and an empty place. A fix with no city near it
// answers with status 0 only after the clock turns.
TEST_F(LocationTest, FailuresAndPlacesWithoutACityReportZero) {
    std::vector<Answer> answers;
    hub().queryLocation(record(answers));
    source->fail();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 0);
    EXPECT_TRUE(answers[0].place.isEmpty());
    hub().queryLocation(record(answers));
    source->fix(48.8566, 2.3522);
    deliver();
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[1].status, 0);
}

// A second query replaces the first callback and restarts the same manager. Only the second
// callback hears the fix, and it stays stored, so a later failure reaches it again.
TEST_F(LocationTest, OnlyTheLatestCallbackHearsAndItMayHearTwice) {
    std::vector<Answer> first, second;
    hub().queryLocation(record(first));
    hub().queryLocation(record(second));
    EXPECT_EQ(source->starts, 2);  // one manager, started twice
    source->fix(39.9042, 116.4074);
    deliver();
    EXPECT_TRUE(first.empty());
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].place.value("city").toString(), "北京");
    // The stored callback stays: a late failure reaches it again.
    hub().locationManagerDidFailWithError("late");
    EXPECT_EQ(second.size(), 2u);
}

// With no source, the query shows the alert, creates no manager and never answers. Once a fixed
// position is set, a new query succeeds, and its answer is expected only after two turns of the
// clock.
TEST_F(LocationTest, ServicesOffShowTheAlertAndLaterOnTheLookupProceeds) {
    LocationManager::useNoSource();
    std::vector<Answer> answers;
    hub().queryLocation(record(answers));
    deliver();
    EXPECT_EQ(hub().recordingAlertPresenter().messages(), QStringList{"请开启定位服务"});
    EXPECT_EQ(hub().locationManager(), nullptr);
    EXPECT_TRUE(answers.empty());

    LocationManager::useFixedPosition(31.2304, 121.4737);
    hub().queryLocation(record(answers));
    ASSERT_NE(hub().locationManager(), nullptr);
    deliver();
    deliver();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].place.value("city").toString(), "上海");
}

// Out-of-range latitude or longitude, a missing log file and a wrong separator are all rejected
// with an error message. "off" disables the service, and spaces around the numbers are accepted.
TEST_F(LocationTest, TheOptionTakesAPositionAnNmeaLogOrOff) {
    QString error;
    for (const char* bad : {"91,0", "0,181", "nowhere.nmea", "12;34"}) {
        EXPECT_FALSE(LocationManager::configure(bad, &error)) << bad;
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(LocationManager::configure("off", &error));
    EXPECT_FALSE(LocationManager::locationServicesEnabled());
    EXPECT_TRUE(LocationManager::configure(" 22.5431 , 114.0579 ", &error));
    EXPECT_TRUE(LocationManager::locationServicesEnabled());

    // A replayed log: Guangzhou.
    QTemporaryDir dir;
    const QString log = dir.filePath("walk.nmea");
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QTextStream(&file) << "$GPRMC,080000.00,A,2307.500,N,11315.000,E,0.0,0.0,121226,,,A*56\r\n"
                       << "$GPRMC,080001.00,A,2307.500,N,11315.000,E,0.0,0.0,121226,,,A*57\r\n";
    file.close();
    ASSERT_TRUE(LocationManager::configure(log, &error));
    std::vector<Answer> answers;
    hub().queryLocation(record(answers));
    // The log is read by the source's own timers: real (short) time on the event loop.
    ASSERT_TRUE(waitUntil([&] {
        MainQueue::shared().advance(0);
        return !answers.empty();
    }));
    EXPECT_EQ(answers[0].status, 1);
    EXPECT_EQ(answers[0].place.value("city").toString(), "广州");
}
