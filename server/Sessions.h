#pragma once

#include <QString>
#include <functional>

class ServerDatabase;

// Session keys: issued at sign-up, sign-in and password change, stored only as digests, at
// most keysPerUser per user (the oldest are revoked first) and ending after keyIdleSeconds
// unused.
class Sessions {
  public:
    using Clock = std::function<qint64()>;
    // How often the time of last use is written back: not on every request (and at least four
    // times within the idle period).
    static constexpr qint64 kTouchEvery = 3600;

    Sessions(ServerDatabase& database, int keysPerUser, qint64 keyIdleSeconds, Clock clock);

    QString issue(uint64_t userId);
    bool isValid(uint64_t userId, const QString& key);
    void revokeAll(uint64_t userId);
    int count(uint64_t userId);

  private:
    ServerDatabase& database_;
    int keysPerUser_;
    qint64 keyIdleSeconds_;
    Clock clock_;
};
