/*
 * Wraps one prepared SQLite statement as a forward-only cursor over a query's rows, read by column
 * index or name, with defaults in place of errors. The statement is borrowed by reference. When
 * `owned` holds it, the set also finalizes it on close. `close`, which the destructor also runs,
 * resets the statement, clears the caller's in-use flag and tells the database. After that, every
 * reader sees `open_` false through `valid` and returns 0 or null text.
 */
#include "store/ResultSet.h"

#include <SQLiteCpp/Column.h>
#include <SQLiteCpp/Statement.h>

#include <QtDebug>

#include "store/DataBase.h"

const QString ResultSet::kDateFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss:zzz");

ResultSet::ResultSet(SQLite::Statement& statement, std::unique_ptr<SQLite::Statement> owned,
                     bool* inUse, DataBase* database)
    : statement_(&statement), owned_(std::move(owned)), inUse_(inUse), database_(database) {}

ResultSet::~ResultSet() {
    close();
}

void ResultSet::close() {
    // Runs at most once, so an explicit close followed by the destructor resets and notifies only
    // one time.
    if (!open_) return;
    open_ = false;
    // The reset that returns a code instead of throwing, so close can run from the destructor.
    statement_->tryReset();
    if (inUse_) *inUse_ = false;
    // Order matters here: the database hears of the close only after the owned statement is gone.
    owned_.reset();  // finalized before the database may set its file aside
    if (database_) database_->resultSetClosed();
}

bool ResultSet::next() {
    if (!open_) return false;
    try {
        return statement_->executeStep();
    } catch (const std::exception& error) {
        qWarning("DataBase: %s", error.what());
        if (database_) database_->statementFailed(error);
        return false;
    }
}

int ResultSet::columnCount() const {
    return open_ ? statement_->getColumnCount() : 0;
}

int ResultSet::columnIndex(const QString& name) const {
    // The name map is built on first use and kept for the set's life. With duplicate column names,
    // emplace keeps the first column's index.
    if (columns_.empty()) {
        for (int i = 0; i < columnCount(); ++i)
            columns_.emplace(QString::fromUtf8(statement_->getColumnName(i)), i);
    }
    const auto it = columns_.find(name);
    return it == columns_.end() ? -1 : it->second;
}

bool ResultSet::valid(int index) const {
    return open_ && index >= 0 && index < statement_->getColumnCount();
}

bool ResultSet::columnIsNull(int index) const {
    return !valid(index) || statement_->isColumnNull(index);
}

QString ResultSet::stringForColumn(int index) const {
    // An invalid index and a NULL both give a null QString.
    if (!valid(index)) return {};
    const SQLite::Column column = statement_->getColumn(index);
    const char* text = column.getText(nullptr);  // nullptr for NULL
    // Passing nullptr as the default makes a NULL column give a null pointer here.
    if (!text) return {};
    QString value = QString::fromUtf8(text, column.getBytes());
    // Non-NULL empty text comes back empty but not null, so callers can tell it from NULL with
    // isNull.
    return value.isNull() ? QStringLiteral("") : value;  // present but empty is not "no text"
}

int64_t ResultSet::longLongIntForColumn(int index) const {
    if (!valid(index)) return 0;
    return statement_->getColumn(index).getInt64();
}

double ResultSet::doubleForColumn(int index) const {
    if (!valid(index)) return 0;
    return statement_->getColumn(index).getDouble();
}

QDateTime ResultSet::dateForColumn(int index) const {
    const QString text = stringForColumn(index);
    if (text.isNull()) return {};
    // Date and time parsed apart: a UTC wall time may not exist in the local time zone.
    const QDate day = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QTime time = QTime::fromString(text.mid(11), QStringLiteral("HH:mm:ss:zzz"));
    if (!day.isValid() || !time.isValid()) return {};
    return QDateTime(day, time, Qt::UTC);
}
