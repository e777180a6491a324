/*
 * Drives the account operations of an in-process server through the fixture's request helpers:
 * two-step sign-up with a code, sign-in with per-device keys, password change and key revocation,
 * how passwords are stored, friend counts from uploaded address books, and the migration of a
 * database in an older table layout. Each test builds wire packages, sends them with call, and
 * reads the replies field by field in the order the server writes them.
 */
#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QFile>
#include <QRegularExpression>

#include "Accounts.h"
#include "Crypto.h"
#include "ServerDatabase.h"
#include "ServerFixture.h"
#include "services/LogicManager.h"

namespace {

// An empty subclass, so these tests run as their own suite on ServerFixture's setup.
class ServerAccounts : public ServerFixture {};

// Step 1 asks for a code for the number and step 2 sends the code with the password; the type
// defaults to 1, and the table below shows type 2 refused with -2.
Package signUpStep(int32_t step, const QString& phone, const QString& code, const QString& password,
                   int32_t type = 1) {
    Package request(Operation::Regist);
    request.registWithAccountType(type, phone.toStdString(), step, code.toStdString(),
                                  password.toStdString());
    return request;
}

}  // namespace

TEST_F(ServerAccounts, SignUpTakesAValidNumberAndTheRightCode) {
    struct Case {
        const char* name;
        int32_t step;
        const char* phone;
        const char* code;
        int32_t type;
        int32_t expected;
    };
    // Malformed input (a number that is not a mobile number, ten digits, account type 2, step 3)
    // gets -2. A bad code gets -1, and so does the code that works elsewhere when the number never
    // asked for one.
    const Case cases[] = {
        {"notAMobileNumber", 1, "12812345678", "", 1, -2},
        {"tooShort", 1, "1381234567", "", 1, -2},
        {"otherAccountType", 1, "13812345678", "", 2, -2},
        {"unknownStep", 3, "13812345678", "", 1, -2},
        {"codeRequested", 1, "13812345678", "", 1, 0},
        {"wrongCode", 2, "13812345678", "9999", 1, -1},
        {"noCodeRequested", 2, "13912345678", "1234", 1, -1},
    };
    for (const Case& c : cases) {
        Package request = signUpStep(c.step, QString::fromLatin1(c.phone),
                                     QString::fromLatin1(c.code), QStringLiteral("123456"), c.type);
        Package reply = call(request);
        EXPECT_EQ(result(reply), c.expected) << c.name;
        // The reply's read index sits at its length right after the result code, so a failure
        // reply carries nothing more.
        EXPECT_EQ(reply.index(), reply.length()) << c.name << ": nothing after a failure code";
    }
    // The number that asked for a code in the "codeRequested" case completes step 2; the reply
    // holds a positive user id and then a key of 32 lowercase hex digits.
    Package right = signUpStep(2, QStringLiteral("13812345678"), QStringLiteral("1234"),
                               QStringLiteral("123456"));
    Package reply = call(right);
    ASSERT_EQ(result(reply), 0);
    EXPECT_GT(reply.readInt64(), 0u);
    const std::string key = reply.readString().value_or("");
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$"))
                    .match(QString::fromStdString(key))
                    .hasMatch());
    EXPECT_EQ(reply.index(), reply.length());

    // Once the number is registered, both steps refuse it with -1.
    for (const int32_t step : {1, 2}) {
        Package again = signUpStep(step, QStringLiteral("13812345678"), QStringLiteral("1234"),
                                   QStringLiteral("1"));
        Package refused = call(again);
        EXPECT_EQ(result(refused), -1) << "a registered number, step " << step;
    }
}

TEST_F(ServerAccounts, ACodeStopsWorkingAfterFiveWrongTries) {
    Package step1 = signUpStep(1, QStringLiteral("15012345678"), QString(), QStringLiteral("x"));
    Package ok = call(step1);
    ASSERT_EQ(result(ok), 0);
    // Five wrong codes in a row use the code up, so the right code after them is refused too.
    for (int i = 0; i < 5; ++i) {
        Package wrong = signUpStep(2, QStringLiteral("15012345678"), QStringLiteral("0000"),
                                   QStringLiteral("1"));
        Package reply = call(wrong);
        ASSERT_EQ(result(reply), -1);
    }
    Package right =
        signUpStep(2, QStringLiteral("15012345678"), QStringLiteral("1234"), QStringLiteral("1"));
    Package refused = call(right);
    EXPECT_EQ(result(refused), -1);
}

TEST_F(ServerAccounts, SignInKeysAndPasswordChange) {
    const Session first = signUp(QStringLiteral("18600001111"));
    EXPECT_EQ(signIn(QStringLiteral("18600001111"), QStringLiteral("654321")).userId, 0u)
        << "wrong password";
    EXPECT_EQ(signIn(QStringLiteral("18600002222")).userId, 0u) << "unknown number";
    // The same number with a country prefix, spaces and dashes resolves to the same user, and
    // every sign-in issues its own key.
    const Session second = signIn(QStringLiteral("+86 186-0000-1111"));
    EXPECT_EQ(second.userId, first.userId) << "the national number signs in too";
    EXPECT_NE(second.key, first.key);

    auto friendCount = [this](const Session& s) {
        Package request(Operation::FetchNumberOfFriends);
        request.fetchNumberOfFriendsWithUserId(s.userId, s.key);
        Package reply = call(request);
        return result(reply);
    };
    EXPECT_EQ(friendCount(first), 0) << "both devices stay signed in";
    EXPECT_EQ(friendCount(second), 0);
    // -3 answers both a key the server never issued and a valid key presented with another user's
    // id.
    EXPECT_EQ(friendCount({first.userId, "not-a-key"}), -3);
    EXPECT_EQ(friendCount({first.userId + 1, first.key}), -3) << "a key is bound to its user";

    Package wrongOld(Operation::ChangePassword);
    wrongOld.changePasswordWithUserId(first.userId, first.key, "000000", "222222");
    Package refused = call(wrongOld);
    EXPECT_EQ(result(refused), -1);

    // A successful change returns a new 32-character key, after which every key issued before it
    // fails with -3, including the second device's.
    Package change(Operation::ChangePassword);
    change.changePasswordWithUserId(first.userId, first.key, "123456", "222222");
    Package changed = call(change);
    ASSERT_EQ(result(changed), 0);
    const std::string newKey = changed.readString().value_or("");
    EXPECT_EQ(newKey.size(), 32u);
    EXPECT_EQ(friendCount(first), -3) << "old keys stop working";
    EXPECT_EQ(friendCount(second), -3);
    EXPECT_EQ(friendCount({first.userId, newKey}), 0);
    // The default password no longer signs in; only the new one does.
    EXPECT_EQ(signIn(QStringLiteral("18600001111")).userId, 0u);
    EXPECT_EQ(signIn(QStringLiteral("18600001111"), QStringLiteral("222222")).userId, first.userId);
}

TEST_F(ServerAccounts, PasswordsAreStoredUnderArgon2idNeverAsReceived) {
    const Session user = signUp(QStringLiteral("13900001111"));
    // The value the server receives is the encoded form from encodePasswordWithsha1, not the plain
    // password, and it must appear nowhere in the stored column.
    const QByteArray received =
        LogicManager::encodePasswordWithsha1(QStringLiteral("123456")).toUtf8();
    SQLite::Statement row(server->database().db(),
                          "select password, salt, hash from users where id = ?");
    row.bind(1, static_cast<int64_t>(user.userId));
    ASSERT_TRUE(row.executeStep());
    const QByteArray stored(static_cast<const char*>(row.getColumn(0).getBlob()),
                            row.getColumn(0).getBytes());
    // The stored value carries argon2id with its memory, time and parallelism parameters, and the
    // older salt and hash columns stay empty.
    EXPECT_TRUE(stored.startsWith("$argon2id$v=19$m=65536,t=2,p=1$")) << stored.toStdString();
    EXPECT_EQ(row.getColumn(1).getBytes(), 0) << "no old-form salt";
    EXPECT_EQ(row.getColumn(2).getBytes(), 0) << "no old-form hash";
    EXPECT_FALSE(stored.contains(received));
    // Verification runs against the received form, which is what sign-in hands the server.
    EXPECT_TRUE(Crypto::verifyPassword(QString::fromLatin1(received), stored));
}

TEST_F(ServerAccounts, FriendsAreTheRegisteredNumbersOfTheUsersOwnBook) {
    const Session a = signUp(QStringLiteral("13800000001"));
    const Session b = signUp(QStringLiteral("13800000002"));
    const Session c = signUp(QStringLiteral("13800000003"));
    // Three entries, two of them registered and written in different formats; the unregistered
    // third adds nothing, so a counts 2.
    EXPECT_EQ(uploadBook(a, {QStringLiteral("+8613800000002"), QStringLiteral("86 138 0000 0003"),
                             QStringLiteral("13999999999")}),
              0);
    auto count = [this](const Session& s) {
        Package request(Operation::FetchNumberOfFriends);
        request.fetchNumberOfFriendsWithUserId(s.userId, s.key);
        Package reply = call(request);
        EXPECT_EQ(result(reply), 0);
        return reply.readInt32();
    };
    EXPECT_EQ(count(a), 2u);
    // Friendship runs one way: a's book naming b gives b no friend.
    EXPECT_EQ(count(b), 0u) << "a has b's number; that makes b no friend of b's own";
    EXPECT_EQ(uploadBook(c, {QStringLiteral("13800000001")}), 0);
    EXPECT_EQ(count(c), 1u);
    // An empty upload replaces the whole earlier book, bringing a back to 0.
    EXPECT_EQ(uploadBook(a, {}), 0) << "a new book replaces the old one";
    EXPECT_EQ(count(a), 0u);

    // A book that is not valid JSON is refused with -2.
    Package broken(Operation::UpdateContractList);
    broken.updateContractListWithUserId(a.userId, a.key, "{not json");
    Package reply = call(broken);
    EXPECT_EQ(result(reply), -2);
}

TEST_F(ServerAccounts, AStateOfTheOlderLayoutIsMigrated) {
    stopServer();
    const QString received = LogicManager::encodePasswordWithsha1(QStringLiteral("123456"));
    const QByteArray salt("fedcba9876543210");
    {
        // The fixture's own database is removed and rebuilt by hand in the older layout: salt and
        // hash columns on users, keys stored in clear in user_keys, a pending code, and secrets,
        // likes and comments with no count columns.
        QFile::remove(data.path() + QStringLiteral("/server.db"));
        SQLite::Database old((data.path() + QStringLiteral("/server.db")).toStdString(),
                             SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        old.exec(R"SQL(
            create table users (id integer primary key, phone text unique not null,
                salt blob not null, hash blob not null, created integer not null);
            create table user_keys (key text primary key, user integer not null);
            create table codes (phone text primary key, code text not null, created integer not null);
            insert into codes values ('13900002222', '1234:3', 0);
            insert into user_keys values ('0123456789abcdef0123456789abcdef', 1);
            create table secrets (id integer primary key, author integer not null,
                content text not null, location text not null, created integer not null,
                demo integer not null default 0);
            create table likes (secret integer not null, user integer not null,
                primary key (secret, user));
            insert into secrets values (7, 1, '{"content":"旧的秘密","img":"id:1"}', '', 1700000000, 0);
            insert into likes values (7, 1), (7, 2), (7, 3);
            create table comments (id integer primary key, secret integer not null,
                author integer not null, text text not null, floor integer not null,
                avatar integer not null, created integer not null);
            insert into comments values (1, 7, 2, '嗯', 1, 1, 1700000001),
                (2, 7, 3, '好', 2, 2, 1700000002);)SQL");
        // User 1 gets the legacy hash of the received form under the salt, so sign-in must accept
        // the old form.
        SQLite::Statement user(old, "insert into users values (1, '13900001111', ?, ?, 0)");
        const QByteArray legacy = Crypto::legacyPasswordHash(received, salt);
        user.bind(1, salt.constData(), static_cast<int>(salt.size()));
        user.bind(2, legacy.constData(), static_cast<int>(legacy.size()));
        user.exec();
    }
    // Starting on this file triggers the migration before any request is served.
    startServer();
    Package friends(Operation::FetchNumberOfFriends);
    friends.fetchNumberOfFriendsWithUserId(1, "0123456789abcdef0123456789abcdef");
    Package counted = call(friends);
    EXPECT_EQ(result(counted), 0) << "a key issued before still works";
    // The clear key table is gone, yet the old key still authenticates, and pending codes are
    // dropped.
    EXPECT_FALSE(server->database().db().tableExists("user_keys")) << "no key stays in clear";
    EXPECT_EQ(server->database().db().execAndGet("select count(*) from codes").getInt(), 0);
    const Page page = timeline({1, "0123456789abcdef0123456789abcdef"});
    ASSERT_EQ(page.items.size(), 1u);
    // The migrated secret's counts come from the existing rows: three likes and two comments.
    EXPECT_EQ(page.items[0].likes, 3u) << "the like counts the rule reads are filled in";
    EXPECT_EQ(page.items[0].comments, 2u) << "the comment counts a page sends are filled in";
    // Signing in with the old password form succeeds and rewrites the stored value as argon2id,
    // which the next check reads back.
    EXPECT_EQ(signIn(QStringLiteral("13900001111")).userId, 1u) << "the old password form";
    EXPECT_EQ(QString::fromStdString(
                  server->database().db().execAndGet("select password from users").getString())
                  .left(10),
              QStringLiteral("$argon2id$"));
}
