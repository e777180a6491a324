/*
 * Tests of the messages screen: the grid of collected secrets laid out two to a row, how tiles
 * draw, the fetch sent on each appearance, merging the reply into the local table, the fading
 * empty-list notice, failed replies, the back button and the one-time tip. Most tests seed
 * FEEDCOLLECT with store, open the screen with openMessages, answer its FetchCollectedFeeds
 * request using collectedBody, then check messageDataArray, the grid and noticeAlpha.
 */
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QTest>

#include "model/UserInfo.h"
#include "panels/ShareBlurView.h"
#include "panels/Tips.h"
#include "screens/MessagesFixture.h"
#include "screens/feed/DetailSecretViewController.h"
#include "screens/feed/MainViewController.h"
#include "screens/messages/MessageCollectionCell.h"
#include "screens/messages/MessageViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/BalancedLabel.h"
#include "toolkit/controls/RemoteImageView.h"
#include "toolkit/lists/GridView.h"
#include "toolkit/navigation/NavigationController.h"

namespace {

using MessagesTest = MessagesFixture;

// Ids run from 1 to count and the background index is i % 12, so secret 12 gets background_0; e.g.
// count 13 gives backgrounds 1 to 11, then 0, then 1.
std::vector<MessagesFixture::Secret> numbered(int count, uint64_t owner = 21) {
    std::vector<MessagesFixture::Secret> secrets;
    for (int i = 1; i <= count; ++i)
        secrets.push_back({static_cast<uint64_t>(i), QStringLiteral("收藏 %1").arg(i),
                           QStringLiteral("img_secretCell_background_%1").arg(i % 12), owner});
    return secrets;
}

QString tileText(GridView* grid, const IndexPath& at) {
    GridViewCell* cell = grid->cellForItemAtIndexPath(at);
    // An empty string when the grid has no cell at that path.
    return cell ? cell->findChild<QLabel*>(QStringLiteral("contentLabel"))->text() : QString();
}

}  // namespace

TEST_F(MessagesTest, TheGridHasTwoTilesARowAndALastRowOfOneForAnOddCount) {
    struct Case {
        int secrets;
        int sections;
        int lastRowTiles;
    };
    // Each case gives the number of secrets, then the rows (sections) and the tiles in the last
    // row: n secrets make (n + 1) / 2 rows, e.g. 5 gives 3 rows ending in one tile, and 0 gives no
    // rows, which skips the last-row check.
    for (const Case& c :
         {Case{0, 0, 0}, Case{1, 1, 1}, Case{2, 1, 2}, Case{5, 3, 1}, Case{6, 3, 2}}) {
        // The table is not emptied between cases and ids restart at 1, so each case's expected
        // layout relies on a row with an existing id not being stored a second time.
        store(QStringLiteral("FEEDCOLLECT"), numbered(c.secrets));
        // A bare controller with no navigation stack and no reply, so the grid shows only the
        // cached rows.
        MessageViewController messages;
        messages.loadViewIfNeeded();
        GridView* grid = messages.messageCollectView();
        EXPECT_EQ(grid->numberOfSections(), c.sections) << c.secrets;
        if (c.sections > 0) {
            EXPECT_EQ(grid->numberOfItemsInSection(c.sections - 1), c.lastRowTiles) << c.secrets;
        }
        // Every row except the last holds two tiles.
        for (int s = 0; s + 1 < c.sections; ++s)
            EXPECT_EQ(grid->numberOfItemsInSection(s), 2) << c.secrets;
    }
}

TEST_F(MessagesTest, FiveCachedSecretsShowAtOnceInAscendingOrderOnSquareTiles) {
    store(QStringLiteral("FEEDCOLLECT"), {{5, QStringLiteral("五")},
                                          {2, QStringLiteral("二")},
                                          {9, QStringLiteral("九")},
                                          {1, QStringLiteral("一")},
                                          {7, QStringLiteral("七")}});
    // The {} image gives an empty string instead of the default picture; this row belongs to
    // kOther and must not reach the list.
    store(QStringLiteral("FEEDCOLLECT"), {{8, QStringLiteral("别人的"), {}, kOther}});
    MessageViewController* messages = openMessages();
    GridView* grid = messages->messageCollectView();
    ASSERT_EQ(messages->messageDataArray().size(), 5u) << "only the signed-in user's rows";
    EXPECT_EQ(grid->numberOfSections(), 3);
    // Tiles follow ascending id and fill each row left to right on a 160-point grid: id 1 at
    // (0,0), id 2 at (0,1), id 5 at (1,0), and id 9 at (2,0), whose frame starts at y = 320.
    const std::vector<std::pair<IndexPath, QString>> tiles{
        {{0, 0}, "一"}, {{0, 1}, "二"}, {{1, 0}, "五"}, {{1, 1}, "七"}, {{2, 0}, "九"}};
    for (const auto& [at, text] : tiles) {
        EXPECT_EQ(grid->frameForItemAtIndexPath(at),
                  QRectF(at.row * 160, at.section * 160, 160, 160))
            << at.section << "," << at.row;
        EXPECT_EQ(tileText(grid, at), text);
    }
    EXPECT_EQ(grid->frameForItemAtIndexPath({2, 1}), QRectF()) << "no right tile in the last row";
    EXPECT_EQ(messages->navigationItem().title, QStringLiteral("星笺"));
}

TEST_F(MessagesTest, TilesDrawPhotosBackgroundsAndTheBackgroundOfTwelve) {
    struct Case {
        QString imageStr;
        QString url;          // loaded as a photo
        QString placeholder;  // otherwise the built-in picture
    };
    // A URL is loaded as the photo's address; an empty string sets neither an address nor a
    // checked placeholder; background_12 shows the picture of background_2, while background_7
    // shows itself.
    for (const Case& c : {
             Case{"http://127.0.0.1:9/p.jpg", "http://127.0.0.1:9/p.jpg", {}},
             Case{{}, {}, {}},
             Case{"img_secretCell_background_12", {}, "img_secretCell_background_2"},
             Case{"img_secretCell_background_7", {}, "img_secretCell_background_7"},
         }) {
        MessageCollectionCell tile;
        auto feed = std::make_shared<Feed>();
        feed->contentStr = QStringLiteral("一句话");
        feed->imageStr = c.imageStr;
        tile.setCellFeed(feed);
        EXPECT_EQ(tile.cellFeed(), feed);
        EXPECT_EQ(tile.contentLabel()->text(), QStringLiteral("一句话"));
        EXPECT_EQ(tile.contentLabel()->font().pixelSize(), 14);
        EXPECT_EQ(tile.BGImageView()->imageURL(), QUrl(c.url)) << c.imageStr.toStdString();
        if (!c.placeholder.isEmpty()) {
            EXPECT_EQ(tile.BGImageView()->image(), imageNamed(c.placeholder).toImage())
                << c.imageStr.toStdString();
        }
    }
    EXPECT_EQ(
        LogicManager::sharedInstance().getPersistenceIntegerWithKey(SettingsKeys::feedCollect), 2);
}

TEST_F(MessagesTest, ATilesTextIsBalancedAndReadableOnAnyPicture) {
    MessageCollectionCell tile;
    auto feed = std::make_shared<Feed>();
    feed->contentStr = QStringLiteral("二十五岁，第一次觉得自己可以照顾好自己。");
    tile.setCellFeed(feed);
    const QStringList lines = tile.contentLabel()->lines();
    ASSERT_GE(lines.size(), 2);
    // Starting shortest at the first line's length and longest at 0 lets the loop find both in one
    // pass.
    qsizetype shortest = lines.first().size(), longest = 0;
    for (const QString& line : lines) {
        shortest = std::min(shortest, line.size());
        longest = std::max(longest, line.size());
    }
    // The shortest line must be at least half the longest; e.g. lines of 12 and 5 characters fail,
    // since 10 < 12.
    EXPECT_GE(2 * shortest, longest) << lines.join(u'|').toStdString() << ": no lone last word";

    QImage pale(320, 320, QImage::Format_RGB32);
    pale.fill(QColor(0xF4, 0xFA, 0xF7));
    // A flat pale fill stands in for any bright photo; the view must give it a veil above 0.5.
    tile.BGImageView()->setPlaceholderImage(pale);
    EXPECT_GT(tile.BGImageView()->veil(), 0.5) << "white text on a pale picture";
}

TEST_F(MessagesTest, EveryAppearanceAsksTheServerAndTheReplyIsStoredAndShown) {
    store(QStringLiteral("FEEDCOLLECT"), {{3, QStringLiteral("旧的")}});
    MessageViewController* messages = openMessages();
    Package sent = waitForRequest(Operation::FetchCollectedFeeds);
    // Reading starts from the beginning: the user id first, then the token given to signInAs.
    sent.reset();
    EXPECT_EQ(sent.readInt64(), kMe);
    EXPECT_EQ(sent.readString(), "k21");
    reply(sent, [](Package& body) {
        // Id 3 is already cached and gets new text, id 4 is sent twice, and id 6 carries a photo
        // address; the list comes out as ids 3, 4, 6.
        collectedBody(body, {{3, "还是旧的", "id:7"},
                             {4, "新的", "id:15"},
                             {4, "新的", "id:15"},
                             {6, "照片", "http://127.0.0.1:9/a.jpg"}});
    });
    ASSERT_EQ(messages->messageDataArray().size(), 3u) << "one row for a secret sent twice";
    EXPECT_EQ(rowCount(QStringLiteral("FEEDCOLLECT"), kMe), 3u);
    const auto& list = messages->messageDataArray();
    EXPECT_EQ(list[0]->contentStr, QStringLiteral("还是旧的"));
    // "id:7" is turned into background_7, "id:15" into a random background from 0 to 11, and the
    // photo URL is kept unchanged.
    EXPECT_EQ(list[0]->imageStr, QStringLiteral("img_secretCell_background_7"));
    // section('_', -1) takes the text after the last underscore, e.g.
    // "img_secretCell_background_9" gives 9.
    const int random = list[1]->imageStr.section('_', -1).toInt();
    EXPECT_TRUE(list[1]->imageStr.startsWith(QStringLiteral("img_secretCell_background_")));
    EXPECT_TRUE(random >= 0 && random <= 11) << list[1]->imageStr.toStdString();
    EXPECT_EQ(list[2]->imageStr, QStringLiteral("http://127.0.0.1:9/a.jpg"));
    // The third secret is the first tile of the second row.
    EXPECT_EQ(tileText(messages->messageCollectView(), {1, 0}), QStringLiteral("照片"));
    EXPECT_EQ(messages->noticeAlpha(), 0.0);

    // A tile opens its very secret; coming back asks again.
    server().clearRequests();
    // Tile {0, 1} is the second tile of the first row, which is list[1] (id 4); 0.4 seconds lets
    // the push animation finish.
    messages->didSelectItemAtIndexPath(*messages->messageCollectView(), {0, 1});
    advance(0.4);
    auto* detail = qobject_cast<DetailSecretViewController*>(screen());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->signalFeed(), list[1]);
    screen()->navigationController()->popViewControllerAnimated(false);
    // Popping back makes the messages screen appear again, and that appearance sends a new fetch.
    EXPECT_FALSE(waitForRequest(Operation::FetchCollectedFeeds).bytes().empty());
}

TEST_F(MessagesTest, AnEmptyListFadesTheNoticeInAndKeepsTheCachedTiles) {
    store(QStringLiteral("FEEDCOLLECT"), numbered(2));
    MessageViewController* messages = openMessages();
    QLabel* notice = messages->noticeLabel();
    EXPECT_EQ(notice->text(), QStringLiteral("没有新通知"));
    EXPECT_EQ(notice->geometry(), QRect(110, 200, 100, 40));
    EXPECT_EQ(messages->noticeAlpha(), 0.0);
    // After an empty reply, the notice is part-way through its fade at 0.5 seconds and fully shown
    // by 1.05; the two cached tiles stay.
    reply(waitForRequest(Operation::FetchCollectedFeeds),
          [](Package& body) { collectedBody(body, {}); });
    advance(0.5);
    EXPECT_GT(messages->noticeAlpha(), 0.2);
    EXPECT_LT(messages->noticeAlpha(), 0.8);
    advance(0.55);
    EXPECT_EQ(messages->noticeAlpha(), 1.0);
    EXPECT_EQ(messages->messageDataArray().size(), 2u);

    // It stays until a reply brings a secret.
    server().clearRequests();
    // Calling the fetch directly sends a second request; a reply with one new secret adds a row
    // and hides the notice at once, with no clock advance.
    messages->messageFetchDataFromNetWork();
    reply(waitForRequest(Operation::FetchCollectedFeeds), [](Package& body) {
        collectedBody(body, {{9, "来了"}});
    });
    EXPECT_EQ(messages->noticeAlpha(), 0.0);
    EXPECT_EQ(messages->messageDataArray().size(), 3u);
}

TEST_F(MessagesTest, AFailedReplyChangesNothingAndSaysNothing) {
    store(QStringLiteral("FEEDCOLLECT"), numbered(1));
    MessageViewController* messages = openMessages();
    // Each negative code comes with a count of 0; none of them may change the list, show an alert
    // or bring up the notice.
    for (int32_t code : {-1, -2, -3}) {
        server().clearRequests();
        messages->messageFetchDataFromNetWork();
        reply(waitForRequest(Operation::FetchCollectedFeeds), [code](Package& body) {
            body.appendInt32(static_cast<uint32_t>(code));
            body.appendInt32(0);
        });
    }
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(messages->noticeAlpha(), 0.0);
    EXPECT_EQ(messages->messageDataArray().size(), 1u);
}

TEST_F(MessagesTest, TheBackButtonPopsToTheTimeline) {
    openMessages();
    window->findChild<QPushButton*>(QStringLiteral("messageGoBack"))->click();
    advance(0.4);
    EXPECT_EQ(screen(), &timeline());
}

TEST_F(MessagesTest, TheTipComesOnceTheFirstTimeTheGridShowsASecret) {
    LogicManager& hub = LogicManager::sharedInstance();
    // Clearing the value SetUp stored lets the tip appear again.
    hub.setPersistenceData(QVariant(), SettingsKeys::feedCollected);
    // Finds a visible overlay that carries a tip anywhere under the window.
    auto tipOverlay = [this]() -> ShareBlurView* {
        for (ShareBlurView* overlay : window->findChildren<ShareBlurView*>())
            if (overlay->tip() && overlay->isVisible()) return overlay;
        return nullptr;
    };
    MessageViewController* messages = openMessages();
    // With no secret cached and no reply yet, the grid has nothing for the tip to point at.
    advance(0.4);
    EXPECT_EQ(tipOverlay(), nullptr) << "nothing to point at yet";
    reply(waitForRequest(Operation::FetchCollectedFeeds), [](Package& body) {
        collectedBody(body, {{4, "第一条"}});
    });
    // The tip appears as soon as the reply with one secret is handled, with no clock advance, and
    // the stored value becomes 2.
    ShareBlurView* overlay = tipOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->parentWidget(), messages->navigationController());
    EXPECT_EQ(overlay->tip()->contentStr(), MessageViewController::kTipText);
    EXPECT_EQ(overlay->tip()->pos(), QPoint(0, 235));
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(SettingsKeys::feedCollected), 2);
    overlay->tip()->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
    // 0.6 seconds lets the overlay leave after OK.
    advance(0.6);
    EXPECT_EQ(tipOverlay(), nullptr);

    screen()->navigationController()->popViewControllerAnimated(false);
    // The reply stored id 4, so the new screen shows a cached secret at once, yet the stored 2
    // keeps the tip away.
    openMessages();
    advance(0.4);
    EXPECT_EQ(tipOverlay(), nullptr) << "only once";
}
