/*
 * Fills the user database with 6000 secrets, half of them the signed-in user's, then shows the
 * timeline. The tests check that the lazily counted feed list matches the table: which secret each
 * section shows, the extra card sections, merging of a network page, and a like kept across
 * scrolling. SetUp writes everything in one transaction, loads from the database, removes overlays
 * and clears requests, so each test starts from the cached list alone. The full count completes
 * only after advance(0), so tests call it before relying on the size.
 */
#include <QLabel>

#include "model/UserInfo.h"
#include "screens/ScreenTest.h"
#include "screens/feed/DetailSecretViewController.h"
#include "screens/feed/MainViewCell.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/lists/TableView.h"

namespace {

constexpr uint64_t kUser = 7;
constexpr int kSecrets = 3000;  // more than the rows counted before the first frame

// The timeline over a cache larger than what it reads before its first frame: secrets
// 1 … 3000 of the signed-in user, and as many of another user's between them.
class TimelineLargeCacheTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        signInAs(kUser, QStringLiteral("k7"));
        UserDataBaseManager& db = UserDataBaseManager::sharedInstance();
        // One transaction around the 6000 inserts.
        db.executeUpdate(QStringLiteral("BEGIN"));
        for (int i = 1; i <= 2 * kSecrets; ++i) {
            Feed feed;
            feed.DBUid = i % 2 ? kUser : 8;
            // Odd i belong to kUser with ids (i+1)/2, so i=1 gives 1 and i=5999 gives 3000. Even i
            // go to user 8 with ids 100002 to 106000, which never clash with them.
            feed.feedId = static_cast<uint64_t>(i % 2 ? (i + 1) / 2 : 100'000 + i);
            feed.contentStr = QStringLiteral("秘密 %1").arg(feed.feedId);
            feed.imageStr = QStringLiteral("img_secretCell_background_3");
            feed.addressStr = QStringLiteral("朋友圈");
            feed.synchronize();
        }
        db.executeUpdate(QStringLiteral("COMMIT"));
        MainViewController::showAsRoot();
        main().fetchFeedsDataFromDB();
        removeOverlays(main().feedTableView());
        settle();
        server().clearRequests();
    }
    void TearDown() override {
        advance(0);  // no count of this home left for the next test's
        ScreenTest::TearDown();
    }
    MainViewController& main() { return MainViewController::sharedInstance(); }
    TableView* table() { return main().feedTableView(); }
    // The secret shown at a section, scrolled into view.
    MainViewCell* secretRow(int section) {
        table()->scrollToRowAtIndexPath({section, 0});
        // Scrolling first makes the row have a cell to read.
        return qobject_cast<MainViewCell*>(table()->cellForRowAtIndexPath({section, 0}));
    }
    QString textAt(int section) {
        MainViewCell* cell = secretRow(section);
        // A missing cell yields an empty string, so the comparison fails instead of dereferencing
        // null.
        return cell ? cell->findChild<QLabel*>(QStringLiteral("contentLabel"))->text() : QString();
    }
    static QString secret(int id) { return QStringLiteral("秘密 %1").arg(id); }
};

}  // namespace

TEST_F(TimelineLargeCacheTest, ShowsTheRightSecretsAtTheTopAfterAJumpAndAtTheEnd) {
    EXPECT_LT(main().feedDataArray().size(), static_cast<std::size_t>(kSecrets))
        << "the first frame does not wait for the whole count";
    advance(0);
    ASSERT_EQ(main().feedDataArray().size(), static_cast<std::size_t>(kSecrets));
    // Sections 0 to 2 hold 3000 to 2998, section 3 is a card, and 4 to 6 hold 2997 to 2995.
    // Section 7 is the second card. From section 8 on, section s shows 3002 - s: 1502 shows 1500,
    // and 3001 shows 1.
    EXPECT_EQ(table()->numberOfSections(), kSecrets + 2) << "the two cards";
    EXPECT_EQ(textAt(0), secret(3000));
    EXPECT_EQ(textAt(2), secret(2998));
    EXPECT_EQ(textAt(4), secret(2997)) << "after the question card";
    EXPECT_EQ(textAt(8), secret(2994)) << "after the friend-number card";
    EXPECT_EQ(textAt(1502), secret(1500)) << "after a jump to the middle";
    EXPECT_EQ(textAt(1501), secret(1501));
    EXPECT_EQ(textAt(kSecrets + 1), secret(1)) << "the end";
    EXPECT_EQ(textAt(5), secret(2996)) << "and back";

    // The phone-book card still comes last, and taps still map through the same sections.
    LogicManager::sharedInstance().setPersistenceData(2, SettingsKeys::PhoneBook);
    table()->reloadData();
    EXPECT_EQ(table()->numberOfSections(), kSecrets + 3);
    main().tableViewDidSelectedIndexForCell(true, {kSecrets + 1, 0});
    auto* detail = qobject_cast<DetailSecretViewController*>(screen());
    ASSERT_NE(detail, nullptr);
    EXPECT_EQ(detail->signalFeed()->feedId, 1u);
    // The detail screen receives the very shared pointer held at the end of the list.
    EXPECT_EQ(detail->signalFeed(), main().feedDataArray()[kSecrets - 1]) << "the same object";
}

TEST_F(TimelineLargeCacheTest, APageMergesInPlaceAndTheCountMatchesTheTable) {
    advance(0);
    // Index 1500 holds id 1500, since index k holds 3000 - k.
    std::shared_ptr<Feed> held = main().feedDataArray()[1500];  // as the detail screen would
    ASSERT_EQ(held->feedId, 1500u);
    main().sendPackForFeedsDataFromNetWork();
    reply(waitForRequest(Operation::LastedFeeds), [](Package& body) {
        body.appendInt32(0);
        body.appendInt64(5001);
        body.appendInt32(3);
        // Each entry is id, JSON content, then three counts and a place; the checks below read the
        // first count as the like count and the second as the own-like flag.
        for (uint64_t id : {5000u, 1500u, 5001u}) {
            body.appendInt64(id);
            body.appendString(
                QStringLiteral(R"({"content":"秘密 %1","img":"id:1"})").arg(id).toStdString());
            body.appendInt32(9);
            body.appendInt32(1);
            body.appendInt32(2);
            body.appendString("朋友圈");
        }
    });
    // 1500 was already cached, so only two are added: 3000 + 2.
    ASSERT_EQ(main().feedDataArray().size(), static_cast<std::size_t>(kSecrets + 2));
    const auto rows = UserDataBaseManager::sharedInstance().executeQuery(
        QStringLiteral("select count(*) from FEED where DBUid = ?"), {static_cast<int64_t>(kUser)});
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(main().feedDataArray().size(),
              static_cast<std::size_t>(rows->longLongIntForColumn(0)));
    // The two new ids lead, pushing the first card down.
    EXPECT_EQ(textAt(0), secret(5001));
    EXPECT_EQ(textAt(1), secret(5000));
    EXPECT_EQ(textAt(2), secret(3000));
    EXPECT_EQ(held->likeNum, 9u) << "the secret sent again has its new counts";
    EXPECT_EQ(held->isOwnZanFeed, 1u);
    // The held object was updated in place and moved from index 1500 to 1502 by the two new
    // secrets ahead of it.
    EXPECT_EQ(main().feedDataArray()[1502], held) << "in the one object the screens share";
    // 3002 secrets plus two cards make 3004 sections, and the last, 3003, shows secret 1.
    EXPECT_EQ(textAt(kSecrets + 3), secret(1));
}

TEST_F(TimelineLargeCacheTest, ALikeStaysWhileTheListScrollsAwayAndBack) {
    advance(0);
    // Likes the top secret, then scrolls to the end and the middle before coming back to it.
    auto* like = secretRow(0)->findChild<QPushButton*>(QStringLiteral("likeBtn"));
    like->click();
    EXPECT_EQ(textAt(kSecrets + 1), secret(1));
    EXPECT_EQ(textAt(1502), secret(1500));
    MainViewCell* first = secretRow(0);
    EXPECT_EQ(first->findChild<QLabel*>(QStringLiteral("likeNumLabel"))->text(),
              QStringLiteral("1"));
    EXPECT_EQ(main().feedDataArray()[0]->isOwnZanFeed, 1u);
    EXPECT_LT(main().feedDataArray().rowsHeld(), 200u) << "the rows between were not kept";
}
