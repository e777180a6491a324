/*
 * Shared helpers for the screen benchmarks. useHome keeps one temporary directory per name for the
 * whole run and reopens the app's home, settings, database and signed-in user there; it seeds the
 * user only when the directory is first made. residentMegabytes reads resident memory from /proc.
 * wallMicros and threadCpuMicros give timestamps that Steps::time subtracts per step, and report
 * turns those times into percentile counters.
 */
#include "BenchFixture.h"

#include <time.h>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "core/ApplicationHome.h"
#include "model/UserInfo.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "store/RecordClass.h"
#include "store/UserDataBaseManager.h"

bool BenchFixture::useHome(const QString& name) {
    // Static, so the directories last until the process exits and a name used again returns to the
    // data already seeded there.
    static std::map<QString, std::unique_ptr<QTemporaryDir>> homes;
    auto& home = homes[name];
    const bool fresh = !home;
    if (fresh) home = std::make_unique<QTemporaryDir>();
    // The path is set before the reloads below so that each of them reads from this home.
    ApplicationHome::setPath(home->path());
    LogicManager::sharedInstance().reloadSettings();
    UserDataBaseManager::sharedInstance().open();
    RecordClass::resetRegistrationCache();
    UserInfo::reloadMyselfInstance();
    if (fresh) {
        UserInfo& myself = UserInfo::myselfInstance();
        myself.userId = kUser;
        myself.userKey = QStringLiteral("bench-key");
        myself.synchronize();
        LogicManager& hub = LogicManager::sharedInstance();
        hub.setPersistenceData(4, SettingsKeys::PhoneBook);
        hub.setPersistenceData(2, SettingsKeys::feedCollected);  // no tip over the grid
    }
    return fresh;
}

double BenchFixture::residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    // Gives 0 where the file cannot be opened.
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

double BenchFixture::wallMicros() {
    return std::chrono::duration<double, std::micro>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double BenchFixture::threadCpuMicros() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

void BenchFixture::Steps::report(benchmark::State& state, const std::string& label) {
    state.counters["steps"] = static_cast<double>(wall.size());
    // With no steps, only the "steps" counter is set.
    if (wall.empty()) return;
    for (auto [times, name] : {std::pair{&wall, "wall"}, std::pair{&cpu, "cpu"}}) {
        std::vector<float> sorted = *times;
        std::sort(sorted.begin(), sorted.end());
        const auto at = [&](double share) {
            // The index is truncated and then clamped to the last element: for 1,000 steps, 0.999
            // gives 999 and 0.9999 also gives 999.
            const auto index = static_cast<std::size_t>(share * static_cast<double>(sorted.size()));
            return static_cast<double>(sorted[std::min(sorted.size() - 1, index)]);
        };
        const std::string prefix = label + name;
        state.counters[prefix + "_p50_us"] = at(0.5);
        state.counters[prefix + "_p99_us"] = at(0.99);
        state.counters[prefix + "_p99.9_us"] = at(0.999);
        state.counters[prefix + "_p99.99_us"] = at(0.9999);
        state.counters[prefix + "_worst_us"] = static_cast<double>(sorted.back());
    }
}
