/*
 * Drives the signed-in user's secrets timeline through the fake server and simulated clock from
 * the ScreenTest base, and checks the request bodies, stored data, rows and overlays that result.
 * TimelineTest signs in user 7 with key "k7" before each case. storeSecrets fills the feed cache,
 * and open() shows the timeline from that cache, then clears the requests sent while it appeared,
 * so each case only sees the requests it triggers itself. Request bodies are read field by field
 * in the order the controller writes them, after the read position is rewound. The standalone cell
 * cases build a card outside the table and check that it reads its stored data and server replies
 * by itself.
 */
#include <QGraphicsOpacityEffect>
#include <QLabel>

#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "model/UserInfo.h"
#include "panels/InviteFriends.h"
#include "panels/ShareBlurView.h"
#include "panels/Tips.h"
#include "platform/VCardAddressBook.h"
#include "screens/ScreenTest.h"
#include "screens/feed/DetailSecretViewController.h"
#include "screens/feed/FriendNumsTableViewCell.h"
#include "screens/feed/MainViewCell.h"
#include "screens/feed/MainViewController.h"
#include "screens/feed/QuestionFeedTableViewCell.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/RemoteImageView.h"
#include "toolkit/lists/RefreshControl.h"
#include "toolkit/lists/TableView.h"

namespace {

// Id of the signed-in user; it is also the owner written into every stored secret and the first
// field expected in each request body.
constexpr uint64_t kUser = 7;

// Per-case overrides for the fields storeSecrets writes; the defaults give a circle origin label,
// zero likes, the unliked state and background 3.
struct Stored {
    QString address = QStringLiteral("朋友圈");
    uint32_t likes = 0;
    // Copied into isOwnZanFeed: 0 shows the unliked button, and MainViewCell::kMuted makes every
    // tap raise an alert instead of a request.
    int32_t likeState = 0;
    QString image = QStringLiteral("img_secretCell_background_3");
};

// The signed-in user's timeline over a fresh home.
class TimelineTest : public ScreenTest {
  protected:
    // Signing in before each case is what puts kUser and "k7" at the head of every request checked
    // below.
    void SetUp() override {
        ScreenTest::SetUp();
        signInAs(kUser, QStringLiteral("k7"));
    }
    // The controller is a shared instance, so it is the same object in every case and the same one
    // screen() is compared against.
    MainViewController& main() { return MainViewController::sharedInstance(); }
    // Secrets 1 … n in the cache (the highest id shows first).
    static void storeSecrets(int n, const Stored& how = {}) {
        // Ids start at 1, so storeSecrets(10) stores ids 1 to 10 and id 10 is the first row shown.
        for (int i = 1; i <= n; ++i) {
            Feed feed;
            feed.DBUid = kUser;
            feed.feedId = static_cast<uint64_t>(i);
            feed.contentStr = QStringLiteral("秘密 %1").arg(i);
            feed.imageStr = how.image;
            feed.addressStr = how.address;
            feed.likeNum = how.likes;
            feed.isOwnZanFeed = static_cast<uint32_t>(how.likeState);
            // Writing to the cache is what fetchFeedsDataFromDB later reads, so this must happen
            // before open().
            feed.synchronize();
        }
    }
    // Shows the timeline, then forgets the requests its appearance sent.
    void open() {
        MainViewController::showAsRoot();
        // Loads the stored secrets straight away instead of waiting for a server reply.
        main().fetchFeedsDataFromDB();
        removeOverlays(main().feedTableView());
        // Pending queued work runs before the clear, so requests sent as a late effect of
        // appearing are dropped too.
        settle();
        server().clearRequests();
    }
    // Scrolls before the lookup so the section's cell has been created and laid out when it is
    // asked for.
    TableViewCell* row(int section) {
        TableView* table = main().feedTableView();
        table->scrollToRowAtIndexPath({section, 0});
        return table->cellForRowAtIndexPath({section, 0});
    }
    // Yields null when the section holds a card rather than a secret, because the qobject_cast
    // fails.
    MainViewCell* secretRow(int section) { return qobject_cast<MainViewCell*>(row(section)); }
    // Finds a one-time tip overlay in a cell by its "tag" property, or null, so cases can check
    // both that a tip appears and that it is absent.
    static ShareBlurView* overlayTagged(MainViewCell* cell, int tag) {
        for (ShareBlurView* overlay : cell->contentView()->findChildren<ShareBlurView*>())
            if (overlay->property("tag").toInt() == tag) return overlay;
        return nullptr;
    }
};

// Rewinds the read position so the field reads that follow start at the first field of the body.
Package readBody(Package request) {
    request.reset();
    return request;
}

}  // namespace

// On a first launch, both lists ask for the last seven days from a zero cursor; once a reply
// arrives, its cursor replaces the time.
TEST_F(TimelineTest, FirstRequestsAskForSevenDaysThenFollowTheStoredCursor) {
    MainViewController::showAsRoot();
    Package feeds = readBody(waitForRequest(Operation::LastedFeeds));
    Package questions = readBody(waitForRequest(Operation::FetchGuideQuestion));
    // 604800 is 7 × 24 × 3600 seconds, so the time field is the current second minus one week.
    const auto weekAgo = static_cast<uint32_t>(MainQueue::shared().currentTimeSeconds() - 604800);
    // Both requests begin with the same four fields: user id, key, start time and cursor.
    for (Package* request : {&feeds, &questions}) {
        EXPECT_EQ(request->readInt64(), kUser);
        EXPECT_EQ(request->readString(), "k7");
        EXPECT_EQ(request->readInt32(), weekAgo);
        EXPECT_EQ(request->readInt64(), 0u);
    }
    // Only the last field differs: 10 secrets are asked for per page, but only 5 questions.
    EXPECT_EQ(feeds.readSignedInt32(), 10);
    EXPECT_EQ(questions.readSignedInt32(), 5);
    LogicManager& hub = LogicManager::sharedInstance();
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(SettingsKeys::feedsFirstTime), 2)
        << "set when sent, before any reply";

    // A page of no secrets still stores its cursor.
    reply(waitForRequest(Operation::LastedFeeds), [](Package& body) {
        body.appendInt32(0);
        // The top bit is set, so reading back any narrower or truncated value would not match.
        body.appendInt64(0x8000000000000005ull);
        body.appendInt32(0);
    });
    server().clearRequests();
    // Once a cursor has been stored, the next request sends 0 as its time and echoes the cursor.
    main().sendPackForFeedsDataFromNetWork();
    Package next = readBody(waitForRequest(Operation::LastedFeeds));
    // Skips the user id and the key to reach the time field.
    next.readInt64();
    next.readString();
    EXPECT_EQ(next.readInt32(), 0u);
    EXPECT_EQ(next.readInt64(), 0x8000000000000005ull) << "at its full width";
}

// A reply carrying two secrets is stored and shown with the higher id first, and each row shows
// the JSON content, the counts and the origin label.
TEST_F(TimelineTest, APageOfSecretsIsStoredAndShownNewestFirst) {
    open();
    // With no secrets stored, the table still holds two card sections.
    EXPECT_EQ(main().feedTableView()->numberOfSections(), 2) << "the two cards";
    main().sendPackForFeedsDataFromNetWork();
    reply(waitForRequest(Operation::LastedFeeds), [](Package& body) {
        body.appendInt32(0);
        body.appendInt64(40);
        body.appendInt32(2);
        // Each entry is an id, a JSON body, three 32-bit fields (likes 4, an unchecked 0, comments
        // 1) and an origin label.
        for (uint64_t id : {30u, 31u}) {
            body.appendInt64(id);
            body.appendString(R"({"content":"新的秘密","img":"id:15"})");
            body.appendInt32(4);
            body.appendInt32(0);
            body.appendInt32(1);
            body.appendString("朋友的朋友");
        }
    });
    ASSERT_EQ(main().feedDataArray().size(), 2u);
    // Id 31 comes before id 30 because the newest secret is shown first.
    EXPECT_EQ(main().feedDataArray()[0]->feedId, 31u);
    MainViewCell* first = secretRow(0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("contentLabel"))->text(),
              QStringLiteral("新的秘密"));
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("likeNumLabel"))->text(),
              QStringLiteral("4"));
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("commentNumLabel"))->text(),
              QStringLiteral("1"));
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("commitLabel"))->text(),
              QStringLiteral("朋友的朋友"));
    // The "img" value from the reply is not kept; the stored image becomes a local background
    // name.
    EXPECT_TRUE(main().feedDataArray()[0]->imageStr.startsWith(
        QStringLiteral("img_secretCell_background_")));
}

// A status of -3 on each list raises its own alert and leaves the two cached secrets in place.
TEST_F(TimelineTest, AnExpiredKeyAlertsForEachListAndChangesNothing) {
    storeSecrets(2);
    open();
    main().sendPackForFeedsDataFromNetWork();
    main().sendPackForGuestQuestionDataFromNetWork();
    for (Operation list : {Operation::LastedFeeds, Operation::FetchGuideQuestion})
        reply(waitForRequest(list),
              [](Package& body) { body.appendInt32(static_cast<uint32_t>(-3)); });
    EXPECT_EQ(alerts(), (QStringList{"授权过期，请重新登录", "授权过期，请重新登录"}));
    EXPECT_EQ(main().feedDataArray().size(), 2u);
}

// Pulling the list down sends both list requests, and the spinner stops on its own after ten
// seconds even with no reply.
TEST_F(TimelineTest, PullingRefreshesBothListsAndTheSpinnerStopsWithinTenSeconds) {
    open();
    QWidget* viewport = main().feedTableView()->viewport();
    // A 200-pixel downward drag from near the top of the viewport, made in 2 steps over 0.1
    // simulated seconds.
    drag(viewport, QPoint(160, 100), QPoint(160, 300), 2, 0.1);
    RefreshControl* control = main().feedTableView()->refreshControl();
    EXPECT_TRUE(control->isRefreshing());
    EXPECT_FALSE(waitForRequest(Operation::LastedFeeds).bytes().empty());
    EXPECT_FALSE(waitForRequest(Operation::FetchGuideQuestion).bytes().empty());
    // 9.9 seconds is just before the limit, and the next 0.1 seconds reaches exactly 10.
    advance(9.9);
    EXPECT_TRUE(control->isRefreshing()) << "no reply yet";
    advance(0.1);
    EXPECT_FALSE(control->isRefreshing());
}

// With 10 secrets and the address-book flag at 2, there are 13 sections: 10 secrets plus 3 cards,
// which is why section numbers differ from secret indexes.
TEST_F(TimelineTest, TappingMapsSectionsToSecretsAndCardsDoNothing) {
    storeSecrets(10);
    LogicManager::sharedInstance().setPersistenceData(2, SettingsKeys::PhoneBook);
    open();
    EXPECT_EQ(main().feedTableView()->numberOfSections(), 13);
    // Sections 12 and 7 hold cards, so selecting them leaves the timeline as the current screen.
    main().tableViewDidSelectedIndexForCell(true, {12, 0});
    main().tableViewDidSelectedIndexForCell(true, {7, 0});
    EXPECT_EQ(screen(), &main());
    // Section 11 is the tenth secret (index 9), and because newest comes first it is id 1.
    main().tableViewDidSelectedIndexForCell(true, {11, 0});
    auto* detail = qobject_cast<DetailSecretViewController*>(screen());
    ASSERT_NE(detail, nullptr);
    // The detail screen gets the same pointer the list holds, not a separate copy.
    EXPECT_EQ(detail->signalFeed(), main().feedDataArray()[9]) << "the very same secret";
    EXPECT_EQ(detail->signalFeed()->feedId, 1u);
}

// A tap changes the label, the picture and the state at once, and one request per tap follows:
// action 1 to like, then 2 to cancel.
TEST_F(TimelineTest, LikingChangesTheRowAtOnceAndTellsTheServer) {
    storeSecrets(1);
    open();
    MainViewCell* cell = secretRow(0);
    auto* likes = cell->findChild<QLabel*>(QStringLiteral("likeNumLabel"));
    auto* like = cell->findChild<QPushButton*>(QStringLiteral("likeBtn"));
    // A count of zero shows placeholder text instead of "0", for likes and comments alike.
    EXPECT_EQ(likes->text(), QStringLiteral("赞"));
    EXPECT_EQ(cell->findChild<QLabel*>(QStringLiteral("commentNumLabel"))->text(),
              QStringLiteral("评论"));
    like->click();
    EXPECT_EQ(likes->text(), QStringLiteral("1"));
    EXPECT_EQ(like->property("imageName").toString(), QStringLiteral("btn_support_yes"));
    EXPECT_EQ(main().feedDataArray()[0]->isOwnZanFeed, 1u);
    like->click();
    EXPECT_EQ(likes->text(), QStringLiteral("赞"));
    EXPECT_EQ(like->property("imageName").toString(), QStringLiteral("btn_support_no"));
    // The requests go out after the click returns, so the case waits until both have been sent.
    ASSERT_TRUE(waitUntil([&] { return requestsFor(Operation::SupportOrComment).size() == 2; }));
    int32_t expected = 1;
    // Body layout: user, key, secret id 1, comment id 0, the action, then empty text.
    for (Package sent : requestsFor(Operation::SupportOrComment)) {
        sent.reset();
        EXPECT_EQ(sent.readInt64(), kUser);
        sent.readString();
        EXPECT_EQ(sent.readInt64(), 1u);
        EXPECT_EQ(sent.readInt64(), 0u) << "no comment";
        EXPECT_EQ(sent.readSignedInt32(), expected++);
        EXPECT_EQ(sent.readString(), "");
    }
    EXPECT_EQ(events().count(QStringLiteral("some_praise")), 1);
    EXPECT_EQ(events().count(QStringLiteral("cancel_praise")), 1);
}

// Each tap by a muted user raises the same alert, and nothing reaches the server even after queued
// work has run.
TEST_F(TimelineTest, AMutedUserIsToldOnEveryTapAndNothingIsSent) {
    Stored muted;
    muted.likeState = MainViewCell::kMuted;
    storeSecrets(1, muted);
    open();
    auto* like = secretRow(0)->findChild<QPushButton*>(QStringLiteral("likeBtn"));
    like->click();
    like->click();
    EXPECT_EQ(alerts(), (QStringList{"对不起您已被禁言", "对不起您已被禁言"}));
    settle();
    EXPECT_TRUE(requestsFor(Operation::SupportOrComment).empty());
}

// A stored name ending in "_12" is drawn with the "_2" picture, compared pixel by pixel through
// toImage.
TEST_F(TimelineTest, BackgroundNamesWithTwelveShowBackgroundTwo) {
    Stored twelve;
    twelve.image = QStringLiteral("img_secretCell_background_12");
    storeSecrets(1, twelve);
    open();
    auto* picture = secretRow(0)->findChild<RemoteImageView*>(QStringLiteral("BGImagView"));
    EXPECT_EQ(picture->image(),
              imageNamed(QStringLiteral("img_secretCell_background_2")).toImage());
}

// Three questions, ids 100 to 102, go to the question table; a new card shows the second one, and
// each press moves to the next, wrapping after the last.
TEST_F(TimelineTest, TheQuestionCardStepsThroughTheStoredQuestions) {
    for (int i = 0; i < 3; ++i) {
        Feed question;
        question.feedId = static_cast<uint64_t>(100 + i);
        question.contentStr = QStringLiteral("问题 %1").arg(i);
        question.imageStr = QStringLiteral("img_secretCell_background_5");
        question.synchronize(QStringLiteral("QUESTIONFEED"));
    }
    // Built outside the table, so the card reads the stored questions itself.
    QuestionFeedTableViewCell card;
    auto* text = card.findChild<QLabel*>(QStringLiteral("contentLabel"));
    QStringList shown{text->text()};
    for (int press = 0; press < 3; ++press) {
        card.findChild<QPushButton*>(QStringLiteral("changeBtn"))->click();
        shown << text->text();
    }
    EXPECT_EQ(shown, (QStringList{"问题 1", "问题 2", "问题 0", "问题 1"}));
}

// The card shows the cached friend count first, then the server's count, which is also saved,
// while the invitation text stays the same.
TEST_F(TimelineTest, TheFriendNumberCardKeepsItsInvitationOnceShown) {
    LogicManager::sharedInstance().setPersistenceData(5, SettingsKeys::friendNum);
    FriendNumsTableViewCell card;
    auto* number = card.findChild<QLabel*>(QStringLiteral("friendNumLabel"));
    auto* text = card.findChild<QLabel*>(QStringLiteral("content"));
    EXPECT_EQ(number->text(), QStringLiteral("5"));
    EXPECT_EQ(text->text(), FriendNumsTableViewCell::kMoreFriendsText);
    // Reply fields: status 0, then a friend count of 2.
    reply(waitForRequest(Operation::FetchNumberOfFriends), [](Package& body) {
        body.appendInt32(0);
        body.appendInt32(2);
    });
    EXPECT_EQ(number->text(), QStringLiteral("2"));
    EXPECT_EQ(text->text(), FriendNumsTableViewCell::kMoreFriendsText);
    EXPECT_EQ(LogicManager::sharedInstance().getPersistenceIntegerWithKey(SettingsKeys::friendNum),
              2);
}

// The push token is registered once and the address book is uploaded once; after their flags are
// set, calling again sends nothing.
TEST_F(TimelineTest, BackgroundTasksRegisterTheTokenAndRetryTheAddressBook) {
    LogicManager& hub = LogicManager::sharedInstance();
    hub.setPersistenceData(QStringLiteral("0a1b2c3d"), SettingsKeys::apnsToken);
    hub.setPersistenceData(2, SettingsKeys::PhoneBook);
    // The address book reads from a vCard fixture, so the upload has contacts to send.
    hub.setAddressBook(
        std::make_unique<VCardAddressBook>(QStringLiteral(XJ_FIXTURES_DIR "/iphone-3.0.vcf")));
    main().updateAPNsToken();
    main().updatePhoneBook();
    main().linkAPNsToken();
    // linkAPNsToken copies the stored token onto the signed-in user without waiting for the
    // server.
    EXPECT_EQ(UserInfo::myselfInstance().userAPNsToken, QStringLiteral("0a1b2c3d"));

    Package token = readBody(waitForRequest(Operation::UpdateAPNsToken));
    EXPECT_EQ(token.readInt64(), kUser);
    token.readString();
    // The token is framed by 32-bit values 1 and 2 in the body; only their positions and values
    // are checked.
    EXPECT_EQ(token.readSignedInt32(), 1);
    EXPECT_EQ(token.readString(), "0a1b2c3d");
    EXPECT_EQ(token.readSignedInt32(), 2);
    reply(waitForRequest(Operation::UpdateAPNsToken), [](Package& body) { body.appendInt32(0); });
    // A status 0 reply moves the token flag to 2, so a later updateAPNsToken sends nothing.
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(SettingsKeys::updateAPNsToken), 2);

    reply(waitForRequest(Operation::UpdateContractList),
          [](Package& body) { body.appendInt32(0); });
    // A successful upload moves the address-book flag from 2 to 4, which stops any further upload.
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(SettingsKeys::PhoneBook), 4);

    server().clearRequests();
    main().updateAPNsToken();
    main().updatePhoneBook();
    settle();
    EXPECT_TRUE(requestsFor(Operation::UpdateAPNsToken).empty()) << "registered once";
    EXPECT_TRUE(requestsFor(Operation::UpdateContractList).empty()) << "uploaded";
}

TEST_F(TimelineTest, OneTimeTipsFollowTheirSectionsConditionsAndKeys) {
    // Only address is given, so all twelve secrets get this friends-of-friends origin and keep the
    // other defaults.
    storeSecrets(12, Stored{QStringLiteral("朋友的朋友")});
    open();
    // Sections 5 and 6 are secrets 4 and 5 (after the question card at 3).
    EXPECT_NE(overlayTagged(secretRow(5), 20), nullptr) << "share tip";
    EXPECT_NE(overlayTagged(secretRow(6), 30), nullptr) << "like tip";
    EXPECT_EQ(overlayTagged(secretRow(9), 40), nullptr) << "the origin names friends";
    EXPECT_EQ(overlayTagged(secretRow(10), 50), nullptr) << "no 朋友圈 in the origin";

    ShareBlurView* share = overlayTagged(secretRow(5), 20);
    EXPECT_EQ(share->tip()->contentStr(),
              QStringLiteral("你可以通过微信、微博、短信分享你喜欢的秘密"));
    // The tip panel sits 60 pixels down inside a 320 by 320 overlay that ignores taps.
    EXPECT_EQ(share->tip()->y(), 60) << "tipsHeight";
    EXPECT_EQ(share->size(), QSize(320, 320));
    EXPECT_FALSE(share->tapsEnabled());
    ShareBlurView* like = overlayTagged(secretRow(6), 30);
    EXPECT_EQ(like->tip()->y(), 195);
    // The QPointer turns null when the overlay is deleted, so the check does not touch a dangling
    // pointer.
    QPointer<ShareBlurView> guard = like;
    like->tip()->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
    // Pressing OK stores zanFlag 2, which stops the like tip from coming back.
    EXPECT_EQ(LogicManager::sharedInstance().getPersistenceIntegerWithKey(SettingsKeys::zanFlag),
              2);
    advance(1.05);  // the fade starts on the next animation frame
    EXPECT_TRUE(guard.isNull());
    // Rebuilding the rows shows the flag is read whenever a row is set up, not just once.
    main().feedTableView()->reloadData();
    EXPECT_EQ(overlayTagged(secretRow(6), 30), nullptr) << "never again";
}

// Runs without the timeline fixture, in its own TestHome. Each origin label decides the circle
// tips: empty or the circle label gives tag 50, the popular label gives tag 40, and friends of
// friends gives neither.
TEST(TimelineTipConditions, OriginLabelsDecideTheCircleTips) {
    TestHome home;
    struct Case {
        QString address;
        bool outside;
        bool circle;
    };
    for (const Case& c : {Case{QString(), false, true}, Case{"朋友圈", false, true},
                          Case{"朋友的朋友", false, false}, Case{"热门", true, false}}) {
        MainViewCell cell;
        auto feed = std::make_shared<Feed>();
        feed->addressStr = c.address;
        cell.setFeed(feed);
        MainViewController& main = MainViewController::sharedInstance();
        // Both one-time keys are cleared before each case, so a tip shown in an earlier case does
        // not hide this one.
        for (const char* key : {"addressType", "friendType"})
            LogicManager::sharedInstance().setPersistenceData(QVariant(), QLatin1String(key));
        main.showCellCommitAddress(&cell, c.address);
        main.showCellCommitFriend(&cell, c.address);
        // The results are gathered with |= so any matching overlay on the cell counts.
        bool outside = false, circle = false;
        for (ShareBlurView* overlay : cell.contentView()->findChildren<ShareBlurView*>()) {
            outside |= overlay->property("tag").toInt() == 40;
            circle |= overlay->property("tag").toInt() == 50;
        }
        EXPECT_EQ(outside, c.outside) << c.address.toStdString();
        EXPECT_EQ(circle, c.circle) << c.address.toStdString();
    }
}

// An upward drag posts ShimmerStart once, and five resting seconds later ShimmerPause follows.
TEST_F(TimelineTest, DraggingStartsTheShimmerAndRestingPausesIt) {
    storeSecrets(3);
    open();
    QStringList heard;
    NotificationCenter& centre = NotificationCenter::defaultCenter();
    // The observers are keyed on owner and removed at the end, because their lambdas capture
    // locals of this case.
    QObject owner;
    centre.addObserver(&owner, QStringLiteral("ShimmerStart"),
                       [&](const QVariant&) { heard << "start"; });
    centre.addObserver(&owner, QStringLiteral("ShimmerPause"),
                       [&](const QVariant&) { heard << "pause"; });
    QWidget* viewport = main().feedTableView()->viewport();
    // A 200-pixel upward flick, in 2 steps over 0.04 seconds.
    drag(viewport, QPoint(160, 400), QPoint(160, 200), 2, 0.04);
    EXPECT_EQ(heard, QStringList{"start"});
    advance(5);
    EXPECT_EQ(heard, (QStringList{"start", "pause"}));
    centre.removeObserver(&owner);
}

TEST_F(TimelineTest, TheMarkedBadgeBreathesEachTimeItIsShown) {
    open();
    TableView* table = main().feedTableView();
    TableViewCell* card = table->cellForRowAtIndexPath({0, 0});
    ASSERT_NE(card, nullptr);
    QWidget* badge = nullptr;
    for (QWidget* child : card->findChildren<QWidget*>())
        if (child->property("tag").toInt() == MainViewController::kFadingTag) badge = child;
    ASSERT_NE(badge, nullptr);
    // The card may come from an earlier list with its badge faded out; it starts fully one way.
    auto opacityOf = [badge] {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(badge->graphicsEffect());
        // A badge with no opacity effect counts as fully shown.
        return effect ? effect->opacity() : 1.0;
    };
    advance(3.6);  // the fade of its first display ends
    for (int shown = 0; shown < 2; ++shown) {
        const double before = opacityOf();
        // Between fades, the badge is only ever fully shown or fully hidden.
        ASSERT_TRUE(before == 0.0 || before == 1.0) << before;
        // The display hook is called directly on the same card, so each call flips that badge: 1
        // goes to 0, and 0 goes back to 1.
        main().willDisplayCell(*table, card, {0, 0});
        advance(3.6);
        EXPECT_DOUBLE_EQ(opacityOf(), 1.0 - before) << "display " << shown;
    }
}

// An isOwnZanFeed value other than 0, 1 or muted leaves the button picture and the count
// unchanged, and a tap does nothing.
TEST_F(TimelineTest, OtherLikeStatesKeepTheButtonAndDoNothing) {
    storeSecrets(1);
    open();
    MainViewCell* cell = secretRow(0);
    auto* like = cell->findChild<QPushButton*>(QStringLiteral("likeBtn"));
    EXPECT_EQ(like->property("imageName").toString(), QStringLiteral("btn_support_no"));
    // A copy of the cached secret, so the controller's own data is not changed by this case.
    auto odd = std::make_shared<Feed>(*main().feedDataArray()[0]);
    odd->isOwnZanFeed = 7;
    odd->likeNum = 3;
    cell->setFeed(odd);
    // setFeed keeps the picture it had before, instead of choosing one for the value 7.
    EXPECT_EQ(like->property("imageName").toString(), QStringLiteral("btn_support_no"))
        << "the picture of the secret before";
    like->click();
    EXPECT_EQ(cell->findChild<QLabel*>(QStringLiteral("likeNumLabel"))->text(),
              QStringLiteral("3"));
    EXPECT_EQ(odd->isOwnZanFeed, 7u);
    EXPECT_TRUE(alerts().isEmpty());
    settle();
    EXPECT_TRUE(requestsFor(Operation::SupportOrComment).empty());
}

// The invite button opens an invitation overlay with no text-message handler, and it logs "share"
// then "invite_friends" in that order.
TEST_F(TimelineTest, TheFriendNumberCardInvitesWithoutATextMessageHandler) {
    FriendNumsTableViewCell card;
    card.findChild<QPushButton*>(QStringLiteral("inviteBtn"))->click();
    ShareBlurView* invitation = nullptr;
    // The invitation is found among the window's overlays as the one carrying an invite settings
    // panel.
    for (ShareBlurView* overlay : window->findChildren<ShareBlurView*>())
        if (overlay->inviteNavSetting()) invitation = overlay;
    ASSERT_NE(invitation, nullptr);
    EXPECT_FALSE(static_cast<bool>(invitation->inviteNavSetting()->handleInviteFriendMessageBlock));
    EXPECT_EQ(events(), (QStringList{"share", "invite_friends"}));
}
