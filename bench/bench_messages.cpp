// The messages grid over a large cache: reading 10,000 collected secrets into the grid and
// scrolling through all of them, offscreen.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>

#include "core/ApplicationHome.h"
#include "model/Feed.h"
#include "model/UserInfo.h"
#include "screens/feed/MainViewController.h"
#include "screens/messages/MessageViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/lists/GridView.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"

namespace {

constexpr int kSecrets = 10'000;

void seed() {
    UserInfo& myself = UserInfo::myselfInstance();
    myself.userId = 7;
    myself.userKey = QStringLiteral("bench-key");
    myself.synchronize();
    LogicManager& hub = LogicManager::sharedInstance();
    hub.setPersistenceData(4, SettingsKeys::PhoneBook);
    hub.setPersistenceData(2, SettingsKeys::feedCollected);  // no tip over the grid
    UserDataBaseManager::sharedInstance().executeUpdate(QStringLiteral("BEGIN"));
    for (int i = 1; i <= kSecrets; ++i) {
        Feed feed;
        feed.DBUid = 7;
        feed.feedId = static_cast<uint64_t>(i);
        feed.contentStr = QStringLiteral("第%1条收藏：今天终于鼓起勇气和她说了心里话").arg(i);
        feed.imageStr = QStringLiteral("img_secretCell_background_%1").arg(i % 12);
        feed.addressStr = QStringLiteral("朋友圈");
        feed.synchronize(QStringLiteral("FEEDCOLLECT"));
    }
    UserDataBaseManager::sharedInstance().executeUpdate(QStringLiteral("COMMIT"));
}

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

// Reading the 10,000 stored secrets into the list and laying out the grid's tiles.
void BM_LoadTenThousandCollectedSecrets(benchmark::State& state) {
    MessageViewController* messages = messagesScreen();
    for (auto _ : state)
        messages->messageFetchDataFromDB();
    state.counters["secrets"] = static_cast<double>(messages->messageDataArray().size());
}
BENCHMARK(BM_LoadTenThousandCollectedSecrets)->Unit(benchmark::kMillisecond);

// Scrolling the whole grid in 100-point steps: tiles configured and reused.
void BM_ScrollTenThousandCollectedSecrets(benchmark::State& state) {
    GridView* grid = messagesScreen()->messageCollectView();
    for (auto _ : state) {
        for (double y = 0; y < grid->contentHeight(); y += 100)
            grid->setContentOffset(y);
        grid->setContentOffset(0);
    }
    state.counters["tiles"] = grid->cellsCreated();
    state.counters["steps"] = grid->contentHeight() / 100;
}
BENCHMARK(BM_ScrollTenThousandCollectedSecrets)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir home;
    ApplicationHome::setPath(home.path());
    LogicManager::sharedInstance().reloadSettings();
    UserDataBaseManager::sharedInstance().open();
    UserInfo::reloadMyselfInstance();
    seed();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
