// The detail screen against the development server, in-process on loopback: the app's own
// connection is pointed at it for the test and back at the scripted server afterwards.
#include <QHostAddress>
#include <QLabel>
#include <QPushButton>
#include <QTcpSocket>
#include <QTemporaryDir>

#include "Accounts.h"
#include "Crypto.h"
#include "DevServer.h"
#include "Secrets.h"
#include "core/MainQueue.h"
#include "net/NetWorkEngine.h"
#include "screens/DetailScreenTest.h"
#include "screens/feed/DetailInputView.h"
#include "services/LogicManager.h"
#include "store/IdCondition.h"
#include "store/UserDataBaseManager.h"
#include "support/LocalServerOptions.h"
#include "support/Wait.h"
#include "toolkit/controls/DelegateTextField.h"

namespace {

// The shared connection on another server while it lives.
class Redirected {
  public:
    // Aborting first drops whatever connection the shared socket had before it connects to the
    // loopback port. The wait means requests made after construction go to the development server;
    // its boolean result is not checked here.
    explicit Redirected(quint16 port) {
        QTcpSocket* socket = NetWorkEngine::shareInstance().socket();
        socket->abort();
        socket->connectToHost(QHostAddress::LocalHost, port);
        waitUntil([] { return NetWorkEngine::shareInstance().isConnected(); });
    }
    // connectToServer reconnects the engine to its usual server, the scripted one the other screen
    // tests use. Waiting until connected lets the next test start with a live connection.
    ~Redirected() {
        NetWorkEngine::shareInstance().socket()->abort();
        NetWorkEngine::shareInstance().connectToServer();
        waitUntil([] { return NetWorkEngine::shareInstance().isConnected(); });
    }
};

// Adds a development server to the detail fixture. Its data lives in a temporary directory, and
// its clock is the client's MainQueue clock. A test creates the redirect only once the server
// holds the users and secrets it needs.
class DetailEndToEndTest : public DetailScreenTest {
  protected:
    void SetUp() override {
        DetailScreenTest::SetUp();
        QString error;
        // The server takes its time from the same MainQueue clock the client reads, so both sides
        // stamp comments with one notion of "now".
        devServer = std::make_unique<DevServer>(localServerOptions(data.path()), [] {
            return MainQueue::shared().currentTimeSeconds();
        });
        // The ASSERT stops the test if the server cannot start, and prints the error text start()
        // filled in.
        ASSERT_TRUE(devServer->start(&error)) << error.toStdString();
    }
    void TearDown() override {
        // This undoes things in reverse order. The shared connection returns to the scripted
        // server while the development server still exists, then the server and its temporary data
        // go, then the base fixture tears down.
        redirect.reset();
        devServer.reset();
        DetailScreenTest::TearDown();
    }
    // A user of the server signed in on this client.
    uint64_t signInHere(const QString& phone) {
        // The sign-in answers through a callback, so the optional is polled. If it never arrives
        // the EXPECT fails and a default-constructed SignedIn is used. signInAs then gives the
        // client the server's user id and key.
        std::optional<Accounts::SignedIn> signedIn;
        devServer->accounts().signIn(phone, kHash, QStringLiteral("127.0.0.1"),
                                     [&](const Accounts::SignedIn& s) { signedIn = s; });
        EXPECT_TRUE(waitUntil([&] { return signedIn.has_value(); }));
        const Accounts::SignedIn session = signedIn.value_or(Accounts::SignedIn{});
        signInAs(session.userId, session.userKey);
        return session.userId;
    }
    // Stores a feed under the given id with synchronize(), so the detail screen finds it in the
    // cache before the server answers. Unlike the fixture's secret(), no DBUid is set.
    std::shared_ptr<Feed> cached(uint64_t id, const QString& label) {
        auto feed = std::make_shared<Feed>();
        feed->feedId = id;
        feed->contentStr = QStringLiteral("秘密");
        feed->imageStr = QStringLiteral("img_secretCell_background_4");
        feed->addressStr = label;
        feed->synchronize();
        return feed;
    }

    // The password as the client sends it at sign-in. stored() turns it into the server's form,
    // and falls back to an empty array if hashing fails.
    inline static const QString kHash = QStringLiteral("hash-of-123456");
    // The server's stored form of that password.
    static QByteArray stored() { return Crypto::hashPassword(kHash).value_or(QByteArray()); }
    // Holds the server's files for the fixture's lifetime. localServerOptions derives the server's
    // storage from its path.
    QTemporaryDir data;
    std::unique_ptr<DevServer> devServer;
    // Empty until a test redirects the connection. TearDown resets it before the server goes.
    std::unique_ptr<Redirected> redirect;
};

}  // namespace

// The reader's contacts list the author's phone, which puts the author's secret in the reader's
// circle. The stranger's secret is only visible because enough other users act on it. Everything
// on the server is set up through direct calls before the client is pointed at it.
TEST_F(DetailEndToEndTest, AFriendCommentsLikesAndIsLockedOutsideHerCircle) {
    Accounts& accounts = devServer->accounts();
    Secrets& secrets = devServer->secrets();
    const uint64_t author = accounts.createUser(QStringLiteral("13800000001"), stored());
    accounts.createUser(QStringLiteral("13800000002"), stored());
    const uint64_t stranger = accounts.createUser(QStringLiteral("13800000009"), stored());
    const uint64_t reader = signInHere(QStringLiteral("13800000002"));
    // storeContacts returns 0 on success. The JSON holds one contact whose phone matches the
    // author's account.
    ASSERT_EQ(accounts.storeContacts(reader, R"([{"name":"A","phone":"13800000001"}])"), 0);
    // publish returns a pair, and its second member is the new secret's id.
    const uint64_t circle =
        secrets.publish(author, {}, R"({"content":"朋友的秘密","img":"id:4"})").second;
    const uint64_t outside =
        secrets.publish(stranger, {}, R"({"content":"陌生人的秘密","img":"id:7"})").second;
    // Popular, so shown outside the circle (a hidden secret answers as an unknown one).
    for (int fan = 0; fan < static_cast<int>(SecretIndex::kPopularLikes); ++fan) {
        const uint64_t liker =
            accounts.createUser(QStringLiteral("1390000000%1").arg(fan), stored());
        secrets.apply(liker, outside, 0, 1, QString(), 0);
    }
    // Operation 4 is the same operation the client sends for a comment. The author's comment takes
    // floor 1 before the reader opens the screen.
    ASSERT_EQ(secrets.act(author, circle, 0, 4, QStringLiteral("我自己先说")).result, 0);
    // Created only after the server-side setup, so the client's first detail request already sees
    // the circle, the likes and the author's comment.
    redirect = std::make_unique<Redirected>(devServer->tcpPort());

    std::shared_ptr<Feed> feed = cached(circle, QStringLiteral("朋友圈"));
    open(feed);
    // canComment becomes 1 only once the development server's detail answer arrives, because the
    // reader counts as a friend.
    ASSERT_TRUE(waitUntil([this] { return detail()->canComment() == 1; }));
    ASSERT_EQ(detail()->dataArray().size(), 1u);
    EXPECT_EQ(detail()->dataArray()[0]->avatarId, 0u) << "the author's own floor";

    detail()->inputView()->commentTextField()->setText(QStringLiteral("我也想说"));
    click(QStringLiteral("sendBtn"));
    // The second row appears only when the detail the screen asks for after sending comes back
    // with both comments.
    ASSERT_TRUE(waitUntil([this] { return detail()->dataArray().size() == 2; }));
    const Comment& mine = *detail()->dataArray()[1];
    EXPECT_EQ(mine.comment, QStringLiteral("我也想说"));
    EXPECT_EQ(mine.floorNum, 2u) << "the newest floor";
    // isOwnZanComment is unsigned, so the cast reads back the -1 that marks the reader's own
    // comment.
    EXPECT_EQ(static_cast<int32_t>(mine.isOwnZanComment), -1);
    // The collect is sent only after the comment succeeds, so the server's collected list is
    // polled rather than read once.
    ASSERT_TRUE(waitUntil([&] { return secrets.collected(reader).size() == 1; }))
        << "commenting collects the secret";
    EXPECT_EQ(secrets.collected(reader)[0].id, circle);
    // The feed object passed to open() is updated in place with the server's count of two.
    EXPECT_EQ(feed->commentNum, 2u);
    EXPECT_TRUE(detail()->inputView()->commentTextField()->text().isEmpty());

    // Scrolling to the end gives both rows a cell, since row() only finds rows that have one.
    detail()->detailTableView()->setContentOffset(detail()->detailTableView()->maxContentOffset());
    // Row 0 is the author's comment. The server's detail for the reader must then report it liked
    // by the reader.
    row(0)->findChild<QPushButton*>(QStringLiteral("detailLikeBtn"))->click();
    ASSERT_TRUE(
        waitUntil([&] { return secrets.detail(reader, circle).comments[0].likedByMe == 1; }));
    // Row 1 is the reader's own comment (state -1), so the tap only alerts.
    row(1)->findChild<QPushButton*>(QStringLiteral("detailLikeBtn"))->click();
    EXPECT_EQ(alerts(), QStringList{QStringLiteral("不能赞自己...")});

    open(cached(outside, QStringLiteral("热门")));
    // Permission 2 means the secret can be read but not commented on. The bar then shows the lock
    // placeholder and lock image.
    ASSERT_TRUE(waitUntil([this] { return detail()->canComment() == 2; }));
    EXPECT_EQ(detail()->inputView()->commentTextField()->placeholderText(),
              QStringLiteral("仅朋友才能评论"));
    EXPECT_EQ(detail()->inputView()->sendBtn()->property("imageName").toString(),
              QStringLiteral("btn_comment_lock"));
}
