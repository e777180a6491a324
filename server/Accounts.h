#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <set>

#include "FriendGraph.h"
#include "ServerLimits.h"
#include "Throttle.h"

class PasswordHasher;
class ServerDatabase;
class Sessions;

// Accounts, sign-in keys, address books and the friendships they make. Guessing is bounded:
// wrong codes per number (a new code does not reset them) and per peer, code requests per
// number and per peer, wrong passwords per number and per peer; a throttled request is
// refused (-1) without any work, whether the number is registered or not.
class Accounts {
  public:
    using Clock = std::function<qint64()>;  // seconds since 1970
    static constexpr qint64 kCodeLifetime = 30 * 60;
    static constexpr int kMaxContacts = 10'000;

    struct SignedIn {
        int32_t result = -1;
        uint64_t userId = 0;
        QString userKey;
    };
    // Called once, on the server's thread; at once when nothing slow was needed.
    using Done = std::function<void(const SignedIn&)>;

    Accounts(ServerDatabase& database, Sessions& sessions, PasswordHasher& hasher,
             const ServerLimits& limits, QString fixedCode, QStringList mutedPhones, Clock clock);

    // Sign-up step 1: a code for a valid, unregistered number (logged; fixed when configured).
    int32_t requestCode(const QString& phone, const QString& peer);
    // Sign-up step 2: the code must match; creates the account and its first key.
    void signUp(const QString& phone, const QString& code, const QString& passwordHash,
                const QString& peer, Done done);
    void signIn(const QString& phone, const QString& passwordHash, const QString& peer, Done done);
    // A new key; every older key of the user stops working.
    void changePassword(uint64_t userId, const QString& oldHash, const QString& newHash,
                        const QString& peer, Done done);
    bool keyIsValid(uint64_t userId, const QString& key);

    // An account with an already hashed (Argon2id) password.
    uint64_t createUser(const QString& phone, const QByteArray& encodedPassword);
    QString phoneOf(uint64_t userId);
    std::optional<uint64_t> userWithPhone(const QString& phone);
    bool isMuted(uint64_t userId);

    // The uploaded address book (a JSON array of {"name", "phone"}) replaces the old one.
    int32_t storeContacts(uint64_t userId, const QString& json);
    // Registered users whose numbers are in the user's uploaded address book.
    std::set<uint64_t> friendsOf(uint64_t userId);
    // The user's friends and friends of friends, kept until an address book changes them.
    std::shared_ptr<const FriendGraph::Circle> circleOf(uint64_t userId) {
        return graph_.circleOf(userId);
    }

  private:
    QString newCode() const;
    // Users whose uploaded books hold this user's number.
    std::set<uint64_t> bookOwnersNaming(uint64_t userId);
    bool signInThrottled(const QString& phone, const QString& peer, qint64 now) const;
    void countSignInFailure(const QString& phone, const QString& peer, qint64 now);
    void finishSignIn(uint64_t userId, const std::optional<QByteArray>& replacement, Done done);

    ServerDatabase& database_;
    Sessions& sessions_;
    PasswordHasher& hasher_;
    QString fixedCode_;
    QStringList mutedPhones_;
    Clock clock_;
    Throttle codeRequestsPerNumber_;
    Throttle codeRequestsPerPeer_;
    Throttle codeFailuresPerNumber_;
    Throttle codeFailuresPerPeer_;
    Throttle signInFailuresPerNumber_;
    Throttle signInFailuresPerPeer_;
    FriendGraph graph_{[this](uint64_t user) { return friendsOf(user); },
                       [this](uint64_t user) { return bookOwnersNaming(user); }};
};
