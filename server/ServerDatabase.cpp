#include "ServerDatabase.h"

#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <cstdio>
#include <thread>

#include "Crypto.h"

namespace {

// Every statement is "if not exists", so running the whole text on a file already laid out adds
// only what is absent; columns added to existing tables are handled separately in layOut, since an
// existing table is left as it is.
const char* const kSchema = R"SQL(
create table if not exists users (
    id integer primary key, phone text unique not null, salt blob not null default x'',
    hash blob not null default x'', created integer not null, password blob);
create table if not exists sessions (digest blob primary key, user integer not null,
    created integer not null, used integer not null);
create index if not exists sessions_by_user on sessions (user, created);
create table if not exists codes (phone text primary key, code text not null, created integer not null);
create table if not exists contacts (owner integer not null, phone text not null, name text,
    primary key (owner, phone));
create index if not exists contacts_by_phone on contacts (phone);
create table if not exists secrets (id integer primary key, author integer not null,
    content text not null, location text not null, created integer not null, demo integer not null default 0,
    likes integer not null default 0, comments integer not null default 0);
create table if not exists likes (secret integer not null, user integer not null, primary key (secret, user));
create index if not exists likes_by_user on likes (user);
create table if not exists comments (id integer primary key, secret integer not null,
    author integer not null, text text not null, floor integer not null, avatar integer not null,
    created integer not null);
create index if not exists comments_by_secret on comments (secret);
create table if not exists comment_likes (comment integer not null, user integer not null,
    primary key (comment, user));
create table if not exists collected (user integer not null, secret integer not null,
    created integer not null, primary key (user, secret));
create table if not exists removed (user integer not null, secret integer not null, primary key (user, secret));
create table if not exists reports (user integer not null, secret integer not null, reason text not null,
    unique_code integer not null, created integer not null);
create index if not exists reports_by_secret on reports (secret);
create index if not exists reports_by_viewer on reports (user, secret);
create table if not exists feedback (id integer primary key, user integer not null, text text not null,
    created integer not null);
create table if not exists push_tokens (user integer primary key, token text not null,
    system integer not null, updated integer not null);
create table if not exists questions (id integer primary key, content text not null, created integer not null);
create table if not exists meta (key text primary key, value text not null);
)SQL";

bool hasColumn(SQLite::Database& db, const char* table, const char* column) {
    SQLite::Statement info(db, std::string("pragma table_info(") + table + ")");
    while (info.executeStep())
        if (info.getColumn(1).getString() == column) return true;
    return false;
}

}  // namespace

ServerDatabase::ServerDatabase(const QString& path, int busyTimeoutMs, qint64 now)
    : path_(path), busyTimeoutMs_(busyTimeoutMs) {
    const std::string file = path.toStdString();
    try {
        open(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
        layOut(now);
        return;
    } catch (const SQLite::Exception& failure) {
        // Masking with 0xff turns SQLite's extended result code into its primary code, so the
        // variants of these four failures are all caught; any other failure, such as a corrupt
        // file, goes to the caller.
        const int code = failure.getErrorCode() & 0xff;
        if (code != SQLITE_READONLY && code != SQLITE_CANTOPEN && code != SQLITE_PERM &&
            code != SQLITE_IOERR)
            throw;
        std::fprintf(stderr, "the state cannot be written (%s): serving it read-only\n",
                     failure.what());
    }
    // A folder nobody may write has no room for WAL's shared-memory file: "immutable" reads
    // the file as it is.
    statements_.clear();
    // OPEN_URI is needed for "immutable=1" to be read as a parameter; an immutable file is read
    // without locks or a shared-memory file.
    open("file:" + file + "?immutable=1",
         SQLite::OPEN_READONLY | SQLite::OPEN_URI | SQLite::OPEN_NOMUTEX);
    layOut(now);
}

// The cached statements are cleared before db_ is replaced because each one refers to the
// connection that prepared it; the handler gets this so it can keep busySince_ and busyWaits_ per
// object.
void ServerDatabase::open(const std::string& uri, int flags) {
    statements_.clear();
    db_ = std::make_unique<SQLite::Database>(uri, flags);
    sqlite3_busy_handler(db_->getHandle(), &ServerDatabase::onBusy, this);
}

void ServerDatabase::layOut(qint64 now) {
    // A new file reads user_version 0, so it gets the whole layout below.
    const int version = db_->execAndGet("pragma user_version").getInt();
    readOnly_ = sqlite3_db_readonly(db_->getHandle(), "main") == 1;
    if (readOnly_) {
        // A read-only file cannot be migrated; thrown during the read-write attempt, this
        // SQLITE_READONLY lands in the constructor's fallback, and thrown again from the immutable
        // open it reaches the caller.
        if (version < kSchemaVersion)
            throw SQLite::Exception("a read-only state of an older layout", SQLITE_READONLY);
        return;
    }
    // These run on every writable open, even with a current layout: synchronous and foreign_keys
    // hold only for this connection.
    db_->exec("PRAGMA journal_mode=WAL");
    db_->exec("PRAGMA synchronous=NORMAL");  // WAL: a crash of the server loses nothing committed
    db_->exec("PRAGMA foreign_keys=ON");
    if (version >= kSchemaVersion) return;

    // Every migration step commits together; if one throws, the transaction rolls back and
    // user_version stays old, so the next start redoes them all.
    SQLite::Transaction transaction(*db_);
    db_->exec(kSchema);
    if (!hasColumn(*db_, "users", "password"))
        db_->exec("alter table users add column password blob");
    // Who may see a secret depends on its like count, read for every row a page passes.
    if (!hasColumn(*db_, "secrets", "likes")) {
        db_->exec("alter table secrets add column likes integer not null default 0");
        // Fills the new column once from the rows already there: a secret with three rows in likes
        // starts at likes = 3.
        db_->exec(
            "update secrets set likes = (select count(*) from likes where secret = secrets.id)");
    }
    // A page sends each secret's comment count: kept, not counted per row sent.
    if (!hasColumn(*db_, "secrets", "comments")) {
        db_->exec("alter table secrets add column comments integer not null default 0");
        db_->exec(
            "update secrets set comments = "
            "(select count(*) from comments where secret = secrets.id)");
    }
    // Keys were kept in clear: from now on only their digests are.
    if (db_->tableExists("user_keys")) {
        // Each clear key becomes its digest; created and used are both set to now, so idle-key
        // expiry counts from the migration.
        SQLite::Statement keys(*db_, "select key, user from user_keys");
        SQLite::Statement insert(
            *db_,
            "insert or ignore into sessions (digest, user, created, used) values (?, ?, ?, ?)");
        while (keys.executeStep()) {
            const QByteArray digest =
                Crypto::keyDigest(QString::fromStdString(keys.getColumn(0).getString()));
            // The prepared insert must be reset before it can run again with new bindings.
            insert.reset();
            insert.bind(1, digest.constData(), static_cast<int>(digest.size()));
            insert.bind(2, keys.getColumn(1).getInt64());
            insert.bind(3, static_cast<int64_t>(now));
            insert.bind(4, static_cast<int64_t>(now));
            insert.exec();
        }
        // The finished read on user_keys is reset first, since a table with a statement still
        // reading it cannot be dropped.
        keys.reset();
        db_->exec("drop table user_keys");
    }
    db_->exec("delete from codes");  // the old rows carried their tries; codes live minutes
    // Written last and inside the transaction, so the version marks the migration done only when
    // every step above committed.
    db_->exec("pragma user_version = " + std::to_string(kSchemaVersion));
    transaction.commit();
}

// SQLite calls this for each wait on a lock, with attempt counting from 0; returning 0 gives up
// with SQLITE_BUSY, 1 tries again. With busyTimeoutMs 2000 it sleeps 1 ms for attempts 0 to 3,
// then 5 ms each, until 2000 ms have passed since attempt 0.
int ServerDatabase::onBusy(void* self, int attempt) {
    auto* database = static_cast<ServerDatabase*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (attempt == 0) database->busySince_ = now;
    if (now - database->busySince_ >= std::chrono::milliseconds(database->busyTimeoutMs_)) return 0;
    ++database->busyWaits_;
    std::this_thread::sleep_for(std::chrono::milliseconds(attempt < 4 ? 1 : 5));
    return 1;
}

// Keyed by the exact text; tryReset clears the previous run without throwing over its error, and
// clearBindings sets every parameter to NULL, so a lease never inherits the last caller's values.
// The lease refers to a statement the map owns, which a later open destroys.
StatementLease ServerDatabase::statement(const std::string& sql) {
    auto it = statements_.find(sql);
    if (it == statements_.end())
        it = statements_.emplace(sql, std::make_unique<SQLite::Statement>(*db_, sql)).first;
    it->second->tryReset();
    it->second->clearBindings();
    return StatementLease(*it->second);
}

QString ServerDatabase::meta(const QString& key) const {
    // Prepared anew on each call rather than cached; a key with no row gives a null QString.
    SQLite::Statement query(*db_, "select value from meta where key = ?");
    query.bind(1, key.toStdString());
    return query.executeStep() ? QString::fromStdString(query.getColumn(0).getString()) : QString();
}

void ServerDatabase::setMeta(const QString& key, const QString& value) {
    // Replaces any value already under the key; on a read-only state the write throws.
    SQLite::Statement update(*db_, "insert or replace into meta (key, value) values (?, ?)");
    update.bind(1, key.toStdString());
    update.bind(2, value.toStdString());
    update.exec();
}
