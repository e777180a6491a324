/*
 * Fetches the signed-in user's collected secrets and reports how many the decoder stored.
 */
#include "api/MessagesRequests.h"

#include "api/RequestSender.h"
#include "api/SignedInUser.h"
#include "wire/FeedListReply.h"

void MessagesRequests::fetchCollectedFeeds(RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::FetchCollectedFeeds);
    request.fetchCollectedFeedsUserId(user.userId, user.userKey);
    RequestSender::send(
        request,
        [](Package& reply, RequestResult& result) {
            const int stored = FeedListReply::handleCollectedFeeds(reply);
            // A negative count from the decoder means failure: a count of 3 gives `ok` with
            // `number` 3, while -1 gives not ok with `number` -1.
            result.ok = stored >= 0;
            result.number = stored;
        },
        std::move(done), owner);
}
