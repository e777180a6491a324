#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "StatementLease.h"

// The server's state: one SQLite file (WAL) under the data folder, used from the main
// thread only (the HTTP threads open connections of their own). When another process holds
// the write lock, a write waits up to the busy time-out before it fails. A file the server
// may not write is opened read-only: reads go on, every write fails (and is answered so).
class ServerDatabase {
  public:
    static constexpr int kSchemaVersion = 4;

    // Throws SQLite::Exception when the file can be neither opened nor laid out.
    ServerDatabase(const QString& path, int busyTimeoutMs, qint64 now);

    SQLite::Database& db() { return *db_; }
    const QString& path() const { return path_; }
    bool isReadOnly() const { return readOnly_; }
    // The statement for the text, prepared once; never lease the same text twice at once.
    StatementLease statement(const std::string& sql);

    QString meta(const QString& key) const;
    void setMeta(const QString& key, const QString& value);

    // Times a write has waited for another connection's lock (tests wait for the first).
    int busyWaits() const { return busyWaits_; }

  private:
    void open(const std::string& uri, int flags);
    void layOut(qint64 now);
    static int onBusy(void* self, int attempt);

    QString path_;
    int busyTimeoutMs_;
    bool readOnly_ = false;
    std::unique_ptr<SQLite::Database> db_;
    std::unordered_map<std::string, std::unique_ptr<SQLite::Statement>>
        statements_;  // die before db_
    std::chrono::steady_clock::time_point busySince_;
    std::atomic<int> busyWaits_{0};
};
