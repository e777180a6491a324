/*
 * Gives each record class T its class-level operations by forwarding them to T::metaClass(). It
 * also defines DataBase::queryWithClass, which builds a select through that RecordClass, runs it
 * and fills one default-made T per row.
 */
#pragma once

#include <vector>

#include "store/DataBase.h"
#include "store/NSObjectExtention.h"

// The class operations of a record class T, which declares `static const RecordClass&
// metaClass()` listing its persistent fields.
template <class T>
class Record : public NSObjectExtention {
  public:
    const RecordClass& recordClass() const override { return T::metaClass(); }

    static const std::vector<RecordField>& propertys() { return T::metaClass().propertys(); }
    static const QString& primaryKey() { return T::metaClass().primaryKey(); }
    static int databaseType() { return T::metaClass().databaseType(); }
    static bool registTable(const QString& tableName = {}) {
        return T::metaClass().registTable(tableName);
    }
    static QString createSql(const QString& tableName = {}) {
        return T::metaClass().createSql(tableName);
    }
    static QString updateSql(const QString& tableName = {}) {
        return T::metaClass().updateSql(tableName);
    }
    static QString queryWithSelect(const QString& select, const QString& condition,
                                   const QString& tableName) {
        return T::metaClass().queryWithSelect(select, condition, tableName);
    }
    // A new record (made by T's initialiser) filled from the row.
    static T asynchronize(const ResultSet& row) {
        // Columns are looked up by name on each call; fields whose index is negative are left as
        // T's initialiser made them.
        T record;
        T::metaClass().fill(record, row, T::metaClass().columnIndexes(row));
        return record;
    }
};

template <class T>
std::vector<T> DataBase::queryWithClass(const QString& tableName, const QString& condition) {
    return queryWithClass<T>(tableName, SqlCondition{condition, {}});
}

template <class T>
std::vector<T> DataBase::queryWithClass(const QString& tableName, const SqlCondition& condition) {
    // Any failure, whether a table name that is not a plain identifier or a failed query, gives an
    // empty vector, the same as no rows.
    std::vector<T> records;
    const RecordClass& meta = T::metaClass();
    // queryWithSelect registers the table first, so querying a table that does not exist yet
    // creates it.
    const QString sql = meta.queryWithSelect(QString(), condition.text, tableName);
    if (sql.isNull()) return records;
    const std::unique_ptr<ResultSet> rows = executeQuery(sql, condition.arguments);
    if (!rows) return records;
    // Column indexes are looked up once, before stepping, and reused for every row.
    const std::vector<int> columns = meta.columnIndexes(*rows);
    while (rows->next())
        meta.fill(records.emplace_back(), *rows, columns);
    return records;
}
