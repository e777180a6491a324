// The timeline over caches of 10,000 to 1,000,000 secrets, offscreen: the work before the
// first frame, storing a page from the server and showing it, and scrolling the whole list
// with the time of every step.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>

#include "SeedCache.h"
#include "core/ApplicationHome.h"
#include "model/UserInfo.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "store/RecordClass.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "wire/FeedListReply.h"
#include "wire/Package.h"

namespace {

constexpr uint64_t kUser = 7;

double residentMegabytes() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

MainViewController& timeline() {
    return MainViewController::sharedInstance();
}

PhoneWindow* timelineWindow() {
    static PhoneWindow* window = [] {
        auto* phone = new PhoneWindow;
        phone->show();
        MainViewController::showAsRoot();
        QApplication::processEvents();
        return phone;
    }();
    return window;
}

// One home per cache size, seeded once; switching to it is what a new start does.
void useCacheOf(int64_t secrets) {
    static std::map<int64_t, std::unique_ptr<QTemporaryDir>> homes;
    static int64_t current = -1;
    if (current == secrets) return;
    auto& home = homes[secrets];
    const bool fresh = !home;
    if (fresh) home = std::make_unique<QTemporaryDir>();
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
        LogicManager::sharedInstance().setPersistenceData(4, SettingsKeys::PhoneBook);
        seedCachedSecrets(UserDataBaseManager::sharedInstance().filePath(), kUser, secrets);
    }
    current = secrets;
    timelineWindow();
    timeline().reloadFromCache();
}

void finishCounting() {
    while (timeline().feedDataArray().isCounting())
        QApplication::processEvents();
}

// What the timeline does before its first frame: count the first rows, read the first page,
// lay out the table and configure the rows on screen.
void BM_FirstRows(benchmark::State& state) {
    useCacheOf(state.range(0));
    for (auto _ : state)
        timeline().reloadFromCache();
    state.counters["rows_held"] = static_cast<double>(timeline().feedDataArray().rowsHeld());
    finishCounting();
    state.counters["secrets"] = static_cast<double>(timeline().feedDataArray().size());
    state.counters["rss_mb"] = residentMegabytes();
}
BENCHMARK(BM_FirstRows)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

const char* const kContent =
    R"({"content":"今天终于鼓起勇气和他说了心里话，虽然结果不如意，但我不后悔。","img":"id:7"})";

Package timelinePage(uint64_t firstId) {
    Package p;
    for (const uint32_t word : {0u, Package::kMagic, Package::kVersion, 2u, 3u, 1u})
        p.appendInt32(word);
    p.appendInt32(0);
    p.appendInt64(firstId + 9);
    p.appendInt32(10);
    for (uint64_t i = 0; i < 10; ++i) {
        p.appendInt64(firstId + i);
        p.appendString(kContent);
        p.appendInt32(12);
        p.appendInt32(1);
        p.appendInt32(3);
        p.appendString("朋友圈");
    }
    return Package(p.getData());
}

// A page of ten new secrets from the server: decoded, stored (cursor included), merged into
// the list, and the table redrawn with them on top (range 1: painted as well).
void BM_StoreAndShowAPage(benchmark::State& state) {
    useCacheOf(state.range(0));
    finishCounting();
    TableView* table = timeline().feedTableView();
    table->setContentOffset(0);
    static uint64_t nextId = 10'000'000;
    for (auto _ : state) {
        Package page = timelinePage(nextId);
        nextId += 10;
        if (!FeedListReply::handleTimelinePage(page)) state.SkipWithError("not stored");
        table->reloadData();
        if (state.range(1)) table->viewport()->repaint();
    }
    state.counters["secrets"] = static_cast<double>(timeline().feedDataArray().size());
    state.counters["rows_held"] = static_cast<double>(timeline().feedDataArray().rowsHeld());
}
BENCHMARK(BM_StoreAndShowAPage)
    ->Args({100'000, 0})
    ->Args({100'000, 1})
    ->Args({1'000'000, 0})
    ->Unit(benchmark::kMicrosecond);

// The whole list from top to bottom in 100-point steps, each step timed on its own.
void BM_ScrollWholeList(benchmark::State& state) {
    useCacheOf(state.range(0));
    timeline().reloadFromCache();
    finishCounting();
    TableView* table = timeline().feedTableView();
    using Clock = std::chrono::steady_clock;
    std::vector<float> steps;
    for (auto _ : state) {
        steps.clear();
        steps.reserve(static_cast<std::size_t>(table->contentHeight() / 100) + 1);
        for (double y = 0; y < table->contentHeight(); y += 100) {
            const auto start = Clock::now();
            table->setContentOffset(y);
            steps.push_back(std::chrono::duration<float, std::micro>(Clock::now() - start).count());
        }
        table->setContentOffset(0);
    }
    std::sort(steps.begin(), steps.end());
    const auto at = [&](double share) {
        return static_cast<double>(
            steps[std::min(steps.size() - 1,
                           static_cast<std::size_t>(share * static_cast<double>(steps.size())))]);
    };
    state.counters["steps"] = static_cast<double>(steps.size());
    state.counters["p50_us"] = at(0.5);
    state.counters["p99_us"] = at(0.99);
    state.counters["p99.99_us"] = at(0.9999);
    state.counters["worst_us"] = static_cast<double>(steps.back());
    state.counters["cells"] = table->cellsCreated();
    state.counters["rows_held"] = static_cast<double>(timeline().feedDataArray().rowsHeld());
    state.counters["rss_mb"] = residentMegabytes();
}
BENCHMARK(BM_ScrollWholeList)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
