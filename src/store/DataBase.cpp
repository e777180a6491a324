/*
 * Runs every statement of one SQLite file through a cache of prepared statements keyed by their
 * text. openFile opens the file in WAL mode; a file that is not a database is moved aside once and
 * a fresh one started. prepare hands out the cached statement, or a private one while the cached
 * one is held by an open result set. A failure reporting corruption sets a flag. Once no result
 * set is open, the connection closes, the file is moved aside and reopened fresh, the table
 * registrations are forgotten and the generation rises.
 */
#include "store/DataBase.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QDateTime>
#include <QFile>
#include <QtDebug>

#include "core/ApplicationHome.h"
#include "store/RecordClass.h"

// inUse is set while a ResultSet steps this statement, so it is neither reused nor evicted.
// lastUse is the useCount_ tick of its latest prepare, used for least-recently-used eviction.
struct DataBase::CachedStatement {
    SQLite::Statement statement;
    bool inUse = false;
    uint64_t lastUse = 0;
};

namespace {

// Binds by position from 1. A null QString, an invalid date and any other alternative bind NULL,
// while an empty non-null string binds ''. Dates are bound as UTC text in ResultSet::kDateFormat.
void bindAll(SQLite::Statement& statement, const std::vector<SqlValue>& arguments) {
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const int index = static_cast<int>(i) + 1;
        const SqlValue& value = arguments[i];
        if (const auto* integer = std::get_if<int64_t>(&value)) {
            statement.bind(index, *integer);
        } else if (const auto* real = std::get_if<double>(&value)) {
            statement.bind(index, *real);
        } else if (const auto* text = std::get_if<QString>(&value)) {
            if (text->isNull()) {
                statement.bind(index);
            } else {
                statement.bind(index, text->toStdString());
            }
        } else if (const auto* date = std::get_if<QDateTime>(&value)) {
            if (date->isValid()) {
                statement.bind(index, date->toUTC().toString(ResultSet::kDateFormat).toStdString());
            } else {
                statement.bind(index);
            }
        } else {
            statement.bind(index);
        }
    }
}

bool isNotADatabase(int code) {
    // Extended result codes keep the primary code in the low byte, so every CORRUPT or NOTADB
    // variant counts.
    const int primary = code & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Keeps the unreadable file (and its log, which may hold the newest pages) under another
// name, so that nothing is lost and a new file can start.
bool moveAside(const QString& path, const QString& why) {
    // For app.db at time T the name is app.db.unreadable-T. If that name or its -wal file exists,
    // -2, -3 and so on are appended until a free name is found.
    const QString stem =
        path + QStringLiteral(".unreadable-") + QString::number(QDateTime::currentSecsSinceEpoch());
    QString aside = stem;
    for (int n = 2; QFile::exists(aside) || QFile::exists(aside + QStringLiteral("-wal")); ++n)
        aside = stem + QLatin1Char('-') + QString::number(n);  // never over an earlier one
    qWarning("DataBase: %s is not a readable database (%s); kept as %s", qPrintable(path),
             qPrintable(why), qPrintable(aside));
    // SQLite rebuilds the shared-memory index, so it is deleted instead of kept. The log's rename
    // result is ignored: success means only that the main file moved.
    QFile::remove(path + QStringLiteral("-shm"));
    QFile::rename(path + QStringLiteral("-wal"), aside + QStringLiteral("-wal"));
    return QFile::rename(path, aside);
}

}  // namespace

DataBase::DataBase() = default;
DataBase::~DataBase() = default;

void DataBase::logError(const char* what, const QString& sql) const {
    qWarning("DataBase: %s [%s]", what, qPrintable(sql));
}

void DataBase::openFile(const QString& path) {
    // Cached statements belong to the old connection, so they are released before it closes.
    statements_.clear();
    database.reset();
    path_ = path;
    // At most two attempts, and the second runs only after a non-database file was moved aside. On
    // a final failure database stays null, so later calls fail without touching SQLite.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            ApplicationHome::ensurePrivateFile(path);
            auto connection = std::make_unique<SQLite::Database>(
                path.toStdString(),
                // Used from the main thread only: no per-call locking inside SQLite.
                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX);
            // A phone's cache: WAL with NORMAL sync commits without an fsync per row and
            // survives a crash of the app (not of the OS) without losing committed rows.
            connection->exec("PRAGMA journal_mode=WAL");
            connection->exec("PRAGMA synchronous=NORMAL");
            // No memory map: an index's pages lie all over a large file, and a map touched
            // along them keeps the whole file resident. Reads go through SQLite's own
            // bounded page cache instead.
            connection->exec("PRAGMA mmap_size=0");
            // Reading the schema forces a read of the file, so a non-database fails here inside
            // the try and not on the first real query.
            connection->exec("select count(*) from sqlite_master");
            database = std::move(connection);
            return;
        } catch (const SQLite::Exception& error) {
            if (attempt == 0 && isNotADatabase(error.getErrorCode()) &&
                moveAside(path, QString::fromUtf8(error.what())))
                continue;
            qWarning("Could not open db.");
            qWarning("DataBase: %s: %s", qPrintable(path), error.what());
            return;
        }
    }
}

SQLite::Statement* DataBase::prepare(const QString& sql, const std::vector<SqlValue>& arguments,
                                     std::unique_ptr<SQLite::Statement>* owned, bool** inUse) {
    if (!database || sql.isNull()) return nullptr;
    try {
        const std::string text = sql.toStdString();
        SQLite::Statement* statement = nullptr;
        auto it = statements_.find(text);
        if (it == statements_.end()) {
            // Eviction runs before the insert, so the map stays within kMaxCachedStatements unless
            // every entry is in use.
            evictStatements();
            auto cached = std::make_unique<CachedStatement>(
                CachedStatement{SQLite::Statement(*database, text), false, 0});
            it = statements_.emplace(text, std::move(cached)).first;
        }
        it->second->lastUse = ++useCount_;
        // A busy cached statement gets a private copy, returned through owned, with inUse set to
        // null. Otherwise the cached one is reset and its bindings cleared, so an unbound
        // placeholder reads NULL rather than a stale value.
        if (it->second->inUse) {
            // The same text is still being stepped by an open result set: use a fresh one.
            *owned = std::make_unique<SQLite::Statement>(*database, text);
            statement = owned->get();
            *inUse = nullptr;
        } else {
            statement = &it->second->statement;
            statement->tryReset();
            statement->clearBindings();
            *inUse = &it->second->inUse;
        }
        bindAll(*statement, arguments);
        return statement;
    } catch (const std::exception& error) {
        logError(error.what(), sql);
        statementFailed(error);
        recoverIfCorrupt();
        return nullptr;
    }
}

void DataBase::evictStatements() {
    // Drops the idle entry with the lowest lastUse until there is room: with 64 cached, one idle
    // entry goes, and the insert brings the count back to 64.
    while (statements_.size() >= kMaxCachedStatements) {
        auto oldest = statements_.end();
        for (auto it = statements_.begin(); it != statements_.end(); ++it) {
            if (it->second->inUse) continue;
            if (oldest == statements_.end() || it->second->lastUse < oldest->second->lastUse)
                oldest = it;
        }
        if (oldest == statements_.end()) return;  // every one is being stepped
        statements_.erase(oldest);
    }
}

void DataBase::statementFailed(const std::exception& error) {
    const auto* sqlite = dynamic_cast<const SQLite::Exception*>(&error);
    if (sqlite && isNotADatabase(sqlite->getErrorCode())) corrupt_ = true;
}

void DataBase::resultSetClosed() {
    if (openResultSets_ > 0) --openResultSets_;
    recoverIfCorrupt();
}

void DataBase::recoverIfCorrupt() {
    // A result set still stepping holds a statement of this connection: later, when it closes.
    if (!corrupt_ || openResultSets_ > 0) return;
    corrupt_ = false;
    statements_.clear();
    database.reset();
    const QString path = path_;
    if (!moveAside(path, QStringLiteral("found corrupt while in use"))) {
        qWarning("Could not open db.");
        return;
    }
    openFile(path);
    // The fresh file has no tables yet: they are registered again on first use.
    RecordClass::resetRegistrationCache();
    ++generation_;
}

bool DataBase::registerTable(const QString& sql) {
    if (sql.isNull()) return false;
    return executeUpdate(sql);
}

bool DataBase::executeUpdate(const QString& sql, const std::vector<SqlValue>& arguments) {
    std::unique_ptr<SQLite::Statement> owned;
    bool* inUse = nullptr;
    SQLite::Statement* statement = prepare(sql, arguments, &owned, &inUse);
    if (!statement) return false;
    try {
        // Steps to completion and discards any rows. The reset frees the cached statement for the
        // next prepare.
        while (statement->executeStep()) {
        }
        statement->tryReset();
        return true;
    } catch (const std::exception& error) {
        statement->tryReset();
        logError(error.what(), sql);
        statementFailed(error);
        recoverIfCorrupt();
        return false;
    }
}

std::unique_ptr<ResultSet> DataBase::executeQuery(const QString& sql,
                                                  const std::vector<SqlValue>& arguments) {
    std::unique_ptr<SQLite::Statement> owned;
    bool* inUse = nullptr;
    SQLite::Statement* statement = prepare(sql, arguments, &owned, &inUse);
    if (!statement) return nullptr;
    // Only a cached statement is flagged. The open-result count holds off corruption recovery
    // until resultSetClosed runs.
    if (inUse) *inUse = true;
    ++openResultSets_;
    return std::make_unique<ResultSet>(*statement, std::move(owned), inUse, this);
}

std::unique_ptr<ResultSet> DataBase::getTableSchema(const QString& tableName) {
    return executeQuery(QStringLiteral("PRAGMA table_info(%1)").arg(tableName));
}

bool DataBase::columnExists(const QString& tableName, const QString& columnName) {
    const std::unique_ptr<ResultSet> rows = getTableSchema(tableName);
    if (!rows) return false;
    const int name = rows->columnIndex(QStringLiteral("name"));
    while (rows->next()) {
        if (rows->stringForColumn(name) == columnName) return true;
    }
    return false;
}
