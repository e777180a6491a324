/*
 * Drives the feed screen's row panels in tests. The fixture stores two secrets for user 7, shows
 * the main view controller as root and reads the feed from the database. Each test then taps
 * buttons on a row's overlay and checks what reached the WXApi and WeiboSDK fakes, the message
 * composer, the request log, alerts and logged events. Rows are fetched through the table, which
 * scrolls them on screen first, and overlays are found as direct children of a cell's content
 * view. feedIdOf reads the feed id back out of a sent request. Two standalone tests lay out Tips
 * without the fixture.
 */
#include <QLabel>
#include <QPointer>

#include "core/NotificationCenter.h"
#include "core/ServerConfig.h"
#include "model/UserInfo.h"
#include "net/InvocationManager.h"
#include "panels/CellShareView.h"
#include "panels/InviteFriends.h"
#include "panels/MainAgainstView.h"
#include "panels/ReportReasonView.h"
#include "panels/ShareBlurView.h"
#include "panels/Tips.h"
#include "platform/WXApi.h"
#include "platform/WeiboSDK.h"
#include "screens/ScreenTest.h"
#include "screens/feed/MainViewCell.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/MessageComposeViewController.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/NetworkNotice.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {

// The timeline with secrets 1 and 2 (2 on top).
class FeedPanelsTest : public ScreenTest {
  protected:
    // Both feeds are written with synchronize before the controller loads, so fetchFeedsDataFromDB
    // finds them. The tests expect section 0 to show secret 2 and section 1 to show secret 1.
    void SetUp() override {
        ScreenTest::SetUp();
        signInAs(7, QStringLiteral("k7"));
        for (uint64_t id : {1u, 2u}) {
            Feed feed;
            feed.DBUid = 7;
            feed.feedId = id;
            feed.contentStr = QStringLiteral("秘密%1").arg(id);
            feed.imageStr = QStringLiteral("img_secretCell_background_1");
            feed.synchronize();
        }
        MainViewController::showAsRoot();
        main().fetchFeedsDataFromDB();
        removeOverlays(main().feedTableView());
        settle();
        // Requests sent while the screen loaded are dropped, so counts such as
        // requestsFor(...).size() start from zero in every test.
        server().clearRequests();
    }
    MainViewController& main() { return MainViewController::sharedInstance(); }
    // Scrolls first so the table has a live cell for the section. If no cell comes back, it
    // records a non-fatal failure naming the section and still returns the pointer, which may then
    // be null.
    MainViewCell* row(int section) {
        TableView* table = main().feedTableView();
        table->scrollToRowAtIndexPath({section, 0});
        auto* cell = qobject_cast<MainViewCell*>(table->cellForRowAtIndexPath({section, 0}));
        EXPECT_NE(cell, nullptr) << "section " << section;
        return cell;
    }
    // Searches only direct children of the content view, so an overlay nested deeper is not
    // returned. Returns null when the cell has none.
    static ShareBlurView* overlayOn(MainViewCell* cell) {
        return cell->contentView()->findChild<ShareBlurView*>(QString(),
                                                              Qt::FindDirectChildrenOnly);
    }
    // Finds the button by object name among all descendants of the panel, then clicks it.
    static void press(QWidget* panel, const char* name) {
        panel->findChild<QPushButton*>(QLatin1String(name))->click();
    }
};

// Takes the package by value and rewinds it before reading. It skips a leading 64-bit value and a
// string, and reads the next 64-bit value as the feed id.
uint64_t feedIdOf(Package request) {
    request.reset();
    request.readInt64();
    request.readString();
    return request.readInt64();
}

}  // namespace

// Presses the three share buttons in turn on row 0, which shows secret 2. WXApi must get two
// requests, scene 0 then scene 1, with title and description in opposite slots. WeiboSDK must get
// one request. Each request carries the link LogicManager::shareLink builds from 1, 2 and a
// channel tag: "wx" for WXApi and "wb" for WeiboSDK.
TEST_F(FeedPanelsTest, ShareHandlersSendTheSecretWithTheirOwnTitles) {
    WXApi::clearSentRequests();
    WeiboSDK::clearSentRequests();
    // The installed flag is set before the presses and set back to false after them, so later
    // tests do not inherit it.
    WeiboSDK::setWeiboAppInstalled(true);
    MainViewCell* cell = row(0);
    cell->findChild<QPushButton*>(QStringLiteral("cellShareBtn"))->click();
    ShareBlurView* overlay = overlayOn(cell);
    ASSERT_NE(overlay, nullptr);
    ASSERT_NE(overlay->cellShare(), nullptr);
    EXPECT_EQ(overlay->geometry(), QRect(0, 0, 320, 320));
    for (const char* name : {"wechatBtn", "weChatCircleBtn", "weiboBtn"})
        press(overlay->cellShare(), name);
    WeiboSDK::setWeiboAppInstalled(false);

    const QString link = LogicManager::shareLink(1, 2, QStringLiteral("wx"));
    ASSERT_EQ(WXApi::sentRequests().size(), 2u);
    const SendMessageToWXReq& chat = WXApi::sentRequests()[0];
    EXPECT_EQ(chat.scene, 0);
    EXPECT_EQ(chat.message.title, QStringLiteral("来自星笺的分享"));
    EXPECT_EQ(chat.message.description, QStringLiteral("秘密2"));
    EXPECT_EQ(chat.message.mediaObject.url, link);
    const SendMessageToWXReq& circle = WXApi::sentRequests()[1];
    EXPECT_EQ(circle.scene, 1);
    EXPECT_EQ(circle.message.title, QStringLiteral("秘密2")) << "title and description swapped";
    EXPECT_EQ(circle.message.description, QStringLiteral("来自星笺的分享"));
    ASSERT_EQ(WeiboSDK::sentRequests().size(), 1u);
    EXPECT_EQ(WeiboSDK::sentRequests()[0].title, QStringLiteral("来自星笺的分享"));
    EXPECT_EQ(WeiboSDK::sentRequests()[0].webpageUrl, LogicManager::shareLink(1, 2, "wb"));
    // Four events are logged in order: one for opening the share panel, then one for each channel
    // pressed.
    EXPECT_EQ(events(),
              (QStringList{"share", "share_weixin", "share_friend_circle", "share_weibo"}));
}

// With text sending off, the message button leaves messageCtl null. With it on, the composer body
// is the secret, a fixed invitation and the store page URL from ServerConfig, with no recipients.
// Cancelling and advancing 0.4 s must leave nothing presented.
TEST_F(FeedPanelsTest, ShareByTextMessageOpensTheComposerWithTheSecretAndTheLink) {
    MainViewCell* cell = row(0);
    cell->findChild<QPushButton*>(QStringLiteral("cellShareBtn"))->click();
    // The flag changes after the panel is already open, so the test shows the check runs when the
    // button is pressed, not when the panel is built.
    MessageComposeViewController::setCanSendText(false);
    press(overlayOn(cell)->cellShare(), "messageBtn");
    EXPECT_EQ(main().messageCtl(), nullptr) << "a device without text messages does nothing";
    MessageComposeViewController::setCanSendText(true);
    press(overlayOn(cell)->cellShare(), "messageBtn");
    ASSERT_NE(main().messageCtl(), nullptr);
    EXPECT_EQ(main().messageCtl()->body(), QStringLiteral("秘密2,快来分享星笺间的秘密。猛戳下载:") +
                                               ServerConfig::current().storePageUrl());
    EXPECT_TRUE(main().messageCtl()->recipients().isEmpty());
    main().messageCtl()->cancel();
    advance(0.4);
    EXPECT_EQ(main().presentedViewController(), nullptr) << "dismissed whatever the result";
}

// Row 1 shows secret 1, so both the panel's feedId and the id inside the CollectFeed request must
// be 1. The reply body is a single 32-bit zero, after which exactly one success alert is expected.
TEST_F(FeedPanelsTest, CollectSendsTheSecretAndSaysSoOnSuccess) {
    MainViewCell* cell = row(1);
    cell->findChild<QPushButton*>(QStringLiteral("otherBtn"))->click();
    MainAgainstView* panel = overlayOn(cell)->mainAgainst();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->feedId(), 1u);
    press(panel, "collectionBtn");
    const Package collect = waitForRequest(Operation::CollectFeed);
    EXPECT_EQ(feedIdOf(collect), 1u);
    reply(collect, [](Package& body) { body.appendInt32(0); });
    EXPECT_EQ(alerts(), QStringList{"收藏成功"});
}

// Another panel left open (on a row on screen, or on one waiting in the reuse pool) hears the
// reason too, but reports nothing: only the panel the reasons were opened from does.
TEST_F(FeedPanelsTest, AReasonIsReportedByThePanelThatAskedAlone) {
    // Panels are opened on both rows, so a second listener exists when the reason is chosen.
    for (int section : {0, 1}) {
        MainViewCell* cell = row(section);
        cell->findChild<QPushButton*>(QStringLiteral("otherBtn"))->click();
    }
    // Only row 0's panel starts the report. The reasons overlay is then located by scanning every
    // ShareBlurView in the window for the one holding a reason view.
    press(overlayOn(row(0))->mainAgainst(), "againstBtn");
    // A QPointer is used because the overlay later deletes itself, and the test checks that the
    // pointer has become null.
    QPointer<ShareBlurView> reasons;
    for (ShareBlurView* overlay : window->findChildren<ShareBlurView*>())
        if (overlay->reason()) reasons = overlay;
    ASSERT_FALSE(reasons.isNull());
    EXPECT_EQ(reasons->height(), window->height());
    const QString reason = ReportReasonView::reasons().at(1);
    reasons->reason()->findChild<QPushButton*>(QStringLiteral("reasonBtn1"))->click();
    // The request may be sent asynchronously, so the test waits for it. It then settles so that
    // any second listener would also have time to send before the count is checked.
    ASSERT_TRUE(waitUntil([&] { return !requestsFor(Operation::ReportFeed).empty(); }));
    settle();
    ASSERT_EQ(requestsFor(Operation::ReportFeed).size(), 1u);
    Package sent = requestsFor(Operation::ReportFeed)[0];
    EXPECT_EQ(feedIdOf(sent), 2u) << "row 0 shows secret 2";
    // Rewinds and skips the same three fields feedIdOf reads, to reach the code and the reason
    // text that follow them.
    sent.reset();
    sent.readInt64();
    sent.readString();
    sent.readInt64();
    EXPECT_EQ(sent.readSignedInt32(), 0) << "unique code";
    EXPECT_EQ(sent.readString(), reason.toStdString());
    // The reasons overlay must still exist after 0.99 s and be gone by 1.01 s, so it closes one
    // second after the choice.
    advance(0.99);
    EXPECT_FALSE(reasons.isNull());
    advance(0.02);
    EXPECT_TRUE(reasons.isNull());
    reply(requestsFor(Operation::ReportFeed)[0], [](Package& body) { body.appendInt32(0); });
    EXPECT_EQ(alerts(), QStringList{"举报成功"});

    // The same reason posted again (no panel asked this time) reports nothing more.
    NotificationCenter::defaultCenter().postNotificationName(MainAgainstView::kReportReason,
                                                             reason);
    settle();
    EXPECT_EQ(requestsFor(Operation::ReportFeed).size(), 1u);
}

// Removal takes secret 1 out of feedDataArray before the server answers, and the delete request
// carries id 1. waitForRequest is called a second time to get the request to reply to. Reading the
// database again brings back both secrets.
TEST_F(FeedPanelsTest, RemovingTakesTheRowAwayAtOnceUntilTheNextReload) {
    MainViewCell* cell = row(1);  // secret 1
    cell->findChild<QPushButton*>(QStringLiteral("otherBtn"))->click();
    press(overlayOn(cell)->mainAgainst(), "removeBtn");
    ASSERT_EQ(main().feedDataArray().size(), 1u);
    EXPECT_EQ(main().feedDataArray()[0]->feedId, 2u);
    EXPECT_EQ(feedIdOf(waitForRequest(Operation::DeleteFeedInMainView)), 1u);
    reply(waitForRequest(Operation::DeleteFeedInMainView),
          [](Package& body) { body.appendInt32(0); });
    EXPECT_EQ(alerts(), QStringList{"删除成功"});
    main().fetchFeedsDataFromDB();
    EXPECT_EQ(main().feedDataArray().size(), 2u) << "the stored copy comes back";
}

// The list read again while the panel is open holds new objects for the same secrets: the
// secret is found by its id.
TEST_F(FeedPanelsTest, RemovingAfterTheListWasReadAgainStillTakesTheRowAway) {
    MainViewCell* cell = row(1);  // secret 1
    cell->findChild<QPushButton*>(QStringLiteral("otherBtn"))->click();
    MainAgainstView* panel = overlayOn(cell)->mainAgainst();
    // The refresh replaces the feed objects while the panel still holds the one it was opened
    // with.
    main().fetchFeedsDataFromDB();  // a refresh came in
    press(panel, "removeBtn");
    ASSERT_EQ(main().feedDataArray().size(), 1u);
    EXPECT_EQ(main().feedDataArray()[0]->feedId, 2u);
}

// An action the server cannot be reached for says so briefly, without an alert.
TEST_F(FeedPanelsTest, AnActionThatCannotBeSentSaysSo) {
    MainViewCell* cell = row(1);
    cell->findChild<QPushButton*>(QStringLiteral("otherBtn"))->click();
    MainAgainstView* panel = overlayOn(cell)->mainAgainst();
    // Ends without a reply, as when the connection drops before the answer.
    InvocationManager::shareInstance().failAll();
    press(panel, "collectionBtn");
    // The request must have been queued with a non-empty body. The first failAll ran before it
    // existed, so the second call is needed to end it.
    ASSERT_FALSE(waitForRequest(Operation::CollectFeed).bytes().empty());
    InvocationManager::shareInstance().failAll();
    // The failure shows as a ProgressHud over the window with NetworkNotice's failure text, and no
    // alert is raised.
    ProgressHud* notice = NetworkNotice::overlay(window.get());
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isShowing());
    EXPECT_EQ(notice->labelText(), NetworkNotice::kActionFailed);
    EXPECT_TRUE(alerts().isEmpty());
    // Half a second past kShowSeconds, the notice has hidden itself.
    advance(NetworkNotice::kShowSeconds + 0.5);
    EXPECT_FALSE(notice->isShowing());
}

// Kind 2 with a title: the pointer's frame starts at the given point and is as wide as the title
// measured by calculateCGSizeWith with the same arguments. That width is at most 90. The subtitle
// sits directly below the pointer.
TEST(TipsLayout, KindsPlaceThePointerAndItsParts) {
    QWidget overlay;
    overlay.resize(320, 320);
    auto* tip = new Tips(&overlay);
    tip->move(0, 195);
    tip->customTipsViewWithPoint(QPoint(10, 65), 2, QStringLiteral("朋友圈"), QString(), {});
    const QSizeF word =
        LogicManager::calculateCGSizeWith(QStringLiteral("朋友圈"), 20, 90, getFontWith(false, 12));
    const QRect pointer = tip->frameInTip(tip->tipStandImage());
    EXPECT_EQ(pointer.topLeft(), QPoint(10, 65));
    EXPECT_EQ(pointer.width(), qRound(word.width()));
    EXPECT_LE(pointer.width(), 90);
    // QRect::bottom() is top + height - 1, so adding 1 gives the first row under the pointer.
    EXPECT_EQ(tip->frameInTip(tip->tipSubtitile()).topLeft(), QPoint(10, pointer.bottom() + 1));
    EXPECT_EQ(tip->tipSubtitile()->text(), QStringLiteral("朋友圈"));

    // Kind 5 with an image: the image is 44×44 and its top sits 33 above the given y, at -15 - 33
    // = -48. The subtitle is hidden.
    tip->customTipsViewWithPoint(QPoint(280, -15), 5, QString(), QStringLiteral("btn_cellShare_n"),
                                 QSize(44, 44));
    EXPECT_EQ(tip->frameInTip(tip->tipSubImage()), QRect(280, -15 - 33, 44, 44));
    EXPECT_FALSE(tip->tipSubtitile()->isVisibleTo(&overlay));
    // After the tip moves to y 60 and is shown, the image's geometry in its parent is at 60 - 48 =
    // 12. The image follows the tip's position rather than staying where it was first placed.
    tip->move(0, 60);
    overlay.show();
    EXPECT_EQ(tip->tipSubImage()->geometry(), QRect(280, 60 - 48, 44, 44)) << "follows the tip";
}

// Section 2 is a card row, not a secret. Its friend-answer button opens an invite overlay over the
// whole window, and that overlay's block opens the composer with an invitation ending in the store
// URL. The publish button and both bar buttons each push a screen, which is popped without
// animation before the next tap. Row 0's comment button opens the detail screen.
TEST_F(FeedPanelsTest, CardsAndBarButtonsOpenTheirScreensAndOverlays) {
    main().feedTableView()->scrollToRowAtIndexPath({2, 0});
    TableViewCell* question = main().feedTableView()->cellForRowAtIndexPath({2, 0});
    ASSERT_NE(question, nullptr);
    question->findChild<QPushButton*>(QStringLiteral("btnFriendAnswer"))->click();
    ShareBlurView* invitation = nullptr;
    for (ShareBlurView* overlay : window->findChildren<ShareBlurView*>())
        if (overlay->inviteNavSetting()) invitation = overlay;
    ASSERT_NE(invitation, nullptr);
    EXPECT_EQ(invitation->geometry(), window->rect()) << "over the whole window";
    EXPECT_TRUE(static_cast<bool>(invitation->inviteNavSetting()->handleInviteFriendMessageBlock));
    invitation->inviteNavSetting()->handleInviteFriendMessageBlock();
    ASSERT_NE(main().messageCtl(), nullptr);
    EXPECT_TRUE(main().messageCtl()->body().endsWith(ServerConfig::current().storePageUrl()));
    EXPECT_TRUE(main().messageCtl()->body().startsWith(QStringLiteral("和我一起玩「星笺」吧！")));
    main().messageCtl()->cancel();
    // The overlay is removed and 0.4 s passes before the events are checked. At that point the log
    // must hold only the share and invite events, ahead of the bar-button taps.
    invitation->removeFromSuperview();
    advance(0.4);
    EXPECT_EQ(events(), (QStringList{"share", "invite_friends"}));

    question->findChild<QPushButton*>(QStringLiteral("btnPublishSecret"))->click();
    advance(0.4);
    EXPECT_STREQ(screen()->metaObject()->className(), "PublishSecretViewController");
    screen()->navigationController()->popViewControllerAnimated(false);
    window->findChild<QPushButton*>(QStringLiteral("leftBarBtn"))->click();
    advance(0.4);
    EXPECT_STREQ(screen()->metaObject()->className(), "MessageViewController");
    EXPECT_EQ(events().last(), QStringLiteral("menu_click"));
    screen()->navigationController()->popViewControllerAnimated(false);
    window->findChild<QPushButton*>(QStringLiteral("rightBarBtn"))->click();
    advance(0.4);
    EXPECT_STREQ(screen()->metaObject()->className(), "PublishSecretViewController");
    screen()->navigationController()->popViewControllerAnimated(false);
    MainViewCell* cell = row(0);
    cell->findChild<QPushButton*>(QStringLiteral("commentbtn"))->click();
    advance(0.4);
    EXPECT_STREQ(screen()->metaObject()->className(), "DetailSecretViewController");
}

TEST_F(FeedPanelsTest, ThePhoneBookCardAsksOverTheWholeScreen) {
    // Storing 2 under the PhoneBook key makes the reloaded table show five sections. The card at
    // section 4 opens an overlay the size of the window.
    LogicManager::sharedInstance().setPersistenceData(2, SettingsKeys::PhoneBook);
    main().feedTableView()->reloadData();
    ASSERT_EQ(main().feedTableView()->numberOfSections(), 5);
    main().feedTableView()->scrollToRowAtIndexPath({4, 0});
    TableViewCell* card = main().feedTableView()->cellForRowAtIndexPath({4, 0});
    ASSERT_NE(card, nullptr);
    card->findChild<QPushButton*>(QStringLiteral("handleBtn"))->click();
    ShareBlurView* ask = nullptr;
    for (ShareBlurView* overlay : window->findChildren<ShareBlurView*>())
        if (overlay->allowPhoneBook()) ask = overlay;
    ASSERT_NE(ask, nullptr);
    EXPECT_EQ(ask->size(), window->size());
}

// Kind 0 places the image 8 points right of the pointer's left edge, directly below the pointer.
// Kind 4 makes the pointer 160 wide and hides the image. The OK button runs
// handleTipsOKBtnActionBlock exactly once.
TEST(TipsLayout, TheOtherKinds) {
    QWidget overlay;
    auto* tip = new Tips(&overlay);
    tip->customTipsViewWithPoint(QPoint(270, 65), 0, QString(), QStringLiteral("btn_support_yes"),
                                 QSize(20, 20));
    const QRect pointer = tip->frameInTip(tip->tipStandImage());
    EXPECT_EQ(tip->frameInTip(tip->tipSubImage()),
              QRect(pointer.left() + 8, pointer.bottom() + 1, 20, 20));
    tip->customTipsViewWithPoint(QPoint(40, 10), 4, QString(), QString(), {});
    EXPECT_EQ(tip->frameInTip(tip->tipStandImage()).width(), 160);
    EXPECT_FALSE(tip->tipSubImage()->isVisibleTo(&overlay));
    tip->setContentStr(QStringLiteral("左右滑动"));
    EXPECT_EQ(tip->findChild<QLabel*>(QStringLiteral("contentLabel"))->text(),
              QStringLiteral("左右滑动"));
    int confirmed = 0;
    tip->handleTipsOKBtnActionBlock = [&] { ++confirmed; };
    tip->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
    EXPECT_EQ(confirmed, 1);
}
