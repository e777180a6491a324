// The timeline over caches of 10,000 to 1,000,000 secrets, offscreen: the work before the
// first frame, storing a page from the server and showing it, and scrolling the whole list
// with the time of every step.
#include <benchmark/benchmark.h>
#include <QApplication>

#include <algorithm>
#include <limits>

#include "BenchFixture.h"
#include "SeedCache.h"
#include "TimelinePage.h"
#include "screens/feed/MainViewController.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "wire/FeedListReply.h"
#include "wire/Package.h"

namespace {

constexpr uint64_t kUser = BenchFixture::kUser;
using Steps = BenchFixture::Steps;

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
    static int64_t current = -1;
    if (current == secrets) return;
    if (BenchFixture::useHome(QStringLiteral("timeline-%1").arg(secrets)))
        seedCachedSecrets(UserDataBaseManager::sharedInstance().filePath(), kUser, secrets);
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
    state.counters["rss_mb"] = BenchFixture::residentMegabytes();
}
BENCHMARK(BM_FirstRows)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);

// The timeline over that many cached secrets, counted whole, scrolled to its top.
TableView* timelineAtTopOf(int64_t secrets) {
    useCacheOf(secrets);
    finishCounting();
    TableView* table = timeline().feedTableView();
    table->setContentOffset(0);
    return table;
}

// A page of ten new secrets from the server: decoded, stored (cursor included), merged into
// the list, and the table redrawn with them on top (range 1: painted as well).
void BM_StoreAndShowAPage(benchmark::State& state) {
    TableView* table = timelineAtTopOf(state.range(0));
    static uint64_t nextId = 10'000'000;
    for (auto _ : state) {
        Package page = TimelinePage::build(nextId);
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

// The same page without the cursor's settings write (two fdatasync that dominate the wall
// time above on a busy disk): ten secrets saved, merged into the list, the table redrawn.
void BM_SaveMergeAndShowTenSecrets(benchmark::State& state) {
    TableView* table = timelineAtTopOf(state.range(0));
    static uint64_t nextId = 20'000'000;
    for (auto _ : state) {
        for (uint64_t i = 0; i < 10; ++i) {
            Feed feed;
            feed.feedId = nextId++;
            feed.contentJson = QString::fromUtf8(TimelinePage::kContent);
            FeedListReply::decodeContent(feed);
            feed.addressStr = QStringLiteral("朋友圈");
            feed.likeNum = 12;
            if (!feed.synchronize()) state.SkipWithError("not saved");
        }
        table->reloadData();
    }
    state.counters["secrets"] = static_cast<double>(timeline().feedDataArray().size());
}
BENCHMARK(BM_SaveMergeAndShowTenSecrets)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);

void reportSteps(benchmark::State& state, Steps& steps, double firstOffset = 0,
                 const std::string& label = {}) {
    const auto worst = std::max_element(steps.cpu.begin(), steps.cpu.end());
    // Where the step of most work was: the row at the top of the screen after it.
    state.counters[label + "worst_cpu_row"] =
        (firstOffset + 100.0 * static_cast<double>(worst - steps.cpu.begin())) / 330;
    steps.report(state, label);
    state.counters["rows_held"] = static_cast<double>(timeline().feedDataArray().rowsHeld());
    state.counters["rss_mb"] = BenchFixture::residentMegabytes();
}

// The timeline over that many cached secrets, read again, counted whole, and every background
// drawn once, as after the first screens of any list.
TableView* timelineWarmedOver(int64_t secrets) {
    useCacheOf(secrets);
    timeline().reloadFromCache();
    finishCounting();
    TableView* table = timeline().feedTableView();
    for (int section = 0; section < 40; ++section)
        table->scrollToRowAtIndexPath({section, 0});
    return table;
}

// Whole frames (the step, the event loop's work and the paint) over 3,000 rows from the top
// (range 1 = 0) or from the end (range 1 = 1) of the list.
void BM_ScrollFrames(benchmark::State& state) {
    TableView* table = timelineWarmedOver(state.range(0));
    const double span = 3'000 * 330.0;
    const double from = state.range(1) ? table->contentHeight() - span : 0;
    Steps steps;
    for (auto _ : state) {
        for (double y = from; y < from + span; y += 100) {
            steps.time([&] {
                table->setContentOffset(y);
                QCoreApplication::processEvents();
            });
        }
    }
    table->setContentOffset(0);
    reportSteps(state, steps, from);
}
BENCHMARK(BM_ScrollFrames)
    ->Args({1'000'000, 0})
    ->Args({1'000'000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The whole list from top to bottom in 100-point steps, each step timed on its own: the rows
// read, configured and laid out. Painting is left out (the window does not update), so a
// million steps take half a minute; what the event loop would do between frames (posted
// events, deferred deletes) is done after every step. Each step's wall time and its own CPU
// time are kept. This virtual machine also stalls any thread now and then (a plain loop of
// 5 µs steps sees ~1 step a second above 4 ms, up to ~35 ms of "CPU" time), so the list is
// scrolled three times and each step counts with its least time ("min_"); the worst of any
// single pass is reported beside it ("any_").
void BM_ScrollWholeList(benchmark::State& state) {
    TableView* table = timelineWarmedOver(state.range(0));
    timelineWindow()->setUpdatesEnabled(false);
    const auto count = static_cast<std::size_t>(table->contentHeight() / 100) + 1;
    Steps least;
    least.wall.assign(count, std::numeric_limits<float>::max());
    least.cpu.assign(count, std::numeric_limits<float>::max());
    float anyWall = 0, anyCpu = 0;
    for (auto _ : state) {
        for (int pass = 0; pass < 3; ++pass) {
            Steps steps;
            steps.wall.reserve(count);
            steps.cpu.reserve(count);
            for (double y = 0; y < table->contentHeight(); y += 100) {
                steps.time([&] {
                    table->setContentOffset(y);
                    QCoreApplication::sendPostedEvents();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                });
            }
            for (std::size_t i = 0; i < steps.wall.size(); ++i) {
                least.wall[i] = std::min(least.wall[i], steps.wall[i]);
                least.cpu[i] = std::min(least.cpu[i], steps.cpu[i]);
            }
            anyWall = std::max(anyWall, *std::max_element(steps.wall.begin(), steps.wall.end()));
            anyCpu = std::max(anyCpu, *std::max_element(steps.cpu.begin(), steps.cpu.end()));
            table->setContentOffset(0);
        }
    }
    least.wall.resize(std::min(count, least.wall.size()));
    timelineWindow()->setUpdatesEnabled(true);
    state.counters["cells"] = table->cellsCreated();
    state.counters["any_wall_worst_us"] = static_cast<double>(anyWall);
    state.counters["any_cpu_worst_us"] = static_cast<double>(anyCpu);
    reportSteps(state, least, 0, "min_");
}
BENCHMARK(BM_ScrollWholeList)
    ->Arg(10'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
