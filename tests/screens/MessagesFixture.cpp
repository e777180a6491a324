/*
 * Seeds the local database with collected secrets, counts stored rows, opens the messages screen
 * over the timeline and builds fake server replies for the messages tests. SetUp signs in as kMe
 * and stores the value the tip test shows is kept after the tip has appeared. openMessages clears
 * the timeline's startup requests before pushing the screen, so a test's waitForRequest sees only
 * the screen's own fetch. collectedBody writes the body that a test passes to reply.
 */
#include "screens/MessagesFixture.h"

#include "model/Comment.h"
#include "model/Feed.h"
#include "model/UserInfo.h"
#include "screens/feed/MainViewController.h"
#include "screens/messages/MessageViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/NavigationController.h"

void MessagesFixture::SetUp() {
    ScreenTest::SetUp();
    signInAs(kMe, QStringLiteral("k21"));
    // The one-time tip has a test of its own.
    LogicManager::sharedInstance().setPersistenceData(2, SettingsKeys::feedCollected);
}

void MessagesFixture::store(const QString& table, const std::vector<Secret>& secrets) {
    for (const Secret& secret : secrets) {
        Feed feed;
        // The owner goes to DBUid, so rows for kOther share the table but are left out by
        // owner-scoped reads such as rowCount(table, owner).
        feed.DBUid = secret.owner;
        feed.feedId = secret.id;
        feed.contentStr = secret.text;
        feed.imageStr = secret.image;
        feed.synchronize(table);
    }
}

std::size_t MessagesFixture::rowCount(const QString& table) {
    return UserDataBaseManager::sharedInstance().queryWithClass<Feed>(table).size();
}

std::size_t MessagesFixture::rowCount(const QString& table, uint64_t owner) {
    // The owner becomes a raw where-clause with its decimal value, e.g. 21 gives " where DBUid =
    // '21'".
    const QString condition = QStringLiteral(" where DBUid = '%1'").arg(owner);
    // COMMENT rows are read as Comment; any other table name is read as Feed.
    if (table == QLatin1String("COMMENT"))
        return UserDataBaseManager::sharedInstance()
            .queryWithClass<Comment>(table, condition)
            .size();
    return UserDataBaseManager::sharedInstance().queryWithClass<Feed>(table, condition).size();
}

MainViewController& MessagesFixture::timeline() {
    return MainViewController::sharedInstance();
}

MessageViewController* MessagesFixture::openMessages() {
    MainViewController::showAsRoot();
    timeline().reloadForSignedInUser();
    settle();
    // Forgetting requests only after the reload has settled keeps the timeline's own fetches out
    // of what the test waits for.
    server().clearRequests();
    auto* messages = new MessageViewController;
    screen()->navigationController()->pushViewController(messages, false);
    return messages;
}

void MessagesFixture::collectedBody(Package& body, const std::vector<Secret>& items) {
    // The result code; the failure test writes negative codes here, followed by a count of 0.
    body.appendInt32(0);
    body.appendInt32(static_cast<uint32_t>(items.size()));
    for (const Secret& item : items) {
        body.appendInt64(item.id);
        body.appendString(QStringLiteral(R"({"content":"%1","img":"%2"})")
                              .arg(item.text, item.image)
                              .toStdString());
        // Three fixed integers and a fixed string close each item; no test varies them.
        body.appendInt32(3);
        body.appendInt32(0);
        body.appendInt32(1);
        body.appendString("朋友圈");
    }
}
