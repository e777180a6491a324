/*
 * Checks how the shared signed-in record, UserInfo::myselfInstance(), is restored from the
 * persisted "USERID" value and the user table, and how new Feed records take their owner DBUid
 * from it. Each test gets the shared LogicManager and its own TestHome. TestHome::switchTo acts as
 * the next start, after which the shared record is reloaded in place.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>

#include "model/Feed.h"
#include "model/UserInfo.h"
#include "services/LogicManager.h"
#include "store/UserDataBaseManager.h"
#include "support/TestHome.h"

namespace {

class RecordsTest : public testing::Test {
  protected:
    LogicManager& hub = LogicManager::sharedInstance();
    TestHome home;
};

}  // namespace

TEST_F(RecordsTest, NobodySignedInGivesAnEmptyUserAndUnownedRecords) {
    UserInfo& me = UserInfo::myselfInstance();
    EXPECT_EQ(me.userId, 0u);
    EXPECT_TRUE(me.userKey.isNull());
    EXPECT_EQ(Feed().DBUid, 0u);
}

TEST_F(RecordsTest, StoredIdWithoutARowGivesAFreshRecordOwnedByThatId) {
    // 77 is stored with no matching user row, so the reload finds an owner id but no user: userId
    // stays 0 while DBUid takes 77.
    hub.setPersistenceData(QVariant::fromValue<qulonglong>(77), QStringLiteral("USERID"));
    TestHome::switchTo(home.path());
    const UserInfo& me = UserInfo::myselfInstance();
    EXPECT_EQ(me.userId, 0u);
    EXPECT_EQ(me.DBUid, 77u);
}

TEST_F(RecordsTest, SavingTheSignedInUserMarksItForTheNextStart) {
    UserInfo& me = UserInfo::myselfInstance();
    // Above 2^63, so the id must round-trip as unsigned; its decimal form is 9223372036854775808 +
    // 0x123 (291) = 9223372036854776099, the string checked below.
    me.userId = 0x8000000000000123ull;
    me.userKey = QStringLiteral("k1");
    me.DBUid = 5;
    ASSERT_TRUE(me.synchronize());
    EXPECT_EQ(static_cast<uint64_t>(hub.getPersistenceIntegerWithKey(QStringLiteral("USERID"))),
              0x8000000000000123ull);

    UserInfo other;
    other.userId = 9;
    // Saving a record that is not the shared one must leave "USERID" at the signed-in id.
    ASSERT_TRUE(other.synchronize());
    EXPECT_EQ(hub.getPersistenceStringWithKey(QStringLiteral("USERID")),
              QStringLiteral("9223372036854776099"));

    TestHome::switchTo(home.path());  // next start
    const UserInfo& again = UserInfo::myselfInstance();
    EXPECT_EQ(&again, &me) << "the shared record keeps its address";
    EXPECT_EQ(again.userId, 0x8000000000000123ull);
    EXPECT_EQ(again.userKey, QStringLiteral("k1"));
    // Reloaded from its row, the record has DBUid 0, while new Feeds are owned by the signed-in
    // userId.
    EXPECT_EQ(again.DBUid, 0u);
    EXPECT_EQ(Feed().DBUid, 0x8000000000000123ull);
}

TEST_F(RecordsTest, AUserIdThatIsNotANumberIsNeverPastedIntoSql) {
    UserInfo stored;
    stored.userId = 1;
    stored.userKey = QStringLiteral("secret");
    ASSERT_TRUE(stored.synchronize());
    // A non-numeric value; the reload must not turn it into a match on user 1's row, so no key
    // comes back.
    hub.setPersistenceData(QStringLiteral("1' or '1'='1"), QStringLiteral("USERID"));
    TestHome::switchTo(home.path());
    EXPECT_TRUE(UserInfo::myselfInstance().userKey.isNull());
}

// Signed in at the next start means a row to sign in with: a user that could not be stored
// leaves "USERID" as it was.
TEST_F(RecordsTest, TheUserIdIsKeptOnlyOnceTheUserRowIsStored) {
    UserDataBaseManager::sharedInstance();
    QFile::remove(home.databasePath());
    QDir().mkpath(home.databasePath());  // a folder where the file should be: nothing saves
    TestHome::switchTo(home.path());
    UserInfo& me = UserInfo::myselfInstance();
    me.userId = 42;
    me.userKey = QStringLiteral("k42");
    EXPECT_FALSE(me.synchronize());
    EXPECT_TRUE(hub.getPersistenceStringWithKey(QStringLiteral("USERID")).isEmpty());
}
