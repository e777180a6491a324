// A secret with 1,000 and with 100,000 comments: opening its detail screen (reading, measuring
// and laying out the comments) and scrolling through them with the time of every step,
// offscreen.
#include <benchmark/benchmark.h>
#include <QApplication>

#include <algorithm>

#include "BenchFixture.h"
#include "SeedCache.h"
#include "model/Comment.h"
#include "model/Feed.h"
#include "screens/feed/DetailSecretViewController.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"

namespace {

constexpr uint64_t kSecret = 42;

std::shared_ptr<Feed>& secret() {
    static std::shared_ptr<Feed> feed;
    return feed;
}

// One home per thread length, seeded once: the secret in the timeline's cache, its comments
// written straight into the database file.
void useThreadOf(int64_t comments) {
    static int64_t current = -1;
    if (current == comments) return;
    const bool fresh = BenchFixture::useHome(QStringLiteral("detail-%1").arg(comments));
    auto feed = std::make_shared<Feed>();
    feed->feedId = kSecret;
    feed->contentStr = QStringLiteral("一个有很多评论的秘密");
    feed->imageStr = QStringLiteral("img_secretCell_background_5");
    feed->addressStr = QStringLiteral("朋友圈");
    feed->commentNum = static_cast<uint32_t>(comments);
    if (fresh) {
        feed->synchronize();
        seedCachedComments(UserDataBaseManager::sharedInstance().filePath(), BenchFixture::kUser,
                           kSecret, comments);
    }
    secret() = feed;
    current = comments;
}

NavigationController* stack() {
    static NavigationController* navigation = [] {
        auto* window = new PhoneWindow;
        window->show();
        window->setRootViewController(new ViewController, true);
        QApplication::processEvents();
        return qobject_cast<NavigationController*>(window->rootWidget());
    }();
    return navigation;
}

DetailSecretViewController* openDetail() {
    auto* detail = new DetailSecretViewController;
    detail->setSignalFeed(secret());
    stack()->pushViewController(detail, false);
    return detail;
}

// What the event loop does between two frames: layouts, the painting of what changed, deletions.
void frame() {
    QCoreApplication::sendPostedEvents();
}

void closeDetail() {
    stack()->popViewControllerAnimated(false);
    frame();
    // The popped screen is deleted later, which only an event loop or this does: without it
    // every screen opened stayed in memory to the end of the run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// From the tap to the screen's first frame: the comments counted, the table's geometry built
// (estimated heights), the rows near the view read and measured, filled and painted.
void BM_OpenSecret(benchmark::State& state) {
    useThreadOf(state.range(0));
    for (auto _ : state) {
        DetailSecretViewController* detail = openDetail();
        frame();
        benchmark::DoNotOptimize(detail->detailTableView()->contentHeight());
        state.PauseTiming();
        state.counters["rows"] = static_cast<double>(detail->dataArray().size());
        state.counters["rows_held"] = BenchFixture::rowsHeld(detail->dataArray());
        state.counters["rows_measured"] =
            static_cast<double>(detail->detailTableView()->measuredRowCount());
        state.counters["rss_mb"] = BenchFixture::residentMegabytes();
        closeDetail();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSecret)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Reading the list from the database again once the sizes are known.
void BM_RedrawFromTheDatabase(benchmark::State& state) {
    useThreadOf(state.range(0));
    DetailSecretViewController* detail = openDetail();
    frame();
    for (auto _ : state) {
        detail->feedDetailDataFromDB();
        frame();
    }
    closeDetail();
}
BENCHMARK(BM_RedrawFromTheDatabase)->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// Scrolling the thread in 100-point steps, a frame each (rows filled, cells reused, the screen
// painted), each step timed: from the top and up to the end, 1,000 steps each way at most
// (a painted frame costs about a millisecond), with a jump between.
void BM_ScrollComments(benchmark::State& state) {
    useThreadOf(state.range(0));
    DetailSecretViewController* detail = openDetail();
    frame();
    TableView* table = detail->detailTableView();
    BenchFixture::Steps steps;
    for (auto _ : state) {
        steps.scrollFromBothEnds(table->maxContentOffset(), [&](double y) {
            table->setContentOffset(y);
            frame();
        });
        table->setContentOffset(0);
        frame();
    }
    steps.report(state);
    state.counters["cells"] = table->cellsCreated();
    state.counters["rows_held"] = BenchFixture::rowsHeld(detail->dataArray());
    state.counters["rows_measured"] = static_cast<double>(table->measuredRowCount());
    state.counters["rss_mb"] = BenchFixture::residentMegabytes();
    closeDetail();
}
BENCHMARK(BM_ScrollComments)
    ->Arg(1'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
