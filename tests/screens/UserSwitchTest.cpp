/*
 * Checks that one account's cached rows, cursors and pictures do not reach the next account,
 * across sign-out then sign-in, sign-up, signing in again and clearing traces. MessagesFixture
 * supplies the row storage, the two user ids kMe and kOther, the timeline and messages screens,
 * and the fake server. UserSwitchTest adds helpers that find a visible overlay by type and press a
 * named button in its panel, list feed ids in order, build a timeline reply, and store comments.
 * Most cases store rows for both users, act through the visible screens or the account calls, and
 * then compare the lists in memory, the database rows and the saved settings.
 */
#include <QDir>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QNetworkDiskCache>
#include <QTemporaryDir>

#include "api/AccountRequests.h"
#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "model/Comment.h"
#include "model/UserInfo.h"
#include "panels/ClearMarkView.h"
#include "panels/LogoutView.h"
#include "panels/NavSettingAppearView.h"
#include "panels/ShareBlurView.h"
#include "screens/MessagesFixture.h"
#include "screens/account/SplashViewController.h"
#include "screens/feed/MainViewController.h"
#include "screens/messages/MessageViewController.h"
#include "screens/messages/TraceCleaner.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/controls/RemoteImageLoader.h"
#include "toolkit/navigation/NavigationController.h"

namespace {

class UserSwitchTest : public MessagesFixture {
  protected:
    // Only visible overlays match, so one hidden while it fades out is not returned.
    ShareBlurView* overlay(int32_t type) const {
        for (ShareBlurView* found : window->findChildren<ShareBlurView*>())
            if (found->blurType() == type && found->isVisible()) return found;
        return nullptr;
    }
    void openMenu() {
        window->findChild<QPushButton*>(QStringLiteral("messageSetting"))->click();
        // Two simulated seconds let the menu finish appearing before its buttons are pressed.
        advance(2);
    }
    // A failed ASSERT here only leaves this helper; the calling case continues to run.
    void pressIn(int32_t type, const char* button) {
        ShareBlurView* host = overlay(type);
        ASSERT_NE(host, nullptr) << type;
        auto* target = host->panel()->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_NE(target, nullptr) << button;
        target->click();
    }
    template <class List>
    static std::vector<uint64_t> ids(const List& list) {
        std::vector<uint64_t> found;
        for (const auto& feed : list)
            found.push_back(feed->feedId);
        return found;
    }
    // Body layout: status 0, cursor, count, then for each item its id, a JSON body, three zero
    // 32-bit fields and the circle origin label.
    static void timelinePage(Package& body, uint64_t cursor, const std::vector<uint64_t>& items) {
        body.appendInt32(0);
        body.appendInt64(cursor);
        body.appendInt32(static_cast<uint32_t>(items.size()));
        for (uint64_t id : items) {
            body.appendInt64(id);
            body.appendString(R"({"content":"页上的秘密","img":"id:1"})");
            for (int i = 0; i < 3; ++i)
                body.appendInt32(0);
            body.appendString("朋友圈");
        }
    }
    // Comments are written here because the generic store loop skips the COMMENT table; every one
    // belongs to feed 1.
    static void storeComment(uint64_t id, uint64_t owner) {
        Comment comment;
        comment.DBUid = owner;
        comment.commentId = id;
        comment.feedId = 1;
        comment.comment = QStringLiteral("评论");
        comment.synchronize();
    }
};

// Rewinds the read position so the field reads start at the first field.
Package body(Package request) {
    request.reset();
    return request;
}

}  // namespace

// After a sign-out and a sign-in as kOther, only kOther's cached rows show at once, a reply to the
// previous account's request is dropped, and new requests carry kOther's id and key from the first
// page.
TEST_F(UserSwitchTest, TheNextAccountSeesOnlyHerRowsAtOnceAndSpeaksWithHerIdAndKey) {
    store(QStringLiteral("FEED"), {{1, QStringLiteral("她的")}, {2, QStringLiteral("她的")}});
    store(QStringLiteral("FEED"), {{3, QStringLiteral("我的"), {}, kOther}});
    store(QStringLiteral("FEEDCOLLECT"), {{1, QStringLiteral("她收藏的")}});
    store(QStringLiteral("FEEDCOLLECT"), {{4, QStringLiteral("我收藏的"), {}, kOther}});
    LogicManager& hub = LogicManager::sharedInstance();
    // A nonzero cursor and first-time flag are set so any carry-over to the next account would
    // show.
    hub.setPersistenceData(50, SettingsKeys::FeedLastMessageId);
    hub.setPersistenceData(2, SettingsKeys::feedsFirstTime);
    MessageViewController* messages = openMessages();
    EXPECT_EQ(ids(timeline().feedDataArray()), (std::vector<uint64_t>{2, 1}));
    EXPECT_EQ(ids(messages->messageDataArray()), std::vector<uint64_t>{1});

    // Her timeline page is still on its way when she signs out.
    timeline().sendPackForFeedsDataFromNetWork();
    const Package late = waitForRequest(Operation::LastedFeeds);
    openMenu();
    pressIn(ShareBlurView::kNavSetting, "logOut");
    pressIn(ShareBlurView::kLogout, "yesBtn");
    // Runs the pending deferred deletions, so overlays closed by the logout are gone before the
    // screen check.
    flushDeletes();
    ASSERT_EQ(screen(), &SplashViewController::sharedInstance());
    EXPECT_TRUE(timeline().feedDataArray().empty()) << "nothing of hers stays in memory";

    // Someone else signs in on the same phone, offline but for the sign-in.
    click(QStringLiteral("OldUserBtnAction"));
    type(QStringLiteral("phoneNum"), QStringLiteral("13800138001"));
    type(QStringLiteral("secretNum"), QStringLiteral("123456"));
    server().clearRequests();
    click(QStringLiteral("loginBtn"));
    // Reply fields: status 0, the user id, then the key.
    reply(waitForRequest(Operation::Login), [](Package& reply) {
        reply.appendInt32(0);
        reply.appendInt64(kOther);
        reply.appendString("k22");
    });
    EXPECT_EQ(ids(timeline().feedDataArray()), std::vector<uint64_t>{3}) << "at once";
    // After the late reply, the table still has 3 rows and the cursor stays 0, so that page was
    // thrown away.
    reply(late, [](Package& page) { timelinePage(page, 90, {5}); });
    EXPECT_EQ(rowCount(QStringLiteral("FEED")), 3u) << "her late page is not stored as mine";
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(SettingsKeys::FeedLastMessageId), 0);

    advance(1);  // the success text, then the timeline
    ASSERT_EQ(screen(), &timeline());
    EXPECT_EQ(ids(timeline().feedDataArray()), std::vector<uint64_t>{3});
    Package page = body(waitForRequest(Operation::LastedFeeds));
    EXPECT_EQ(page.readInt64(), kOther);
    EXPECT_EQ(page.readString(), "k22");
    // Within 2 seconds of one week back, because the clock moved forward between the sign-in and
    // this request.
    EXPECT_NEAR(page.readInt32(), MainQueue::shared().currentTimeSeconds() - 604800, 2)
        << "her first page, not the cursor of the one before";
    EXPECT_EQ(page.readInt64(), 0u);

    // The left bar button opens messages, which shows kOther's collected row 4 and asks for
    // collected feeds with the new id and key.
    window->findChild<QPushButton*>(QStringLiteral("leftBarBtn"))->click();
    advance(0.4);
    auto* mine = qobject_cast<MessageViewController*>(screen());
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(ids(mine->messageDataArray()), std::vector<uint64_t>{4});
    Package collected = body(waitForRequest(Operation::FetchCollectedFeeds));
    EXPECT_EQ(collected.readInt64(), kOther);
    EXPECT_EQ(collected.readString(), "k22");
}

// Signing up after a sign-out fills no list with the earlier user's rows, which stay in the
// database.
TEST_F(UserSwitchTest, ANewAccountSignedUpAfterSignOutStartsWithNothing) {
    store(QStringLiteral("FEED"), {{1, QStringLiteral("她的")}});
    MainViewController::showAsRoot();
    timeline().reloadForSignedInUser();
    ASSERT_EQ(timeline().feedDataArray().size(), 1u);
    UserInfo::signOutMyself();
    EXPECT_TRUE(timeline().feedDataArray().empty());
    server().clearRequests();
    AccountRequests::verifyCode(QStringLiteral("13800138002"), QStringLiteral("1234"),
                                QStringLiteral("123456"), [](const RequestResult&) {});
    // A status 0 reply to the registration signs in user 23 with key "k23".
    reply(waitForRequest(Operation::Regist), [](Package& reply) {
        reply.appendInt32(0);
        reply.appendInt64(23);
        reply.appendString("k23");
    });
    EXPECT_EQ(UserInfo::myselfInstance().userId, 23u);
    EXPECT_EQ(UserInfo::myselfInstance().userKey, QStringLiteral("k23"));
    EXPECT_TRUE(timeline().feedDataArray().empty());
    EXPECT_EQ(rowCount(QStringLiteral("FEED"), kMe), 1u) << "hers stay on the device";
}

// signInMyself loads the saved record of a known user, posts one change notice only when the user
// differs, and gives an unknown user an empty token.
TEST_F(UserSwitchTest, SigningInAgainTakesTheSavedRecordOfThatUser) {
    // Each signInAs followed by synchronize saves a record whose token is told apart later.
    signInAs(kOther, QStringLiteral("old"));
    UserInfo::myselfInstance().userAPNsToken = QStringLiteral("beef");
    UserInfo::myselfInstance().synchronize();
    signInAs(kMe, QStringLiteral("k21"));
    UserInfo::myselfInstance().userAPNsToken = QStringLiteral("cafe");
    UserInfo::myselfInstance().synchronize();
    int changes = 0;
    QObject owner;
    NotificationCenter::defaultCenter().addObserver(&owner, UserInfo::kSignedInUserChanged,
                                                    [&](const QVariant&) { ++changes; });

    UserInfo::signInMyself(kOther, QStringLiteral("new"));
    const UserInfo& myself = UserInfo::myselfInstance();
    EXPECT_EQ(myself.userId, kOther);
    EXPECT_EQ(myself.userKey, QStringLiteral("new"));
    EXPECT_EQ(myself.userAPNsToken, QStringLiteral("beef")) << "hers, not the previous user's";
    EXPECT_EQ(changes, 1);
    UserInfo::signInMyself(kOther, QStringLiteral("newer"));
    EXPECT_EQ(changes, 1) << "the same user with a new key";
    UserInfo::signInMyself(99, QStringLiteral("k99"));
    EXPECT_TRUE(UserInfo::myselfInstance().userAPNsToken.isEmpty()) << "nobody's token";
    EXPECT_EQ(LogicManager::sharedInstance().getPersistenceIntegerWithKey(SettingsKeys::USERID),
              99);
}

// Clearing traces deletes kMe's rows, its cursors and every cached picture except those of
// kOther's rows; cancel changes nothing, and kMe stays signed in while the lists refill from the
// server.
TEST_F(UserSwitchTest, ClearingTracesRemovesHerCachedRowsAndPicturesOnly) {
    QTemporaryDir cacheDir;
    RemoteImageLoader::shared().setCacheDirectory(cacheDir.path());
    const QString mine = QStringLiteral("http://127.0.0.1:9/mine.jpg");
    const QString theirs = QStringLiteral("http://127.0.0.1:9/theirs.jpg");
    const QString nobodys = QStringLiteral("http://127.0.0.1:9/gone.jpg");
    {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(cacheDir.path());
        for (const QString& url : {mine, theirs, nobodys}) {
            QNetworkCacheMetaData meta;
            meta.setUrl(QUrl(url));
            meta.setSaveToDisk(true);
            QIODevice* data = cache.prepare(meta);
            ASSERT_NE(data, nullptr);
            data->write("picture");
            cache.insert(data);
        }
    }
    // Each trace table gets two kMe rows, one pointing at "mine", and one kOther row pointing at
    // "theirs".
    for (const QString& table : TraceCleaner::tables()) {
        if (table == QLatin1String("COMMENT")) continue;
        store(table, {{1, QStringLiteral("我的"), mine}, {2, QStringLiteral("我的")}});
        store(table, {{3, QStringLiteral("别人的"), theirs, kOther}});
    }
    storeComment(10, kMe);
    storeComment(11, kOther);
    LogicManager& hub = LogicManager::sharedInstance();
    // Each kept key holds a distinct nonzero value, so a reset to 0 would show up.
    const std::vector<std::pair<QLatin1String, int>> kept{{SettingsKeys::zanFlag, 2},
                                                          {SettingsKeys::PhoneBook, 4},
                                                          {SettingsKeys::friendNum, 6},
                                                          {SettingsKeys::feedCollect, 2},
                                                          {SettingsKeys::updateAPNsToken, 2}};
    for (const auto& [key, value] : kept)
        hub.setPersistenceData(value, key);
    hub.setPersistenceData(40, SettingsKeys::FeedLastMessageId);
    hub.setPersistenceData(2, SettingsKeys::feedsFirstTime);
    hub.setPersistenceData(30, SettingsKeys::QuestionFeedLastMessageId);
    hub.setPersistenceData(2, SettingsKeys::questionFirstTime);

    MessageViewController* messages = openMessages();
    ASSERT_EQ(timeline().feedDataArray().size(), 2u);
    openMenu();
    pressIn(ShareBlurView::kNavSetting, "clearSpoor");
    advance(1);
    ClearMarkView* dialog = overlay(ShareBlurView::kClearMark)->clearMark();
    for (const char* label : {"subTitleLabel", "clearLabel"})
        EXPECT_FALSE(dialog->findChild<QLabel*>(QLatin1String(label))->text().isEmpty());

    // Cancel changes nothing.
    pressIn(ShareBlurView::kClearMark, "cancleBtn");
    flushDeletes();
    EXPECT_EQ(overlay(ShareBlurView::kClearMark), nullptr);
    EXPECT_EQ(rowCount(QStringLiteral("FEED"), kMe), 2u);
    EXPECT_EQ(events().last(), QStringLiteral("clear_traces_dialog_cancel"));

    pressIn(ShareBlurView::kNavSetting, "clearSpoor");
    advance(1);
    server().clearRequests();
    pressIn(ShareBlurView::kClearMark, "okBtn");
    EXPECT_EQ(events().last(), QStringLiteral("clear_traces_dialog_ok"));
    for (const QString& table : TraceCleaner::tables()) {
        EXPECT_EQ(rowCount(table, kMe), 0u) << table.toStdString();
        EXPECT_EQ(rowCount(table, kOther), 1u) << table.toStdString();
    }
    EXPECT_EQ(UserInfo::myselfInstance().userId, kMe) << "still signed in";
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(SettingsKeys::USERID), static_cast<int>(kMe));
    for (const auto& [key, value] : kept)
        EXPECT_EQ(hub.getPersistenceIntegerWithKey(key), value) << key.data();
    // These four are reset, so the next timeline request starts again from the first page.
    for (const QLatin1String key :
         {SettingsKeys::FeedLastMessageId, SettingsKeys::feedsFirstTime,
          SettingsKeys::QuestionFeedLastMessageId, SettingsKeys::questionFirstTime})
        EXPECT_EQ(hub.getPersistenceIntegerWithKey(key), 0) << key.data();
    {
        QNetworkDiskCache cache;
        cache.setCacheDirectory(cacheDir.path());
        EXPECT_EQ(cache.data(QUrl(mine)), nullptr);
        // The "gone" picture belongs to no row yet is removed too; only the one used by a kOther
        // row is kept.
        EXPECT_EQ(cache.data(QUrl(nobodys)), nullptr);
        std::unique_ptr<QIODevice> other(cache.data(QUrl(theirs)));
        EXPECT_NE(other, nullptr) << "another user's picture stays";
    }
    EXPECT_TRUE(timeline().feedDataArray().empty());
    EXPECT_TRUE(messages->messageDataArray().empty());

    // The mark, then the dialog's overlay goes; the menu stays.
    ShareBlurView* host = overlay(ShareBlurView::kClearMark);
    ASSERT_NE(host, nullptr);
    QPointer<QLabel> mark = host->findChild<QLabel*>(QStringLiteral("littleMarkView"));
    // The mark starts centred on the overlay.
    EXPECT_EQ(mark->mapTo(host, mark->rect().center()), host->rect().center());
    advance(1.6);
    // After 1.6 seconds the mark is moved onto the overlay itself and the dialog is gone.
    EXPECT_EQ(mark->parentWidget(), host) << "moved out of the dialog";
    EXPECT_EQ(host->clearMark(), nullptr);
    QPointer<ShareBlurView> going = host;
    // The overlay is deleted about 2.1 seconds later, while the menu overlay stays.
    advance(2.1);
    EXPECT_TRUE(going.isNull());
    EXPECT_NE(overlay(ShareBlurView::kNavSetting), nullptr);

    // The app goes on: the lists fill again from the server.
    Package collected = waitForRequest(Operation::FetchCollectedFeeds);
    reply(collected, [](Package& reply) { collectedBody(reply, {{1, "回来了"}}); });
    EXPECT_EQ(messages->messageDataArray().size(), 1u);
    server().clearRequests();
    timeline().sendPackForFeedsDataFromNetWork();
    Package page = body(waitForRequest(Operation::LastedFeeds));
    page.readInt64();
    page.readString();
    // A nonzero time field means the request is again in its first-page form.
    EXPECT_NE(page.readInt32(), 0u) << "from the first page again";
    EXPECT_EQ(page.readInt64(), 0u);
    reply(page, [](Package& reply) { timelinePage(reply, 2, {1, 2}); });
    EXPECT_EQ(timeline().feedDataArray().size(), 2u);
}

// A clear handler that returns false leaves the dialog open with the kFailed subtitle and the mark
// at opacity 0; with user 0 signed in, clearing returns false.
TEST_F(UserSwitchTest, NoMarkWhenNothingWasCleared) {
    // Built directly over the window with a blank image instead of through the menu, and parented
    // to the window.
    auto* host = new ShareBlurView(window->rect(), window.get());
    host->shareBlurWithImage(QImage(320, 568, QImage::Format_RGB32), ShareBlurView::kClearMark);
    ClearMarkView* dialog = host->clearMark();
    ASSERT_NE(dialog, nullptr);
    int asked = 0;
    // Replaces the dialog's own clearing, so the case decides the result and counts the calls.
    dialog->handleClearTracesBlock = [&] {
        ++asked;
        return false;
    };
    dialog->findChild<QPushButton*>(QStringLiteral("okBtn"))->click();
    advance(4);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(host->clearMark(), dialog) << "the dialog stays";
    EXPECT_EQ(dialog->findChild<QLabel*>(QStringLiteral("subTitleLabel"))->text(),
              ClearMarkView::kFailed);
    auto* effect =
        qobject_cast<QGraphicsOpacityEffect*>(dialog->littleMarkView()->graphicsEffect());
    EXPECT_EQ(effect->opacity(), 0.0) << "no mark for work not done";

    signInAs(0, QString());
    EXPECT_FALSE(TraceCleaner::clearSignedInUserTraces()) << "nobody signed in";
}
