#pragma once

#include <QString>
#include <cstdint>

#include "store/Record.h"

// The signed-in user; primary key userId.
class UserInfo : public Record<UserInfo> {
  public:
    UserInfo();
    static const RecordClass& metaClass();

    // The one signed-in user record of the process: the saved row of "USERID", or a fresh
    // record when there is none.
    static UserInfo& myselfInstance() { return myself_ ? *myself_ : loadMyselfInstance(); }
    // Builds the shared record again from the current settings and database (after the
    // application home changed).
    static void reloadMyselfInstance();

    // Sign-in and sign-up: the shared record becomes this user's, with the new key, and is
    // saved. When it held another user, it is first rebuilt from her saved row (or fresh), so
    // nothing of the other user (her push token) stays, and kSignedInUserChanged is posted.
    static void signInMyself(uint64_t userId, const QString& userKey);
    // Sign-out: "USERID" and "apnsToken" leave the settings, the shared record becomes a fresh
    // one (nothing sent later carries the old id or key), the paging cursors and the friend
    // count (the old user's) are forgotten, and kSignedInUserChanged is posted.
    static void signOutMyself();

    // Posted when the signed-in user changed: lists read their rows again for the new one.
    static inline const QString kSignedInUserChanged = QStringLiteral("SignedInUserChanged");
    // Posted when the signed-in user's cached rows were removed from this device.
    static inline const QString kSignedInUserTracesCleared =
        QStringLiteral("SignedInUserTracesCleared");

    // Saving the shared record also stores its id under "USERID" (signed in next start).
    bool synchronize(const QString& tableName = {}) override;

    uint64_t DBUid = 0;
    uint64_t userId = 0;
    QString userKey;
    QString userAPNsToken;

  private:
    static UserInfo& loadMyselfInstance();
    // Every record's initialiser reads it: kept cheap to reach.
    static inline UserInfo* myself_ = nullptr;
};
