/*
 * Checks that faults around the server each fail only the request that meets them, while reads,
 * other clients and later requests go on. The faults are a database locked by another connection,
 * a page cap on the database, a file size limit on this process, failing randomness and a
 * read-only data folder. A failed request answers with kServerFault, or with HTTP 500 for uploads.
 * The ServerFaults fixture adds helpers that publish without asserting, ask through a second
 * connection, build and upload a PNG that compresses poorly, and list the upload folder. The last
 * two tests start servers on folders of their own instead of using the fixture.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <httplib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <atomic>
#include <csignal>
#include <random>
#include <thread>

#include "Crypto.h"
#include "DevServer.h"
#include "RealServer.h"
#include "ServerDatabase.h"
#include "ServerFixture.h"
#include "support/LocalServerOptions.h"
#include "support/Wait.h"

namespace {

// Result code these tests expect when a request could not be carried out because of the server's
// surroundings: a locked or full database, or a folder it may not write.
constexpr int32_t kServerFault = -4;

class ServerFaults : public ServerFixture {
  protected:
    // Publishes without the fixture's success check and returns the raw result code, so a test can
    // see a failure. The text is pasted into the JSON unescaped, so it must contain no quote or
    // backslash.
    int32_t publishRaw(const Session& user, const QString& text) {
        const QString content = QStringLiteral("{\"content\":\"%1\",\"img\":\"id:1\"}").arg(text);
        Package request(Operation::PublishSecret);
        request.publishSecretWithUserId(user.userId, user.key, "", content.toStdString());
        Package reply = call(request);
        return result(reply);
    }
    // Sends through a client other than the default one, so a test can tell whether other
    // connections are still served while a fault lasts.
    int32_t friendCount(WireClient& other, const Session& user) {
        Package request(Operation::FetchNumberOfFriends);
        request.fetchNumberOfFriendsWithUserId(user.userId, user.key);
        Package reply = other.call(request);
        return result(reply);
    }
    // Pixels come from a generator seeded with 7, so every run produces the same bytes. Noise
    // barely compresses, so the encoded size grows with side squared and stays far above a small
    // write limit.
    static std::string noisyPng(int side) {
        QImage picture(side, side, QImage::Format_RGB32);
        std::mt19937 random(7);
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                picture.setPixel(x, y, random());
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        return bytes.toStdString();
    }
    // A fresh HTTP client for each upload. The Result is false only when no HTTP answer arrived,
    // so callers assert on it before reading status or body.
    httplib::Result upload(quint16 port, const std::string& bytes) {
        httplib::Client http("127.0.0.1", port);
        const httplib::MultipartFormDataItems form{{"operation", "upload_image", "", ""},
                                                   {"file", bytes, "file.png", "image/png"}};
        return http.Post("/form.cgi", form);
    }
    // Plain files in the data folder's uploads directory, used to prove that a refused upload left
    // nothing behind.
    QStringList storedFiles() const {
        return QDir(data.path() + QStringLiteral("/uploads")).entryList(QDir::Files);
    }
};

// Makes every file write of this process past `bytes` fail (EFBIG), as a full disk would.
class FileSizeLimit {
  public:
    // Ignoring SIGXFSZ matters: otherwise the first write past the limit would kill the whole test
    // process instead of failing with an error. Only the soft limit is lowered, so the destructor
    // can raise it back to the saved value.
    explicit FileSizeLimit(rlim_t bytes) {
        std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    // Restores the saved limits when the scope ends, so later writes are not cut short. SIGXFSZ
    // stays ignored afterwards.
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

  private:
    rlimit saved_{};
};

}  // namespace

// The 50 ms busy timeout makes the locked write fail quickly. An exclusive transaction on a second
// connection blocks writers. The publish is expected to fail only after waiting, while the
// timeline and another client still answer. After COMMIT, the next publish must succeed with no
// restart, leaving two secrets.
TEST_F(ServerFaults, ADatabaseLockedByAnotherConnectionFailsOnlyTheWrites) {
    startServer(false, {}, {QStringLiteral("--limit"), QStringLiteral("busy-timeout-ms=50")});
    const Session me = signUp(QStringLiteral("13800000001"));
    ASSERT_GT(publish(me, QStringLiteral("锁之前")), 0u);
    // A separate SQLite connection to the server's own database file, so the lock is held outside
    // the server.
    SQLite::Database other(server->database().path().toStdString(), SQLite::OPEN_READWRITE);
    other.exec("BEGIN EXCLUSIVE");

    EXPECT_EQ(publishRaw(me, QStringLiteral("锁着")), kServerFault);
    EXPECT_EQ(timeline(me).items.size(), 1u) << "reads go on";
    WireClient second(server->tcpPort());
    EXPECT_EQ(friendCount(second, me), 0) << "other clients go on";
    EXPECT_GT(server->database().busyWaits(), 0) << "it waited before failing";

    other.exec("COMMIT");
    EXPECT_EQ(publishRaw(me, QStringLiteral("锁之后")), 0);
    EXPECT_EQ(timeline(me).items.size(), 2u);
}

// The lock is held on another thread only until the server's busy-wait counter moves, so the
// publish meets a locked database and must succeed by waiting. The final check proves that the
// wait really happened.
TEST_F(ServerFaults, AWriteWaitsForALockHeldBriefly) {
    const Session me = signUp(QStringLiteral("13800000001"));
    std::atomic<bool> locked{false};
    // Baseline taken before the holder starts, so the thread can see the first new wait.
    const int waitsBefore = server->database().busyWaits();
    std::thread holder([&] {
        SQLite::Database other(server->database().path().toStdString(), SQLite::OPEN_READWRITE);
        other.exec("BEGIN EXCLUSIVE");
        // Set only after BEGIN EXCLUSIVE has returned; the main thread waits on it, so the publish
        // never goes out before the lock exists.
        locked = true;
        // Held until the server has begun to wait for it, then let go.
        for (int i = 0; i < 10'000 && server->database().busyWaits() == waitsBefore; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The inner loop is capped at 10,000 one-millisecond sleeps, so a server that never waits
        // still gets the lock back and the test ends.
        other.exec("COMMIT");
    });
    ASSERT_TRUE(waitUntil([&] { return locked.load(); }));
    EXPECT_EQ(publishRaw(me, QStringLiteral("等一下就好")), 0);
    holder.join();
    EXPECT_GT(server->database().busyWaits(), waitsBefore);
}

// Caps the database at two pages beyond its current size, then publishes 140-character secrets
// until one fails. Exactly one fault is expected, and the earlier secrets must be on the timeline,
// compared up to the 50 items one page returns. Another client must still be answered, and lifting
// the cap lets the next publish through.
TEST_F(ServerFaults, AFullDiskFailsTheWriteAndNothingElse) {
    const Session me = signUp(QStringLiteral("13800000001"));
    SQLite::Database& db = server->database().db();
    // page_count is read live, so the cap is relative to whatever the sign-up has already written.
    const int pages = db.execAndGet("pragma page_count").getInt();
    db.exec("pragma max_page_count = " + std::to_string(pages + 2));
    const QString text(140, QChar(0x79D8));  // 秘, the longest secret one can type
    int stored = 0, failed = 0;
    // Stops at the first fault; 200 tries bound the loop if the cap never takes effect.
    for (int i = 0; i < 200 && failed == 0; ++i) {
        const int32_t code = publishRaw(me, text);
        if (code == 0) ++stored;
        if (code == kServerFault) ++failed;
    }
    EXPECT_EQ(failed, 1) << "the disk filled after " << stored << " secrets";
    EXPECT_EQ(timeline(me).items.size(), static_cast<std::size_t>(std::min(stored, 50)));
    WireClient second(server->tcpPort());
    EXPECT_EQ(friendCount(second, me), 0);

    // Sets max_page_count high again so the next write has room.
    db.exec("pragma max_page_count = 1073741823");
    EXPECT_EQ(publishRaw(me, QStringLiteral("又有地方了")), 0);
}

// While the limit is in force, this process may write only 4096 bytes into any file, so storing
// the image must fail partway. The server must answer 500 with a JSON error and keep no partial
// file. With the limit gone, the same bytes upload with 200, and the returned filename must decode
// as a complete image.
TEST_F(ServerFaults, AnUploadIsAcknowledgedOnlyOnceItIsOnDisk) {
    const std::string photo = noisyPng(96);  // about 28 KB encoded
    {
        // The scope ends the limit before storedFiles() and the second upload run.
        const FileSizeLimit full(4096);
        auto refused = upload(server->httpPort(), photo);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 500) << refused->body;
        EXPECT_TRUE(QJsonDocument::fromJson(QByteArray::fromStdString(refused->body))
                        .object()
                        .contains("error"));
    }
    EXPECT_TRUE(storedFiles().isEmpty())
        << "no part of it stays: " << storedFiles().join(' ').toStdString();
    auto stored = upload(server->httpPort(), photo);
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->status, 200);
    const QString name = QJsonDocument::fromJson(QByteArray::fromStdString(stored->body))
                             .object()
                             .value(QStringLiteral("filename"))
                             .toString();
    QFile file(data.path() + QStringLiteral("/uploads/") + name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(QImage::fromData(file.readAll()).isNull()) << "the whole image is there";
}

// With the random source forced to fail, a sign-in must return no user id and an upload must get
// 500. Once it is switched back, the earlier session still reads its timeline, and signing in
// again gives the same user.
TEST_F(ServerFaults, NoRandomnessFailsTheRequestThatNeedsItAndNothingElse) {
    const Session me = signUp(QStringLiteral("13800000001"));
    Crypto::failRandomForTesting(true);
    const Session failed = signIn(QStringLiteral("13800000001"));
    auto refused = upload(server->httpPort(), noisyPng(8));
    // Switched back before any assertion, so a failing ASSERT_TRUE below cannot leave randomness
    // broken for later tests.
    Crypto::failRandomForTesting(false);
    EXPECT_EQ(failed.userId, 0u);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 500);
    EXPECT_EQ(timeline(me).result, 0) << "the server goes on";
    EXPECT_EQ(signIn(QStringLiteral("13800000001")).userId, me.userId);
}

// A folder the server may not write: as root, only a user namespace takes the power away.
TEST(ServerReadOnly, AReadOnlyDataFolderIsServedReadOnly) {
    // The wrapper stays empty for a normal user. As root, a trial run of unshare decides between
    // wrapping the server and skipping the test.
    QStringList wrapper;
    if (::geteuid() == 0) {
        if (QProcess::execute(QStringLiteral("unshare"),
                              {QStringLiteral("--user"), QStringLiteral("true")}) != 0)
            GTEST_SKIP() << "running as root without user namespaces";
        wrapper = {QStringLiteral("unshare"), QStringLiteral("--user")};
    }
    QTemporaryDir data;
    // The folder is fully open to its owner, while others may only read and enter it; its contents
    // are tightened later, after the first server has written them.
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                           QFile::ReadOther | QFile::ExeOther);
    Session me;
    uint64_t secret = 0;
    {
        // The first server writes the state: a two-step sign-up with the fixed code 1234, then one
        // published secret whose id is kept so it can be found again read-only.
        RealServer first;
        ASSERT_TRUE(first.start(data.path(), {}, wrapper)) << first.output().toStdString();
        WireClient client(first.tcpPort());
        Package step1(Operation::Regist);
        step1.registWithAccountType(1, "13512345678", 1, "", "13512345678");
        Package code = client.call(step1);
        ASSERT_EQ(code.readResultCode(), 0);
        Package step2(Operation::Regist);
        step2.registWithAccountType(1, "13512345678", 2, "1234", "123456");
        Package signedUp = client.call(step2);
        ASSERT_EQ(signedUp.readResultCode(), 0);
        me.userId = signedUp.readInt64();
        me.key = signedUp.readString().value_or("");
        Package publish(Operation::PublishSecret);
        publish.publishSecretWithUserId(me.userId, me.key, "",
                                        R"({"content":"留着","img":"id:1"})");
        Package published = client.call(publish);
        ASSERT_EQ(published.readResultCode(), 0);
        secret = published.readInt64();
        // Stopped with SIGTERM and waited for, so every write is finished before permissions are
        // taken away.
        first.signal(SIGTERM);
        ASSERT_TRUE(first.waitForExit());
    }
    // Directories keep read and enter rights so the tree can still be walked; files become
    // read-only for owner and others.
    const auto readOnly = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther;
    QDirIterator files(data.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile::setPermissions(
            path, QFileInfo(path).isDir() ? readOnly : (QFile::ReadOwner | QFile::ReadOther));
    }
    QFile::setPermissions(data.path(), readOnly);

    RealServer second;
    // Starting may fail. The result is asserted only at the very end, so permissions are restored
    // first and QTemporaryDir can still delete the folder.
    const bool started = second.start(data.path(), {}, wrapper);
    if (started) {
        WireClient client(second.tcpPort());
        // Reads the timeline reply field by field: the cursor is skipped, then exactly one item
        // must follow, and its id must be the secret published earlier.
        Package page(Operation::LastedFeeds);
        page.lastedFeedsWithUserId(me.userId, me.key, 0, 0, 10);
        Package timeline = client.call(page);
        EXPECT_EQ(timeline.readResultCode(), 0) << "reads go on";
        timeline.readInt64();
        EXPECT_EQ(timeline.readInt32(), 1u);
        EXPECT_EQ(timeline.readInt64(), secret);
        // A publish, a first registration step and an image upload each need to write. Each must
        // fail with kServerFault or HTTP 500, and the process must still be running afterwards.
        Package publish(Operation::PublishSecret);
        publish.publishSecretWithUserId(me.userId, me.key, "",
                                        R"({"content":"写不进","img":"id:1"})");
        Package refused = client.call(publish);
        EXPECT_EQ(refused.readResultCode(), kServerFault);
        Package step1(Operation::Regist);
        step1.registWithAccountType(1, "13612345678", 1, "", "13612345678");
        Package noCode = client.call(step1);
        EXPECT_EQ(noCode.readResultCode(), kServerFault);
        httplib::Client http("127.0.0.1", second.httpPort());
        const httplib::MultipartFormDataItems form{
            {"operation", "upload_image", "", ""},
            {"file",
             QByteArray::fromBase64("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8"
                                    "BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")
                 .toStdString(),
             "f.png", "image/png"}};
        auto upload = http.Post("/form.cgi", form);
        ASSERT_TRUE(upload);
        EXPECT_EQ(upload->status, 500);
        EXPECT_EQ(second.process().state(), QProcess::Running);
        second.signal(SIGTERM);
        EXPECT_TRUE(second.waitForExit());
    }
    // Gives the owner full rights on the folder and everything under it, so the temporary folder
    // can be removed when the test ends.
    QDirIterator restore(data.path(), QDir::AllEntries | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    QFile::setPermissions(data.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    while (restore.hasNext()) {
        const QString path = restore.next();
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    ASSERT_TRUE(started) << second.output().toStdString();
}

// The database's user_version claims the current schema, but its secrets table has only id and
// content. start() must therefore fail with an error that begins "cannot read the state".
TEST(ServerStart, AStateWhoseSecretsCannotBeReadIsRefusedWithAReason) {
    QTemporaryDir data;
    {
        // Claims the current layout, but its secrets lack the columns the server reads.
        SQLite::Database db(data.filePath(QStringLiteral("server.db")).toStdString(),
                            SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        db.exec("create table secrets (id integer primary key, content text)");
        // Stamps the expected version, so the refusal has to come from reading the table rather
        // than from a version mismatch.
        db.exec("pragma user_version = " + std::to_string(ServerDatabase::kSchemaVersion));
    }
    DevServer server(localServerOptions(data.path()));
    QString error;
    EXPECT_FALSE(server.start(&error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("cannot read the state"))) << error.toStdString();
}
