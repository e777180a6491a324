#include "store/NSObjectExtention.h"

#include "store/DataBase.h"

bool NSObjectExtention::synchronize(const QString& tableName) {
    const RecordClass& meta = recordClass();
    DataBase& database = meta.database();
    const int generation = database.generation();
    std::vector<SqlValue> values;
    values.reserve(meta.propertys().size());
    for (const RecordField& field : meta.propertys())
        values.push_back(field.value(*this));
    if (meta.registTable(tableName) && database.executeUpdate(meta.updateSql(tableName), values))
        return true;
    // The file turned out corrupt and a fresh one was started: the record goes there.
    if (database.generation() == generation) return false;
    return meta.registTable(tableName) && database.executeUpdate(meta.updateSql(tableName), values);
}

QVariantMap NSObjectExtention::serialization() const {
    QVariantMap dictionary;
    for (const RecordField& field : recordClass().propertys())
        dictionary.insert(field.name, field.variant(*this));
    return dictionary;
}
