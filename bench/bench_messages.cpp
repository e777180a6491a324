// The messages grid over caches of 10,000 and 100,000 collected secrets, offscreen: opening
// the grid (the work before its first frame) and scrolling it with the time of every step.
#include <benchmark/benchmark.h>
#include <QApplication>

#include <algorithm>

#include "BenchFixture.h"
#include "SeedCache.h"
#include "screens/feed/MainViewController.h"
#include "screens/messages/MessageViewController.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/lists/GridView.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"

namespace {

// The messages screen on the timeline in a phone window (no server: nothing answers).
MessageViewController* messagesScreen() {
    static MessageViewController* screen = [] {
        auto* phone = new PhoneWindow;
        phone->show();
        MainViewController::showAsRoot();
        auto* messages = new MessageViewController;
        phone->topViewController()->navigationController()->pushViewController(messages, false);
        QApplication::processEvents();
        return messages;
    }();
    return screen;
}

template <class List>
void finishCounting(const List& list) {
    if constexpr (requires { list.isCounting(); })
        while (list.isCounting())
            QApplication::processEvents();
}

void useCollectionOf(int64_t secrets) {
    static int64_t current = -1;
    if (current == secrets) return;
    if (BenchFixture::useHome(QStringLiteral("messages-%1").arg(secrets)))
        seedCachedSecrets(UserDataBaseManager::sharedInstance().filePath(), BenchFixture::kUser,
                          secrets, 1, "FEEDCOLLECT");
    current = secrets;
    MainViewController::sharedInstance().reloadFromCache();
    messagesScreen()->messageFetchDataFromDB();
    finishCounting(messagesScreen()->messageDataArray());
}

// What opening the grid does before its first frame: the list read (or counted as far as the
// first frame needs), the grid's frames laid out, the tiles on screen configured.
void BM_OpenCollectedGrid(benchmark::State& state) {
    useCollectionOf(state.range(0));
    MessageViewController* messages = messagesScreen();
    for (auto _ : state)
        messages->messageFetchDataFromDB();
    state.counters["rows_held"] = BenchFixture::rowsHeld(messages->messageDataArray());
    finishCounting(messages->messageDataArray());
    state.counters["secrets"] = static_cast<double>(messages->messageDataArray().size());
    state.counters["rss_mb"] = BenchFixture::residentMegabytes();
}
BENCHMARK(BM_OpenCollectedGrid)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The grid in 100-point steps, each step timed (tiles read, configured and reused, then what
// the event loop does between frames, painting included): from the top and up to the end,
// 1,000 steps each way at most, with a jump between.
void BM_ScrollCollectedGrid(benchmark::State& state) {
    useCollectionOf(state.range(0));
    GridView* grid = messagesScreen()->messageCollectView();
    BenchFixture::Steps steps;
    for (auto _ : state) {
        steps.scrollFromBothEnds(grid->contentHeight() - grid->viewport()->height(), [&](double y) {
            grid->setContentOffset(y);
            QCoreApplication::sendPostedEvents();
        });
        grid->setContentOffset(0);
    }
    steps.report(state);
    state.counters["tiles"] = grid->cellsCreated();
    state.counters["rows_held"] = BenchFixture::rowsHeld(messagesScreen()->messageDataArray());
    state.counters["rss_mb"] = BenchFixture::residentMegabytes();
}
BENCHMARK(BM_ScrollCollectedGrid)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace
