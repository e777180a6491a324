// A secret with 1,000 comments: opening its detail screen (reading, measuring and laying out
// the comments) and scrolling through all of them, offscreen.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTemporaryDir>

#include "core/ApplicationHome.h"
#include "model/Comment.h"
#include "model/Feed.h"
#include "model/UserInfo.h"
#include "screens/feed/DetailSecretViewController.h"
#include "services/LogicManager.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"

namespace {

constexpr int kComments = 1'000;
constexpr uint64_t kSecret = 42;

const char* const kTexts[] = {
    "抱抱你",
    "我也是这样，慢慢就好了",
    "楼主加油！一切都会过去的，相信自己，明天会更好",
    "哈哈哈哈哈哈笑死我了",
    "其实我也一直想说同样的话，但是一直没有勇气。看到你说出来，感觉心里轻松了很多，谢谢你",
};

std::shared_ptr<Feed> seed() {
    UserInfo& myself = UserInfo::myselfInstance();
    myself.userId = 7;
    myself.userKey = QStringLiteral("bench-key");
    myself.synchronize();
    auto feed = std::make_shared<Feed>();
    feed->DBUid = 7;
    feed->feedId = kSecret;
    feed->contentStr = QStringLiteral("一个有一千条评论的秘密");
    feed->imageStr = QStringLiteral("img_secretCell_background_5");
    feed->addressStr = QStringLiteral("朋友圈");
    feed->commentNum = kComments;
    feed->synchronize();
    UserDataBaseManager::sharedInstance().executeUpdate(QStringLiteral("BEGIN"));
    for (int i = 1; i <= kComments; ++i) {
        Comment comment;
        comment.feedId = kSecret;
        comment.commentId = static_cast<uint64_t>(i);
        // Every text different, as in a real thread: each is measured once.
        comment.comment = QString::fromUtf8(kTexts[i % 5]) + QStringLiteral(" #%1").arg(i);
        comment.floorNum = static_cast<uint32_t>(i);
        comment.avatarId = static_cast<uint32_t>(i % 21);
        comment.createTime = 1'800'000'000 - static_cast<uint32_t>(i * 60);
        comment.synchronize();
    }
    UserDataBaseManager::sharedInstance().executeUpdate(QStringLiteral("COMMIT"));
    return feed;
}

std::shared_ptr<Feed>& secret() {
    static std::shared_ptr<Feed> feed;
    return feed;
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
}

// From the tap to the screen's first frame: 1,000 comments read from the database, each text
// measured, the table's geometry built, the first screenful of rows filled and painted.
void BM_OpenSecretWithThousandComments(benchmark::State& state) {
    for (auto _ : state) {
        DetailSecretViewController* detail = openDetail();
        frame();
        benchmark::DoNotOptimize(detail->detailTableView()->contentHeight());
        state.PauseTiming();
        state.counters["rows"] = static_cast<double>(detail->dataArray().size());
        closeDetail();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenSecretWithThousandComments)->Unit(benchmark::kMillisecond);

// Redrawing from the database once the sizes are known (what every detail reply does).
void BM_RedrawThousandCommentsFromTheDatabase(benchmark::State& state) {
    DetailSecretViewController* detail = openDetail();
    frame();
    for (auto _ : state) {
        detail->feedDetailDataFromDB();
        frame();
    }
    closeDetail();
}
BENCHMARK(BM_RedrawThousandCommentsFromTheDatabase)->Unit(benchmark::kMillisecond);

// Scrolling the whole thread top to bottom in 100-point steps, a frame each: rows filled,
// cells reused, the screen painted.
void BM_ScrollThousandComments(benchmark::State& state) {
    DetailSecretViewController* detail = openDetail();
    frame();
    TableView* table = detail->detailTableView();
    for (auto _ : state) {
        for (double y = 0; y < table->maxContentOffset(); y += 100) {
            table->setContentOffset(y);
            frame();
        }
        table->setContentOffset(0);
        frame();
    }
    state.counters["cells"] = table->cellsCreated();
    state.counters["steps"] = table->maxContentOffset() / 100;
    closeDetail();
}
BENCHMARK(BM_ScrollThousandComments)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_LOGGING_RULES", "default.debug=false");  // one line per row created otherwise
    QApplication app(argc, argv);
    QTemporaryDir home;
    ApplicationHome::setPath(home.path());
    LogicManager::sharedInstance().reloadSettings();
    UserDataBaseManager::sharedInstance().open();
    UserInfo::reloadMyselfInstance();
    secret() = seed();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
