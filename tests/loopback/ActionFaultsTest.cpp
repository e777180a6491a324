// Actions and uploads under faults: replies cut at any point, split and delayed streams, an
// address book that cannot be sent. The real client against the real development server,
// through the fault proxy.
#include <algorithm>
#include <set>

#include "Accounts.h"
#include "Secrets.h"
#include "api/AccountRequests.h"
#include "api/FeedRequests.h"
#include "loopback/FaultProxyTest.h"
#include "net/NetWorkEngine.h"
#include "platform/VCardAddressBook.h"
#include "screens/feed/MainViewController.h"
#include "services/Credentials.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "support/VCardBook.h"
#include "support/Wait.h"

// Like, comment and publish with their replies cut at every point: each ends once, the server
// holds what it received once, and after reconnecting nothing is lost or doubled.
TEST_F(FaultProxyTest, ActionsCutAtAnyPointEndOnceAndNothingIsDoubled) {
    const uint64_t me = signIn();
    const uint64_t secret = publishOnServer(me, QStringLiteral("第一条"));
    struct Action {
        const char* name;
        std::function<void(int round, RequestDone)> send;
    };
    const Action actions[] = {
        {"like",
         [secret](int round, RequestDone done) {
             FeedRequests::support(
                 secret, 0,
                 round % 2 ? SupportOperation::UnlikeSecret : SupportOperation::LikeSecret,
                 std::move(done));
         }},
        {"comment",
         [secret](int round, RequestDone done) {
             comment(secret, QStringLiteral("评论%1").arg(round), std::move(done));
         }},
        {"publish",
         [](int round, RequestDone done) {
             publish(QStringLiteral("新秘密%1").arg(round), std::move(done));
         }},
    };
    // Reply bytes let through before the cut: none, inside the header, the header alone, most.
    const qint64 cuts[] = {0, 10, 24, 30};
    int round = 0;
    std::size_t comments = 0, published = 0;
    for (const Action& action : actions) {
        for (const qint64 cut : cuts) {
            SCOPED_TRACE(std::string(action.name) + " cut after " + std::to_string(cut));
            ASSERT_TRUE(connectClient());
            const qint64 answered = proxy().received(Way::ToClient);
            proxy().faultAfter(Way::ToClient, cut, Fault::BlackHole);
            Tracked ended = track();
            action.send(round, into(ended));
            // The server has answered (in one write) and the proxy has let `cut` bytes through.
            ASSERT_TRUE(waitUntil([&] { return proxy().received(Way::ToClient) > answered; }));
            settle();
            proxy().cut();
            ASSERT_TRUE(waitUntil([&] { return ended->times > 0; }));
            settle();
            EXPECT_EQ(ended->times, 1);
            EXPECT_FALSE(ended->last.arrived);
            EXPECT_EQ(pending(), 0u);
            comments += action.name[0] == 'c';
            published += action.name[0] == 'p';
            proxy().setFault(Way::ToClient, Fault::None);
            ++round;
        }
    }
    // The server got each request once: one comment per send, one secret per publish.
    EXPECT_EQ(server->secrets().detail(me, secret).comments.size(), comments);
    ASSERT_TRUE(connectClient());
    Tracked page = track();
    FeedRequests::lastedFeeds(into(page));
    ASSERT_TRUE(waitUntil([&] { return page->times > 0; }));
    ASSERT_TRUE(page->last.ok);
    EXPECT_EQ(storedSecrets().size(), 1 + published)
        << "every published secret comes back once with the next page";
}

// Split into pieces of a few bytes and delayed either way, every reply still arrives whole
// and once, and slow is not taken for dead.
TEST_F(FaultProxyTest, SplitAndDelayedStreamsDeliverEveryReplyOnce) {
    struct Case {
        const char* name;
        Fault fault;
        double delay;
        int split;
    };
    const Case cases[] = {{"split", Fault::Split, 0, 5}, {"delayed 2 s", Fault::Delay, 2.0, 0}};
    const uint64_t me = signIn();
    const uint64_t secret = publishOnServer(me, QStringLiteral("第一条"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Way way : {Way::ToServer, Way::ToClient})
            proxy().setFault(way, c.fault, c.delay, c.split);
        std::vector<Tracked> all;
        for (int i = 0; i < 4; ++i)
            all.push_back(track());
        FeedRequests::lastedFeeds(into(all[0]));
        FeedRequests::support(secret, 0, SupportOperation::LikeSecret, into(all[1]));
        comment(secret, QStringLiteral("慢慢来"), into(all[2]));
        publish(QStringLiteral("分开写"), into(all[3]));
        auto allEnded = [&] {
            return std::all_of(all.begin(), all.end(), [](const Tracked& t) { return t->times; });
        };
        for (int step = 0; step < 40 && !allEnded(); ++step) {
            advance(c.delay / 4);
            settle();
        }
        ASSERT_TRUE(waitUntil(allEnded));
        for (const Tracked& ended : all) {
            EXPECT_EQ(ended->times, 1);
            EXPECT_TRUE(ended->last.ok);
        }
        EXPECT_TRUE(engine().isConnected()) << "slow is not dead";
    }
}

// An upload that cannot reach the server leaves the book to be tried again, and the timeline
// does; a book too big for one request goes up as the part of it the server accepts.
TEST_F(FaultProxyTest, AddressBookUploadsThatFailAreTriedAgainAndNeverTooBig) {
    const uint64_t me = signIn();
    const uint64_t friendId =
        server->accounts().createUser(QStringLiteral("13800000001"), storedPassword());
    const QString book = home->path() + QStringLiteral("/contacts.vcf");
    ASSERT_TRUE(writeVCardBook(book, 20'000));  // about 1.6 MB of upload text in full
    LogicManager& hub = LogicManager::sharedInstance();
    hub.setAddressBook(std::make_unique<VCardAddressBook>(book));
    hub.setPersistenceData(QVariant(), SettingsKeys::PhoneBook);

    proxy().goDown();
    ASSERT_TRUE(waitUntil([] { return !engine().isConnected(); }));
    QString json;
    hub.getContactFriends([&](int status, const QVariantMap& result) {
        ASSERT_EQ(status, 1);
        json = hub.objectToJsonString(result.value(QStringLiteral("dic")));
    });
    Tracked upload = track();
    AccountRequests::updateContractList(json, into(upload));
    advance(0);
    ASSERT_EQ(upload->times, 1);
    EXPECT_FALSE(upload->last.arrived);
    EXPECT_EQ(hub.getPersistenceIntegerWithKey(SettingsKeys::PhoneBook), 2) << "to be tried again";

    ASSERT_TRUE(proxy().comeBack());
    ASSERT_TRUE(connectClient());
    const int connections = proxy().connections();
    MainViewController::sharedInstance().updatePhoneBook();
    ASSERT_TRUE(
        waitUntil([&] { return hub.getPersistenceIntegerWithKey(SettingsKeys::PhoneBook) == 4; }));
    EXPECT_EQ(proxy().connections(), connections) << "the server kept the connection";
    EXPECT_EQ(server->accounts().friendsOf(me), (std::set<uint64_t>{friendId}));
    hub.setAddressBook(nullptr);
}
