/*
 * Sends the detail screen's requests for one secret: its detail, a comment, a like or un-like of a
 * comment, and a collect. Each function reads the signed-in user's id and key at the moment it
 * builds the request, fills a Package for its Operation and hands it to RequestSender::send with a
 * decoder that decides `ok`. Comments and comment likes share one helper and differ only in the
 * comment id and text they pass. Nothing here runs a handler or decoder itself; the sender calls
 * them once an answered reply comes.
 */
#include "api/DetailRequests.h"

#include "api/RequestSender.h"
#include "api/SignedInUser.h"
#include "model/Feed.h"
#include "wire/FeedListReply.h"

namespace {
// The reply-code context of comments and comment likes: the general messages.
constexpr int32_t kGeneralContext = 0;

// A comment passes comment id 0 and the typed text, a like passes the comment's id and an empty
// text; the operation goes on the wire as its int32 value, and `ok` is whatever the handler
// returns for context 0.
void sendSupportOrComment(uint64_t feedId, uint64_t commentId, SupportOperation operation,
                          const QString& text, RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::SupportOrComment);
    request.supportOrCommentWithUserId(user.userId, user.userKey, feedId, commentId,
                                       static_cast<int32_t>(operation), text.toStdString());
    RequestSender::send(request,
                        RequestSender::handledBy(&Package::handleSupportOrComment, kGeneralContext),
                        std::move(done), owner);
}
}  // namespace

void DetailRequests::feedDetailInfo(std::shared_ptr<Feed> shown, RequestDone done,
                                    const QObject* owner) {
    // A null secret sends nothing, so `done` never runs for that call.
    if (!shown) return;
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::FeedDetailInfo);
    request.feedDetailInfoWithUserId(user.userId, user.userKey, shown->feedId);
    // The decoder holds its own shared pointer, so the Feed it fills stays alive until the reply
    // is decoded even after the caller lets go of it.
    RequestSender::send(
        request,
        [shown](Package& reply, RequestResult& result) {
            // `ok` is whether the decoder returned a header; only then is `number` set, to
            // `canComment` cast to int32.
            const std::optional<Feed> header = FeedListReply::handleFeedDetail(reply, *shown);
            result.ok = header.has_value();
            if (header) result.number = static_cast<int32_t>(header->canComment);
        },
        std::move(done), owner);
}

void DetailRequests::comment(uint64_t feedId, const QString& text, RequestDone done,
                             const QObject* owner) {
    sendSupportOrComment(feedId, 0, SupportOperation::Comment, text, std::move(done), owner);
}

void DetailRequests::supportComment(uint64_t feedId, uint64_t commentId, SupportOperation operation,
                                    RequestDone done, const QObject* owner) {
    sendSupportOrComment(feedId, commentId, operation, QString(), std::move(done), owner);
}

void DetailRequests::updateCollectionFeed(uint64_t feedId, RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::CollectFeed);
    request.collectFeedWithUserId(user.userId, user.userKey, feedId);
    // `ok` only on result code 0; no handler reads the reply.
    RequestSender::send(request, RequestSender::codeIsZero(), std::move(done), owner);
}
