#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

#include "api/RequestResult.h"
#include "wire/Operation.h"

class Feed;

// The operations of a secret's detail screen, one function each: it reads the signed-in user,
// builds the request, sends it, and decodes and stores the reply before `done` hears of it.
// `done` is dropped once `owner` (when given) is destroyed.
class DetailRequests {
  public:
    // The secret's counts, like state, comment permission and comments. On success `number`
    // is the comment permission; the counts are copied into `shown` (which is saved when the
    // secret has a row in "FEED") and the comments stored. The reply is stored even when the
    // owner is gone.
    static void feedDetailInfo(std::shared_ptr<Feed> shown, RequestDone done,
                               const QObject* owner = nullptr);
    // A comment with the text exactly as typed: ok on success, the standard alert of a failure
    // code shown.
    static void comment(uint64_t feedId, const QString& text, RequestDone done,
                        const QObject* owner = nullptr);
    // Like or un-like a comment; a failure code shows its standard alert.
    static void supportComment(uint64_t feedId, uint64_t commentId, SupportOperation operation,
                               RequestDone done = {}, const QObject* owner = nullptr);
    // Collects the secret after a comment; whatever the answer, nothing is shown.
    static void updateCollectionFeed(uint64_t feedId, RequestDone done = {},
                                     const QObject* owner = nullptr);
};
