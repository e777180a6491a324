#pragma once

#include <QString>
#include <cstdint>

#include "store/SqlCondition.h"

// " where column = ?" with the unsigned 64-bit id bound as the signed value the INTEGER column
// holds, so ids of 2^63 and above match their rows too, and every id shares one statement.
inline SqlCondition whereIdEquals(const QString& column, uint64_t id) {
    return {QStringLiteral(" where %1 = ?").arg(column), {static_cast<int64_t>(id)}};
}
