#pragma once

#include <QString>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "store/ResultSet.h"
#include "store/SqlCondition.h"
#include "store/SqlValue.h"

namespace SQLite {
class Database;
class Statement;
}  // namespace SQLite

// One SQLite file: every statement of the cache runs through here. Every operation returns
// a failure value, without touching SQLite, when the file could not be opened; SQLite's
// errors go to the log. A statement that finds the file corrupt, whenever that is, sets the
// file aside and starts a fresh one. Statements are prepared once per text and reused; the
// least recently used ones are let go beyond kMaxCachedStatements.
class DataBase {
  public:
    static constexpr std::size_t kMaxCachedStatements = 64;

    virtual ~DataBase();

    bool registerTable(const QString& sql);
    bool executeUpdate(const QString& sql, const std::vector<SqlValue>& arguments = {});
    bool executeUpdateWithArgumentsInArray(const QString& sql,
                                           const std::vector<SqlValue>& arguments) {
        return executeUpdate(sql, arguments);
    }
    // Nothing when the statement could not run.
    std::unique_ptr<ResultSet> executeQuery(const QString& sql,
                                            const std::vector<SqlValue>& arguments = {});
    std::unique_ptr<ResultSet> getTableSchema(const QString& tableName);
    bool columnExists(const QString& tableName, const QString& columnName);
    // Every row of the table (T's default table when none is given) matching the condition,
    // in ascending primary-key order; empty when the query fails. Defined in Record.h.
    template <class T>
    std::vector<T> queryWithClass(const QString& tableName = {}, const QString& condition = {});
    // The same with the condition's values bound to its placeholders.
    template <class T>
    std::vector<T> queryWithClass(const QString& tableName, const SqlCondition& condition);

    bool isOpen() const { return database != nullptr; }
    const QString& filePath() const { return path_; }
    std::size_t cachedStatementCount() const { return statements_.size(); }
    // Counts the fresh files started after a corrupt one: a save that failed because of the
    // corruption may try once more on the new file.
    int generation() const { return generation_; }

  protected:
    DataBase();
    // Opens (creating owner-only) the file; a file that is not a database is moved aside
    // and a new one started, so the cache keeps working and nothing is lost.
    void openFile(const QString& path);

    std::unique_ptr<SQLite::Database> database;

  private:
    friend class ResultSet;
    struct CachedStatement;
    // A prepared statement for the text with the arguments bound; nothing on failure.
    SQLite::Statement* prepare(const QString& sql, const std::vector<SqlValue>& arguments,
                               std::unique_ptr<SQLite::Statement>* owned, bool** inUse);
    void logError(const char* what, const QString& sql) const;
    // A statement failed: a corrupt file is set aside once no result set uses it.
    void statementFailed(const std::exception& error);
    void resultSetClosed();
    void recoverIfCorrupt();
    void evictStatements();

    QString path_;
    std::unordered_map<std::string, std::unique_ptr<CachedStatement>> statements_;
    uint64_t useCount_ = 0;
    int openResultSets_ = 0;
    bool corrupt_ = false;
    int generation_ = 0;
};
