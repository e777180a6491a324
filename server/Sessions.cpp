/*
 * Stores session keys by digest in the sessions table and answers checks from the known_ cache
 * where it can. issue inserts a key and trims the user's keys to the newest keysPerUser. isValid
 * tries the cache, then the table, and writes back the time of use only when freshAt says it has
 * gone stale. issue and revokeAll both drop the user's cached keys, so a deleted key is not
 * accepted from memory.
 */
#include "Sessions.h"

#include <SQLiteCpp/Exception.h>

#include <algorithm>
#include <cstdio>

#include "Crypto.h"
#include "ServerDatabase.h"

namespace {
void bindDigest(StatementLease& statement, int index, const QByteArray& digest) {
    statement.bind(index, digest.constData(), static_cast<int>(digest.size()));
}
}  // namespace

Sessions::Sessions(ServerDatabase& database, int keysPerUser, qint64 keyIdleSeconds, Clock clock)
    : database_(database),
      keysPerUser_(keysPerUser),
      keyIdleSeconds_(keyIdleSeconds),
      clock_(std::move(clock)) {}

QString Sessions::issue(uint64_t userId) {
    const QString key = Crypto::randomKey();
    const qint64 now = clock_();
    auto insert = database_.statement(
        "insert into sessions (digest, user, created, used) values (?, ?, ?, ?)");
    bindDigest(insert, 1, Crypto::keyDigest(key));
    insert.bind(2, static_cast<int64_t>(userId));
    insert.bind(3, static_cast<int64_t>(now));
    insert.bind(4, static_cast<int64_t>(now));
    insert.exec();
    // Ties in created fall to the higher rowid, so the key just inserted stays. With keysPerUser 3
    // and three keys already stored, the oldest is deleted.
    auto revoke = database_.statement(R"SQL(
        delete from sessions where user = ?1 and digest not in
            (select digest from sessions where user = ?1 order by created desc, rowid desc limit ?2))SQL");
    revoke.bind(1, static_cast<int64_t>(userId));
    revoke.bind(2, keysPerUser_);
    revoke.exec();
    // Cached entries may name keys the statement above just deleted; dropping them makes the next
    // check of each read the table.
    forget(userId);
    return key;
}

// With keyIdleSeconds 86400 the bound is min(3600, 21600) = 3600: a use 1000 seconds ago needs no
// write, but a use 4000 seconds ago does.
bool Sessions::freshAt(qint64 used, qint64 now) const {
    return now - used <= keyIdleSeconds_ && now - used < std::min(kTouchEvery, keyIdleSeconds_ / 4);
}

void Sessions::forget(uint64_t userId) {
    known_.removeIf([userId](const auto& entry) { return entry.value().user == userId; });
}

bool Sessions::isValid(uint64_t userId, const QString& key) {
    const auto known = known_.find(key);
    if (known != known_.end()) {
        // A cached key of another user fails without a read.
        if (known->user != userId) return false;
        if (freshAt(known->used, clock_())) return true;
    }
    const QByteArray digest = Crypto::keyDigest(key);
    auto query = database_.statement("select user, used from sessions where digest = ?");
    bindDigest(query, 1, digest);
    if (!query.executeStep()) return false;
    const bool ownKey = static_cast<uint64_t>(query.getColumn(0).getInt64()) == userId;
    const qint64 used = query.getColumn(1).getInt64();
    // Ends the read before the write below runs.
    query.reset();
    if (!ownKey) return false;
    const qint64 now = clock_();
    const bool expired = now - used > keyIdleSeconds_;
    if (expired) {
        known_.remove(key);
    } else {
        // The whole cache is dropped when full; those keys are simply read again.
        if (known_.size() >= kKeysRemembered) known_.clear();
        known_[key] = {userId, used};
        if (freshAt(used, now)) return true;
    }
    // Bookkeeping only: a state that cannot be written still answers with the key's validity.
    try {
        auto change =
            database_.statement(expired ? "delete from sessions where digest = ?1"
                                        : "update sessions set used = ?2 where digest = ?1");
        bindDigest(change, 1, digest);
        if (!expired) change.bind(2, static_cast<int64_t>(now));
        change.exec();
        // Set only after the write succeeded, so after a failure the next check tries the write
        // again.
        if (!expired) known_[key].used = now;
    } catch (const SQLite::Exception& failure) {
        std::fprintf(stderr, "session bookkeeping failed: %s\n", failure.what());
    }
    return !expired;
}

void Sessions::revokeAll(uint64_t userId) {
    forget(userId);
    auto revoke = database_.statement("delete from sessions where user = ?");
    revoke.bind(1, static_cast<int64_t>(userId));
    revoke.exec();
}

int Sessions::count(uint64_t userId) {
    auto query = database_.statement("select count(*) from sessions where user = ?");
    query.bind(1, static_cast<int64_t>(userId));
    // count(*) yields one row, so the step's result is not checked.
    query.executeStep();
    return query.getColumn(0).getInt();
}
