/*
 * Handles phone sign-up, sign-in, password change and address-book upload against the server
 * database, and keeps a FriendGraph in step with contacts. Each request first checks its Throttle
 * windows, then reads rows and hands slow password work to PasswordHasher. The hasher's completion
 * runs later inside guarded, and changes go under a "change" savepoint before done is called.
 * createUser and storeContacts tell graph_ which users' friendships may have moved, and graph_
 * calls back into friendsOf and bookOwnersNaming to rebuild circles.
 */
#include "Accounts.h"

#include <SQLiteCpp/Savepoint.h>
#include <SQLiteCpp/Statement.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>

#include "Crypto.h"
#include "PasswordHasher.h"
#include "PhoneNumbers.h"
#include "ResultCode.h"
#include "ServerDatabase.h"
#include "Sessions.h"

namespace {

// SQLiteCpp binds text as std::string, so every QString bound here is turned into UTF-8 this way.
std::string text(const QString& value) {
    return value.toStdString();
}

// Copies exactly getBytes() bytes, so blobs with zero bytes inside, or empty ones, keep their
// length.
QByteArray blob(const SQLite::Column& column) {
    return QByteArray(static_cast<const char*>(column.getBlob()), column.getBytes());
}

// Completions run from the event loop, outside the request's own guard: a failure there is
// answered here. The body calls done last, so done runs once.
void guarded(const Accounts::Done& done, const std::function<void()>& body) {
    try {
        body();
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "request failed: %s\n", failure.what());
        // Any exception thrown by the body turns into ServerFault with user 0 and no key.
        done({ResultCode::ServerFault, 0, {}});
    }
}

// Shared answers for refusals and faults; neither carries a user or a key.
const Accounts::SignedIn kRefused{ResultCode::Refused, 0, {}};
const Accounts::SignedIn kFault{ResultCode::ServerFault, 0, {}};

}  // namespace

Accounts::Accounts(ServerDatabase& database, Sessions& sessions, PasswordHasher& hasher,
                   const ServerLimits& limits, QString fixedCode, QStringList mutedPhones,
                   Clock clock)
    : database_(database),
      sessions_(sessions),
      hasher_(hasher),
      fixedCode_(std::move(fixedCode)),
      mutedPhones_(std::move(mutedPhones)),
      clock_(std::move(clock)),
      codeRequestsPerNumber_(limits.codeRequestsPerNumber, ServerLimits::kHour),
      codeRequestsPerPeer_(limits.codeRequestsPerPeer, ServerLimits::kHour),
      codeFailuresPerNumber_(limits.codeFailuresPerNumber, ServerLimits::kDay),
      codeFailuresPerPeer_(limits.codeFailuresPerPeer, ServerLimits::kHour),
      signInFailuresPerNumber_(limits.signInFailuresPerNumber, ServerLimits::kSignInWindow),
      signInFailuresPerPeer_(limits.signInFailuresPerPeer, ServerLimits::kSignInWindow) {
    // Muted numbers are kept in national form, which is the form createUser stores, so isMuted can
    // compare them with phoneOf directly.
    for (QString& phone : mutedPhones_)
        phone = PhoneNumbers::national(phone);
}

// Returns the configured code when one is set. Otherwise it reads 4 random bytes as one big-endian
// number and keeps its last four decimal digits, zero-padded: 1234500042 gives "0042". randomBytes
// throws when the OS gives nothing.
QString Accounts::newCode() const {
    if (!fixedCode_.isEmpty()) return fixedCode_;
    const QByteArray bytes = Crypto::randomBytes(4);
    const uint32_t value = (uint32_t(uint8_t(bytes[0])) << 24) |
                           (uint32_t(uint8_t(bytes[1])) << 16) |
                           (uint32_t(uint8_t(bytes[2])) << 8) | uint32_t(uint8_t(bytes[3]));
    return QStringLiteral("%1").arg(value % 10000, 4, 10, QLatin1Char('0'));
}

// Looks the number up in national form, so two spellings of the same number find the same row;
// nothing when no user has it.
std::optional<uint64_t> Accounts::userWithPhone(const QString& phone) {
    auto query = database_.statement("select id from users where phone = ?");
    query.bind(1, text(PhoneNumbers::national(phone)));
    if (!query.executeStep()) return std::nullopt;
    return static_cast<uint64_t>(query.getColumn(0).getInt64());
}

// An empty string means no such user; changePassword and isMuted rely on that.
QString Accounts::phoneOf(uint64_t userId) {
    auto query = database_.statement("select phone from users where id = ?");
    query.bind(1, static_cast<int64_t>(userId));
    return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QString();
}

// A malformed number is answered BadRequest before any throttle is charged. The per-number request
// window is charged only for unregistered numbers that got past the per-peer window.
int32_t Accounts::requestCode(const QString& phone, const QString& peer) {
    if (!PhoneNumbers::isMobileNumber(phone)) return ResultCode::BadRequest;
    const qint64 now = clock_();
    // Counted before the look-up, so asking which numbers are registered costs the same.
    if (!codeRequestsPerPeer_.take(peer, now)) return ResultCode::Refused;
    const QString number = PhoneNumbers::national(phone);
    if (userWithPhone(phone)) return ResultCode::Refused;
    if (!codeRequestsPerNumber_.take(number, now)) return ResultCode::Refused;
    const QString code = newCode();
    auto store =
        database_.statement("insert or replace into codes (phone, code, created) values (?, ?, ?)");
    store.bind(1, text(number));
    store.bind(2, text(code));
    store.bind(3, static_cast<int64_t>(now));
    store.exec();
    // The code reaches the requester only through this log line and the stored row.
    std::fprintf(stderr, "verification code for %s: %s\n", qPrintable(phone), qPrintable(code));
    return ResultCode::Success;
}

void Accounts::signUp(const QString& phone, const QString& code, const QString& passwordHash,
                      const QString& peer, Done done) {
    // isOver only reads the failure windows; they are charged further down, and only on a wrong or
    // stale code.
    if (!PhoneNumbers::isMobileNumber(phone) || passwordHash.isEmpty())
        return done({ResultCode::BadRequest, 0, {}});
    const QString number = PhoneNumbers::national(phone);
    const qint64 now = clock_();
    if (codeFailuresPerNumber_.isOver(number, now) || codeFailuresPerPeer_.isOver(peer, now) ||
        userWithPhone(phone))
        return done(kRefused);
    auto query = database_.statement("select code, created from codes where phone = ?");
    query.bind(1, text(number));
    const bool found = query.executeStep();
    const QByteArray stored =
        found ? QByteArray::fromStdString(query.getColumn(0).getString()) : QByteArray();
    // A code is fresh up to kCodeLifetime (1800 s) old: created at 1000, it still holds at 2800
    // and is stale at 2801.
    const bool fresh = found && now - query.getColumn(1).getInt64() <= kCodeLifetime;
    // Resets the read before the delete and the hash start their own statements on the same
    // connection.
    query.reset();
    if (!fresh || !Crypto::equalInConstantTime(stored, code.toUtf8())) {
        // A wrong or stale code counts against both the number and the peer, and no account is
        // made.
        codeFailuresPerNumber_.record(number, now);
        codeFailuresPerPeer_.record(peer, now);
        return done(kRefused);
    }
    // The code is removed before hashing starts, so it cannot be used again even if hashing later
    // fails.
    auto used = database_.statement("delete from codes where phone = ?");
    used.bind(1, text(number));
    used.exec();
    const bool queued =
        hasher_.hash(passwordHash, [this, phone, done](const std::optional<QByteArray>& encoded) {
            guarded(done, [&] {
                if (!encoded) return done(kFault);
                // The number is checked again because another sign-up may have finished while the
                // hash ran.
                if (userWithPhone(phone)) return done(kRefused);  // signed up meanwhile
                // The user row and its first key are written under one savepoint; release comes
                // only after both succeed.
                SQLite::Savepoint transaction(database_.db(), "change");
                SignedIn out{ResultCode::Success, createUser(phone, *encoded), {}};
                out.userKey = sessions_.issue(out.userId);
                transaction.release();
                done(out);
            });
        });
    // When the hasher cannot take the job, the caller gets ServerFault at once.
    if (!queued) done(kFault);
}

uint64_t Accounts::createUser(const QString& phone, const QByteArray& encodedPassword) {
    auto insert = database_.statement(
        "insert into users (phone, salt, hash, password, created) values (?, x'', x'', ?, ?)");
    insert.bind(1, text(PhoneNumbers::national(phone)));
    insert.bind(2, encodedPassword.constData(), static_cast<int>(encodedPassword.size()));
    insert.bind(3, static_cast<int64_t>(clock_()));
    insert.exec();
    const auto user = static_cast<uint64_t>(database_.db().getLastInsertRowid());
    // An empty "before" set, because a brand-new user had no friends; address books that already
    // hold the number now name this user.
    graph_.changed(user, {});  // books that hold the number name the new user now
    return user;
}

// Expects the number in national form, as signIn and changePassword pass it, so every spelling
// shares one window.
bool Accounts::signInThrottled(const QString& phone, const QString& peer, qint64 now) const {
    return signInFailuresPerNumber_.isOver(phone, now) || signInFailuresPerPeer_.isOver(peer, now);
}

void Accounts::countSignInFailure(const QString& phone, const QString& peer, qint64 now) {
    signInFailuresPerNumber_.record(phone, now);
    signInFailuresPerPeer_.record(peer, now);
}

// The throttle check happens before any look-up. An unknown number still goes to verify, with no
// stored record and user 0.
void Accounts::signIn(const QString& phone, const QString& passwordHash, const QString& peer,
                      Done done) {
    const QString number = PhoneNumbers::national(phone);
    if (signInThrottled(number, peer, clock_())) return done(kRefused);
    auto query = database_.statement("select id, password, salt, hash from users where phone = ?");
    query.bind(1, text(number));
    std::optional<PasswordHasher::Stored> stored;
    uint64_t userId = 0;
    if (query.executeStep()) {
        userId = static_cast<uint64_t>(query.getColumn(0).getInt64());
        stored = PasswordHasher::Stored{blob(query.getColumn(1)), blob(query.getColumn(2)),
                                        blob(query.getColumn(3))};
    }
    // Resets the read before verify runs, so the statement does not stay open while hashing.
    query.reset();
    const bool queued =
        hasher_.verify(passwordHash, stored,
                       [this, number, peer, userId, done](const PasswordHasher::Verdict& verdict) {
                           guarded(done, [&] {
                               if (!verdict.matches) {
                                   // The failure is stamped with the clock at completion, not at
                                   // request time.
                                   countSignInFailure(number, peer, clock_());
                                   return done(kRefused);
                               }
                               // Success clears only the number's failures; the peer's window
                               // keeps counting.
                               signInFailuresPerNumber_.clear(number);
                               finishSignIn(userId, verdict.replacement, done);
                           });
                       });
    if (!queued) done(kFault);
}

// When the verdict carries a replacement encoding, it is written over the old one and the legacy
// columns are emptied. The new key is issued in the same savepoint.
void Accounts::finishSignIn(uint64_t userId, const std::optional<QByteArray>& replacement,
                            Done done) {
    SQLite::Savepoint transaction(database_.db(), "change");
    if (replacement) {
        auto update = database_.statement(
            "update users set password = ?, salt = x'', hash = x'' where id = ?");
        update.bind(1, replacement->constData(), static_cast<int>(replacement->size()));
        update.bind(2, static_cast<int64_t>(userId));
        update.exec();
    }
    const SignedIn out{ResultCode::Success, userId, sessions_.issue(userId)};
    transaction.release();
    done(out);
}

// Works in two stages: verify the old hash against the stored record, then hash the new one. A
// wrong old password uses the same sign-in windows as signIn.
void Accounts::changePassword(uint64_t userId, const QString& oldHash, const QString& newHash,
                              const QString& peer, Done done) {
    if (newHash.isEmpty()) return done({ResultCode::BadRequest, 0, {}});
    const QString phone = phoneOf(userId);
    // An unknown user gives an empty phone and is refused before any hashing.
    if (phone.isEmpty() || signInThrottled(phone, peer, clock_())) return done(kRefused);
    auto query = database_.statement("select password, salt, hash from users where id = ?");
    query.bind(1, static_cast<int64_t>(userId));
    if (!query.executeStep()) return done(kRefused);
    PasswordHasher::Stored stored{blob(query.getColumn(0)), blob(query.getColumn(1)),
                                  blob(query.getColumn(2))};
    query.reset();
    // The second stage replaces the password, revokes every key and issues a new one. All three
    // sit under one savepoint, so they are kept together or not at all.
    auto store = [this, userId, done](const std::optional<QByteArray>& encoded) {
        guarded(done, [&] {
            if (!encoded) return done(kFault);
            SQLite::Savepoint transaction(database_.db(), "change");
            auto update = database_.statement(
                "update users set password = ?, salt = x'', hash = x'' where id = ?");
            update.bind(1, encoded->constData(), static_cast<int>(encoded->size()));
            update.bind(2, static_cast<int64_t>(userId));
            update.exec();
            sessions_.revokeAll(userId);
            const SignedIn out{ResultCode::Success, userId, sessions_.issue(userId)};
            transaction.release();
            done(out);
        });
    };
    const bool queued = hasher_.verify(
        oldHash, stored,
        [this, phone, peer, newHash, done, store](const PasswordHasher::Verdict& verdict) {
            guarded(done, [&] {
                if (!verdict.matches) {
                    countSignInFailure(phone, peer, clock_());
                    return done(kRefused);
                }
                // Started from the first completion, so store runs only after a matching old
                // password.
                if (!hasher_.hash(newHash, store)) done(kFault);
            });
        });
    if (!queued) done(kFault);
}

bool Accounts::keyIsValid(uint64_t userId, const QString& key) {
    return sessions_.isValid(userId, key);
}

bool Accounts::isMuted(uint64_t userId) {
    // An empty mute list answers without the database query.
    return !mutedPhones_.isEmpty() && mutedPhones_.contains(phoneOf(userId));
}

// Rejects bad JSON, a non-array or more than kMaxContacts entries before touching anything.
// Otherwise the user's old rows are deleted and the valid entries are written in one savepoint.
int32_t Accounts::storeContacts(uint64_t userId, const QString& json) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray() ||
        document.array().size() > kMaxContacts)
        return ResultCode::BadRequest;
    // Taken before the old book is deleted, so graph_ can compare friendships from before and
    // after.
    const std::set<uint64_t> friendsBefore = friendsOf(userId);
    SQLite::Savepoint transaction(database_.db(), "change");
    auto clear = database_.statement("delete from contacts where owner = ?");
    clear.bind(1, static_cast<int64_t>(userId));
    clear.exec();
    auto insert = database_.statement(
        "insert or replace into contacts (owner, phone, name) values (?, ?, ?)");
    for (const QJsonValue& entry : document.array()) {
        const QString phone =
            PhoneNumbers::national(entry.toObject().value(QStringLiteral("phone")).toString());
        // Entries whose normalised phone is empty or longer than 32 characters are skipped without
        // failing the upload.
        if (phone.isEmpty() || phone.size() > 32) continue;
        insert.reset();
        insert.bind(1, static_cast<int64_t>(userId));
        insert.bind(2, text(phone));
        // A missing name is stored as an empty string; names are cut to 64 characters.
        insert.bind(3, text(entry.toObject().value(QStringLiteral("name")).toString().left(64)));
        insert.exec();
    }
    transaction.release();
    // graph_ is told only after the savepoint is released.
    graph_.changed(userId, friendsBefore);
    return ResultCode::Success;
}

// Joins the owner's contact numbers to registered users; the user's own number, if listed, is
// removed.
std::set<uint64_t> Accounts::friendsOf(uint64_t userId) {
    auto query = database_.statement(
        "select u.id from users u join contacts c on c.phone = u.phone where c.owner = ?1");
    query.bind(1, static_cast<int64_t>(userId));
    std::set<uint64_t> friends;
    while (query.executeStep())
        friends.insert(static_cast<uint64_t>(query.getColumn(0).getInt64()));
    friends.erase(userId);
    return friends;
}

// Looks the other way from friendsOf: whose books hold this user's number, again without the user.
std::set<uint64_t> Accounts::bookOwnersNaming(uint64_t userId) {
    auto query = database_.statement(
        "select c.owner from contacts c join users me on me.phone = c.phone where me.id = ?1");
    query.bind(1, static_cast<int64_t>(userId));
    std::set<uint64_t> owners;
    while (query.executeStep())
        owners.insert(static_cast<uint64_t>(query.getColumn(0).getInt64()));
    owners.erase(userId);
    return owners;
}
