#pragma once

#include <QObject>
#include <QString>
#include <cstdint>

#include "api/RequestResult.h"
#include "wire/Operation.h"

// The secret operations, one function each: it reads the signed-in user, builds the
// request, sends it, and decodes and stores the reply before `done` hears of it. `done`
// is dropped once `owner` (when given) is destroyed.
class FeedRequests {
  public:
    static constexpr int32_t kFeedPageSize = 10;
    static constexpr int32_t kQuestionPageSize = 5;

    // The next timeline page from the stored cursor: ok when the page was stored.
    static void lastedFeeds(RequestDone done, const QObject* owner = nullptr);
    // The next guide-question page: ok when the questions were stored.
    static void fetchGuideQuestion(RequestDone done, const QObject* owner = nullptr);
    // Like or un-like a secret or a comment (commentId 0 for the secret itself).
    static void support(uint64_t feedId, uint64_t commentId, SupportOperation operation,
                        RequestDone done = {}, const QObject* owner = nullptr);
    // Collect, report (unique code 0) and remove from the timeline: ok on success, the
    // standard alert of a failure code shown.
    static void collectFeed(uint64_t feedId, RequestDone done = {}, const QObject* owner = nullptr);
    static void reportFeed(uint64_t feedId, const QString& reason, RequestDone done = {},
                           const QObject* owner = nullptr);
    static void deleteFeedInMainView(uint64_t feedId, RequestDone done = {},
                                     const QObject* owner = nullptr);
};
