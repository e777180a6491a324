/*
 * Saves and serialises records described by their RecordClass. synchronize reads all field values
 * once, registers the table and runs the insert-or-replace between the TableObserver calls. If
 * that fails and the database's generation moved meanwhile, the whole save runs once more on the
 * fresh file. serialization maps each field name to its value.
 */
#include "store/NSObjectExtention.h"

#include "store/DataBase.h"
#include "store/TableObserver.h"

bool NSObjectExtention::synchronize(const QString& tableName) {
    const RecordClass& meta = recordClass();
    DataBase& database = meta.database();
    const int generation = database.generation();
    std::vector<SqlValue> values;
    values.reserve(meta.propertys().size());
    for (const RecordField& field : meta.propertys())
        values.push_back(field.value(*this));
    const QString table = tableName.isEmpty() ? meta.defaultTableName() : tableName;
    // willSave is reached only after registration succeeds, and saved only after the write
    // succeeds.
    const auto save = [&] {
        if (!meta.registTable(tableName)) return false;
        TableObserver::willSave(table, *this);
        if (!database.executeUpdate(meta.updateSql(tableName), values)) return false;
        TableObserver::saved(table, *this);
        return true;
    };
    if (save()) return true;
    // The file turned out corrupt and a fresh one was started: the record goes there.
    if (database.generation() == generation) return false;
    return save();
}

QVariantMap NSObjectExtention::serialization() const {
    QVariantMap dictionary;
    for (const RecordField& field : recordClass().propertys())
        dictionary.insert(field.name, field.variant(*this));
    return dictionary;
}
