/*
 * Checks how the server holds back guessing. Requests for verification codes and wrong codes are
 * counted per phone number and per peer address. Wrong passwords are held per number and per peer
 * without running the password hash, while known and unknown numbers cost the same hashing. Old
 * password forms are rehashed, and session keys are stored as digests, capped per user and ended
 * when idle. Sign-in hashing must not delay other clients. Each test passes settings through
 * limit() where it needs them, and it moves time by adding to the fixture's now clock instead of
 * waiting.
 */
#include <SQLiteCpp/Statement.h>

#include <QRegularExpression>

#include "Crypto.h"
#include "LimitedServerFixture.h"
#include "PasswordHasher.h"
#include "ServerDatabase.h"
#include "services/LogicManager.h"
#include "support/Wait.h"

namespace {

class ServerGuessing : public LimitedServerFixture {
  protected:
    // Sends one Regist request with account type 1 and returns only its result code. The tests use
    // number 1 to ask for a code and 2 to submit one. Only step 1 sends the phone itself in the
    // last field; every other step sends the fixed password 123456.
    int32_t step(int32_t number, const QString& phone, const QString& code = {}) {
        Package request(Operation::Regist);
        request.registWithAccountType(1, phone.toStdString(), number, code.toStdString(),
                                      number == 1 ? phone.toStdString() : "123456");
        Package reply = call(request);
        return result(reply);
    }
    // Returns the Login result code as it is, so tests can expect -1 without the fixture failing
    // them.
    int32_t signInResult(const QString& phone, const QString& password) {
        Package request(Operation::Login);
        request.loginWithAccountType(1, phone.toStdString(), password.toStdString());
        Package reply = call(request);
        return result(reply);
    }
    // The count of hash runs the server's hasher has made. Tests read it before and after a call
    // to see whether that call did any hashing work.
    int argonRuns() { return server->hasher().argonRuns(); }
};

}  // namespace

// Five wrong codes use up the number's tries. Sending a new code does not restore them. After now
// moves on by 86400 s, the same 1234 that was refused before is accepted.
TEST_F(ServerGuessing, WrongCodesCountPerNumberAndANewCodeDoesNotResetThem) {
    const QString phone = QStringLiteral("15012345678");
    ASSERT_EQ(step(1, phone), 0);
    for (int i = 0; i < 5; ++i)
        ASSERT_EQ(step(2, phone, QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'))), -1);
    ASSERT_EQ(step(1, phone), 0) << "a new code may be sent";
    EXPECT_EQ(step(2, phone, QStringLiteral("1234")), -1) << "but the number takes no more tries";
    now += 86400;
    ASSERT_EQ(step(1, phone), 0);
    EXPECT_EQ(step(2, phone, QStringLiteral("1234")), 0) << "a day later";
}

// The caps are 2 codes per number, 4 requests per peer and 3 failures per peer. The refused third
// request for ...0001 still counts for the peer, which makes the request for ...0003 its fifth.
// After 3600 s the peer has room again.
TEST_F(ServerGuessing, CodesAndTriesAreLimitedPerNumberAndPerPeer) {
    limit({QStringLiteral("code-requests-per-number=2"), QStringLiteral("code-requests-per-peer=4"),
           QStringLiteral("code-failures-per-peer=3")});
    EXPECT_EQ(step(1, QStringLiteral("15000000001")), 0);
    EXPECT_EQ(step(1, QStringLiteral("15000000001")), 0);
    EXPECT_EQ(step(1, QStringLiteral("15000000001")), -1) << "third code for one number";
    EXPECT_EQ(step(1, QStringLiteral("15000000002")), 0);
    EXPECT_EQ(step(1, QStringLiteral("15000000003")), -1) << "fifth code from one peer";
    now += 3600;
    EXPECT_EQ(step(1, QStringLiteral("15000000003")), 0) << "an hour later";

    // Wrong codes spread over numbers still count for the peer.
    EXPECT_EQ(step(2, QStringLiteral("15000000001"), QStringLiteral("0000")), -1);
    EXPECT_EQ(step(2, QStringLiteral("15000000002"), QStringLiteral("0000")), -1);
    EXPECT_EQ(step(2, QStringLiteral("15000000003"), QStringLiteral("0000")), -1);
    // The per-number count for ...0003 is only one here. So only the peer's three failures can
    // refuse this fourth try.
    EXPECT_EQ(step(2, QStringLiteral("15000000003"), QStringLiteral("1234")), -1)
        << "the peer takes no more tries";
}

// Three wrong passwords reach the per-number cap for ...1111. After that even the right password
// is refused, and argonRuns does not change, so the hold is checked before any hashing.
TEST_F(ServerGuessing, WrongPasswordsAreThrottledPerNumberAndPerPeerWithoutWork) {
    limit({QStringLiteral("sign-in-failures-per-number=3"),
           QStringLiteral("sign-in-failures-per-peer=5")});
    signUp(QStringLiteral("18600001111"));
    signUp(QStringLiteral("18600002222"));
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(signInResult(QStringLiteral("18600001111"), QStringLiteral("000000")), -1);
    // Read once the per-number cap is reached, so the next sign-in's hashing can be compared
    // against it.
    const int runs = argonRuns();
    EXPECT_EQ(signInResult(QStringLiteral("18600001111"), QStringLiteral("123456")), -1)
        << "the right password waits too";
    EXPECT_EQ(argonRuns(), runs) << "a throttled attempt costs nothing";
    EXPECT_EQ(signInResult(QStringLiteral("18600002222"), QStringLiteral("123456")), 0)
        << "another number is not held";

    // Unknown numbers count for the peer like known ones.
    EXPECT_EQ(signInResult(QStringLiteral("18600009998"), QStringLiteral("000000")), -1);
    EXPECT_EQ(signInResult(QStringLiteral("18600009999"), QStringLiteral("000000")), -1);
    // After the two failures on unknown numbers, the peer is at its cap, so even a valid sign-in
    // for a different number is refused.
    EXPECT_EQ(signInResult(QStringLiteral("18600002222"), QStringLiteral("123456")), -1)
        << "the peer is held";
    // 15 * 60 = 900 s. The sign-in that follows succeeds, so both the number's hold and the peer's
    // hold are over by then.
    now += 15 * 60;
    EXPECT_EQ(signInResult(QStringLiteral("18600001111"), QStringLiteral("123456")), 0)
        << "a quarter of an hour later";
}

// A wrong password for a known number and any password for an unknown number each run the hash
// exactly once. The work done therefore does not show whether a number has an account.
TEST_F(ServerGuessing, UnknownAndKnownNumbersCostTheSameWork) {
    signUp(QStringLiteral("18600001111"));
    int runs = argonRuns();
    EXPECT_EQ(signInResult(QStringLiteral("18600001111"), QStringLiteral("000000")), -1);
    EXPECT_EQ(argonRuns() - runs, 1);
    runs = argonRuns();
    EXPECT_EQ(signInResult(QStringLiteral("18600003333"), QStringLiteral("000000")), -1);
    EXPECT_EQ(argonRuns() - runs, 1);
}

// Writes a user row that holds only a legacy salted hash. A wrong password must still fail. The
// right one signs in and leaves an argon2id string in password, with salt and hash emptied. A
// second sign-in must then work from the new form.
TEST_F(ServerGuessing, AnOldPasswordFormIsHashedAgainAtTheNextSignIn) {
    const QString received = LogicManager::encodePasswordWithsha1(QStringLiteral("123456"));
    const QByteArray salt("0123456789abcdef");
    const QByteArray legacy = Crypto::legacyPasswordHash(received, salt);
    ASSERT_EQ(legacy.size(), 32);
    // Inserted directly, bypassing sign-up, so only the old salt and hash columns are filled.
    SQLite::Statement insert(server->database().db(),
                             "insert into users (phone, salt, hash, created) values (?, ?, ?, 0)");
    insert.bind(1, "13900001111");
    insert.bind(2, salt.constData(), static_cast<int>(salt.size()));
    insert.bind(3, legacy.constData(), static_cast<int>(legacy.size()));
    insert.exec();

    EXPECT_EQ(signInResult(QStringLiteral("13900001111"), QStringLiteral("654321")), -1);
    EXPECT_GT(signIn(QStringLiteral("13900001111")).userId, 0u);
    SQLite::Statement row(server->database().db(),
                          "select password, length(salt), length(hash) from users where phone = ?");
    row.bind(1, "13900001111");
    ASSERT_TRUE(row.executeStep());
    // SQLite's length() gives NULL for a NULL column, and getInt reads that as 0. So 0 here holds
    // for both an empty value and a NULL one.
    EXPECT_EQ(QString::fromStdString(row.getColumn(0).getString()).left(10),
              QStringLiteral("$argon2id$"));
    EXPECT_EQ(row.getColumn(1).getInt(), 0);
    EXPECT_EQ(row.getColumn(2).getInt(), 0);
    // Ends this statement's read before the server is asked to sign in again.
    row.reset();
    EXPECT_GT(signIn(QStringLiteral("13900001111")).userId, 0u) << "and signs in from the new form";
}

// The limits are 3 keys per user and 400 s of idle life. Sign-up plus four sign-ins give five
// keys, of which only the last three work, and the sessions table holds three digests that contain
// no key's bytes. Key 3 is used at 150 s and again at 450 s, so it lives. Key 4 was last used at 0
// s, so it has ended by 450 s.
TEST_F(ServerGuessing, KeysAreStoredHashedBoundedPerUserAndEndUnused) {
    limit({QStringLiteral("keys-per-user=3"), QStringLiteral("key-idle-seconds=400")});
    // A key works when a FetchNumberOfFriends request made with it gets result 0.
    auto works = [this](const Session& s) {
        Package request(Operation::FetchNumberOfFriends);
        request.fetchNumberOfFriendsWithUserId(s.userId, s.key);
        Package reply = call(request);
        return result(reply) == 0;
    };
    const Session first = signUp(QStringLiteral("18600001111"));
    EXPECT_TRUE(works(first)) << "a key in use is remembered until it is revoked";
    std::vector<Session> keys{first};
    for (int i = 0; i < 4; ++i)
        keys.push_back(signIn(QStringLiteral("18600001111")));
    // Keys 0 and 1 are the oldest. They were dropped once keys 3 and 4 went over the cap of 3.
    const std::vector<bool> expected{false, false, true, true, true};
    for (std::size_t i = 0; i < keys.size(); ++i)
        EXPECT_EQ(works(keys[i]), expected[i]) << "key " << i << ": the oldest go first";

    SQLite::Statement stored(server->database().db(), "select digest from sessions");
    int rows = 0;
    while (stored.executeStep()) {
        ++rows;
        // Built from the blob's byte length, so a digest that contains zero bytes is compared in
        // full.
        const QByteArray digest(static_cast<const char*>(stored.getColumn(0).getBlob()),
                                stored.getColumn(0).getBytes());
        for (const Session& s : keys)
            EXPECT_FALSE(digest.contains(QByteArray::fromStdString(s.key))) << "never in clear";
    }
    EXPECT_EQ(rows, 3);

    now += 150;
    EXPECT_TRUE(works(keys[3]));  // used now: its clock starts again
    now += 300;
    EXPECT_TRUE(works(keys[3]));
    EXPECT_FALSE(works(keys[4])) << "450 s unused";
}

// Four extra connections each send a correct Login without waiting for it. The reader's timeline
// is requested after them and must come back while at most one of the four has its reply. All four
// sign-ins must then succeed.
TEST_F(ServerGuessing, ASignInFloodDoesNotStallOtherUsers) {
    const Session reader = signUp(QStringLiteral("18600001111"));
    publish(reader, QStringLiteral("照常"));
    std::vector<std::unique_ptr<WireClient>> flood;
    for (int i = 0; i < 4; ++i) {
        flood.push_back(std::make_unique<WireClient>(server->tcpPort()));
        Package request(Operation::Login);
        request.loginWithAccountType(1, "18600001111", "123456");
        flood.back()->send(request);
    }
    const Page page = timeline(reader);  // asked after the four sign-ins
    EXPECT_EQ(page.items.size(), 1u);
    int answered = 0;
    for (auto& client : flood)
        answered += client->hasReply() ? 1 : 0;
    EXPECT_LE(answered, 1) << "the page came while the passwords were still being checked";
    for (auto& client : flood) {
        Package reply = client->receive();
        EXPECT_EQ(reply.readResultCode(), 0);
    }
}
