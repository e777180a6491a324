#pragma once

#include <QHash>  // std::hash of QString
#include <QString>
#include <mutex>
#include <unordered_map>

// Counts events per key (a phone number, a peer address) in fixed windows of the server's
// clock: a key is over once it has `limit` events in its current window. Safe to share
// between threads. The table is bounded: past maxKeys, ended windows are dropped first, then
// the oldest.
class Throttle {
  public:
    Throttle(int limit, qint64 windowSeconds, std::size_t maxKeys = 100'000);

    bool isOver(const QString& key, qint64 now) const;
    void record(const QString& key, qint64 now);
    // Records one event unless the key is already over; false when it was.
    bool take(const QString& key, qint64 now);
    void clear(const QString& key);
    std::size_t size() const;

  private:
    struct Window {
        qint64 start = 0;
        int count = 0;
    };
    int countLocked(const QString& key, qint64 now) const;
    void recordLocked(const QString& key, qint64 now);
    void prune(qint64 now);

    int limit_;
    qint64 window_;
    std::size_t maxKeys_;
    mutable std::mutex mutex_;
    std::unordered_map<QString, Window> windows_;
};
