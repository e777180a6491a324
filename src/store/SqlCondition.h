#pragma once

#include <QString>
#include <vector>

#include "store/SqlValue.h"

// The condition of a query with the values its "?" placeholders take. Values are bound, not
// pasted, so every query of one shape shares one prepared statement.
struct SqlCondition {
    QString text;
    std::vector<SqlValue> arguments;

    // More condition text (an order, a limit) after this one; the values stay.
    SqlCondition operator+(const QString& more) const { return {text + more, arguments}; }
};
