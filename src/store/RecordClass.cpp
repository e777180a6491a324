/*
 * Describes a record class's table and produces its SQL. Table names must be plain identifiers
 * because they are pasted into the text. Create and insert texts are cached per table name for the
 * whole process. registTable checks sqlite_master, adds missing columns to an existing table or
 * creates a new one, then ensures one index per listedBy column. A success is remembered per name
 * until resetRegistrationCache, which DataBase calls after starting a fresh file.
 */
#include "store/RecordClass.h"

#include <QRegularExpression>
#include <QStringList>
#include <unordered_map>

#include "store/DataBase.h"
#include "store/NSObjectExtention.h"
#include "store/PublicDataBaseManager.h"
#include "store/UserDataBaseManager.h"

namespace {

// Process-wide, keyed by the exact table name.
std::unordered_map<QString, bool>& registrationCache() {
    // Only a true entry short-cuts registTable; a false entry is retried on the next call.
    static std::unordered_map<QString, bool> cache;
    return cache;
}
std::unordered_map<QString, QString>& createTexts() {
    static std::unordered_map<QString, QString> cache;
    return cache;
}
std::unordered_map<QString, QString>& insertTexts() {
    static std::unordered_map<QString, QString> cache;
    return cache;
}

// The table name is bound to the placeholder, so one prepared statement serves every table.
const QString kTableExists = QStringLiteral(
    "select count(*) as 'count' from sqlite_master where type ='table' and name = ?");

}  // namespace

QString columnTypeText(ColumnType type) {
    switch (type) {
        case ColumnType::Text:
            return QStringLiteral("TEXT");
        case ColumnType::Int:
            return QStringLiteral("INT");
        case ColumnType::Char:
            return QStringLiteral("CHAR");
        case ColumnType::Long:
            return QStringLiteral("LONG");
        case ColumnType::Double:
            return QStringLiteral("DOUBLE");
        case ColumnType::Float:
            return QStringLiteral("FLOAT");
        case ColumnType::Date:
            return QStringLiteral("DATE");
        case ColumnType::Integer:
            return QStringLiteral("INTEGER");
    }
    return {};
}

RecordClass::RecordClass(QString className, std::vector<RecordField> fields, QString primaryKey,
                         std::vector<QString> listedBy, int databaseType)
    : className_(std::move(className)),
      fields_(std::move(fields)),
      primaryKey_(std::move(primaryKey)),
      listedBy_(std::move(listedBy)),
      databaseType_(databaseType) {}

const RecordField* RecordClass::field(const QString& name) const {
    for (const RecordField& field : fields_)
        if (field.name == name) return &field;
    return nullptr;
}

DataBase& RecordClass::database() const {
    // Any nonzero type selects the per-user database; 0 selects the public one.
    if (databaseType_ != 0) return UserDataBaseManager::sharedInstance();
    return PublicDataBaseManager::sharedInstance();
}

bool RecordClass::isPlainIdentifier(const QString& name) {
    // A letter or underscore, then letters, digits or underscores: "feed_2" passes, while "2feed"
    // and "a b" fail.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch();
}

QString RecordClass::tableOrDefault(const QString& tableName) const {
    const QString table = tableName.isEmpty() ? defaultTableName() : tableName;
    // Table names are pasted into SQL: only plain identifiers are ever accepted.
    return isPlainIdentifier(table) ? table : QString();
}

void RecordClass::resetRegistrationCache() {
    registrationCache().clear();
}

bool RecordClass::registTable(const QString& tableName) const {
    const QString table = tableOrDefault(tableName);
    if (table.isNull()) return false;
    auto cached = registrationCache().find(table);
    if (cached != registrationCache().end() && cached->second) return true;

    DataBase& db = database();
    const int generation = db.generation();
    bool registered = false;
    // If the count query fails, registered stays false and neither creation nor indexing runs.
    std::unique_ptr<ResultSet> rows = db.executeQuery(kTableExists, {table});
    if (rows && rows->next()) {
        const int64_t count = rows->longLongIntForColumn(QStringLiteral("count"));
        // The result set is released before the column checks and ALTERs run, so its open count no
        // longer holds off corruption recovery.
        rows.reset();
        if (count != 0) {
            for (const RecordField& field : fields_) {
                if (db.columnExists(table, field.name)) continue;
                // ALTER failures are ignored, and the table still counts as registered.
                db.executeUpdate(QStringLiteral("ALTER TABLE %1 add COLUMN %2 %3;")
                                     .arg(table, field.name, columnTypeText(field.type)));
            }
            registered = true;
        } else {
            registered = db.registerTable(createSql(table));
        }
    }
    // Like a missing column, a missing index is added whatever the table's age; a failure
    // only makes the lists slower.
    if (registered)
        for (const QString& column : listedBy_)
            db.executeUpdate(indexSql(table, column));
    // A file set aside meanwhile has taken the table with it: not remembered as there.
    registrationCache()[table] = registered && db.generation() == generation;
    return registered;
}

QString RecordClass::createSql(const QString& tableName) const {
    const QString table = tableOrDefault(tableName);
    if (table.isNull()) return {};
    auto& cache = createTexts();
    // Built once per table name for the process.
    if (const auto it = cache.find(table); it != cache.end()) return it->second;
    QStringList columns;
    for (const RecordField& field : fields_) {
        QString column = field.name + ' ' + columnTypeText(field.type);
        // Fields id INTEGER (the primary key) and name TEXT on table feed give "create table if
        // not exists feed (id INTEGER PRIMARY KEY,name TEXT)".
        if (field.name == primaryKey_) column += QStringLiteral(" PRIMARY KEY");
        columns << column;
    }
    const QString sql =
        QStringLiteral("create table if not exists %1 (%2)").arg(table, columns.join(','));
    cache.emplace(table, sql);
    return sql;
}

QString RecordClass::updateSql(const QString& tableName) const {
    const QString table = tableOrDefault(tableName);
    if (table.isNull()) return {};
    auto& cache = insertTexts();
    if (const auto it = cache.find(table); it != cache.end()) return it->second;
    QStringList names, marks;
    for (const RecordField& field : fields_) {
        names << field.name;
        marks << QStringLiteral("?");
    }
    // One placeholder per field, in fields_ order, matching the order in which synchronize
    // collects values. "or replace" overwrites a row with the same primary key.
    const QString sql = QStringLiteral("insert or replace into %1 (%2) values (%3)")
                            .arg(table, names.join(','), marks.join(','));
    cache.emplace(table, sql);
    return sql;
}

QString RecordClass::indexSql(const QString& tableName, const QString& column) const {
    const QString table = tableOrDefault(tableName);
    if (table.isNull() || !field(column)) return {};
    // Column name of table feed with primary key id gives index feed_by_name on (name, id). An
    // unknown column gives a null text, which executeUpdate rejects.
    return QStringLiteral("create index if not exists %1_by_%2 on %1 (%2, %3)")
        .arg(table, column, primaryKey_);
}

QString RecordClass::queryWithSelect(const QString& select, const QString& condition,
                                     const QString& tableName) const {
    const QString table = tableOrDefault(tableName);
    if (table.isNull()) return {};
    // Registers the table first so a new table exists before it is queried; the result is ignored.
    registTable(table);
    // An empty select becomes "select * from", and the condition is appended as given, e.g. "
    // where id = ?".
    return QStringLiteral(" %1 %2 %3")
        .arg(select.isEmpty() ? QStringLiteral("select * from") : select, table, condition);
}

std::vector<int> RecordClass::columnIndexes(const ResultSet& row) const {
    std::vector<int> columns;
    columns.reserve(fields_.size());
    for (const RecordField& field : fields_)
        columns.push_back(row.columnIndex(field.name));
    return columns;
}

void RecordClass::fill(NSObjectExtention& record, const ResultSet& row,
                       const std::vector<int>& columns) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        // A column missing from the row (negative index) leaves that field untouched.
        if (columns[i] >= 0) fields_[i].read(record, row, columns[i]);
    }
}
