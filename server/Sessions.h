#pragma once

#include <QHash>
#include <QString>
#include <functional>

class ServerDatabase;

// Session keys: issued at sign-up, sign-in and password change, stored only as digests, at
// most keysPerUser per user (the oldest are revoked first) and ending after keyIdleSeconds
// unused. Keys checked lately are remembered with their user and time of last use, so most
// requests need neither a digest nor a read; every revocation goes through here and forgets
// them first.
class Sessions {
  public:
    using Clock = std::function<qint64()>;
    // How often the time of last use is written back: not on every request (and at least four
    // times within the idle period).
    static constexpr qint64 kTouchEvery = 3600;
    static constexpr qsizetype kKeysRemembered = 4096;

    Sessions(ServerDatabase& database, int keysPerUser, qint64 keyIdleSeconds, Clock clock);

    QString issue(uint64_t userId);
    bool isValid(uint64_t userId, const QString& key);
    void revokeAll(uint64_t userId);
    int count(uint64_t userId);

  private:
    struct Known {
        uint64_t user = 0;
        qint64 used = 0;  // as stored
    };
    // Whether a key last used at `used` is still good without writing its use down.
    bool freshAt(qint64 used, qint64 now) const;
    void forget(uint64_t userId);

    ServerDatabase& database_;
    int keysPerUser_;
    qint64 keyIdleSeconds_;
    Clock clock_;
    QHash<QString, Known> known_;
};
