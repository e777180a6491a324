#pragma once

#include <QObject>
#include <QString>

#include "api/RequestResult.h"

// The account operations, one function each: it reads the signed-in user, builds the
// request, sends it, and decodes and stores the reply before `done` hears of it. `done`
// is dropped once `owner` (when given) is destroyed.
class AccountRequests {
  public:
    // Sign-up step 1: asks for a verification code for the number.
    static void requestCode(const QString& phone, RequestDone done = {},
                            const QObject* owner = nullptr);
    // Sign-up step 2: ok when the account exists and its user was stored.
    static void verifyCode(const QString& phone, const QString& code, const QString& password,
                           RequestDone done, const QObject* owner = nullptr);
    // Sign-in (errors shown in the sign-in context): ok when the user was stored.
    static void login(const QString& phone, const QString& password, RequestDone done,
                      const QObject* owner = nullptr);
    // Password change: ok when the server's new key was stored. A success without a whole
    // key forgets the stored sign-in (code 0, not ok).
    static void changePassword(const QString& oldPassword, const QString& newPassword,
                               RequestDone done, const QObject* owner = nullptr);
    // Address-book upload of the JSON text of the contacts dictionary: ok on result 0.
    // "PhoneBook" becomes 4 on success and 2 (tried again later) on any other outcome.
    static void updateContractList(const QString& phoneBookJson, RequestDone done,
                                   const QObject* owner = nullptr);
    // Friend count: ok with `number` the count (stored under "friendNum").
    static void fetchNumberOfFriends(RequestDone done, const QObject* owner = nullptr);
    // Feedback text: ok on result 0.
    static void suggestForUs(const QString& text, RequestDone done, const QObject* owner = nullptr);
    // Push token registration (phase 1) or withdrawal (phase 2): ok on result 0.
    static void registerPushToken(const QString& token, RequestDone done = {},
                                  const QObject* owner = nullptr);
    static void withdrawPushToken(const QString& token, RequestDone done = {},
                                  const QObject* owner = nullptr);
};
