/*
 * Sends the timeline's requests: the next page of secrets, the next guide questions, likes,
 * collect, report and remove. Each reads the signed-in user when it builds the request, and the
 * paging requests also read their cursor from LogicManager at that moment. The reply goes through
 * RequestSender with a decoder: the paging ones call the matching FeedListReply decoder and report
 * whether it stored the page; support judges by the result code alone; the rest run a Package
 * handler with error code 0.
 */
#include "api/FeedRequests.h"

#include "api/RequestSender.h"
#include "api/SignedInUser.h"
#include "services/LogicManager.h"
#include "wire/FeedListReply.h"

void FeedRequests::lastedFeeds(RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    // The cursor is read while the request is built, so a second call sent before the first reply
    // is decoded carries the same fetch time and message id.
    const PageCursor cursor = LogicManager::sharedInstance().timelinePageCursor();
    Package request(Operation::LastedFeeds);
    request.lastedFeedsWithUserId(user.userId, user.userKey, cursor.fetchTime, cursor.messageId,
                                  kFeedPageSize);
    RequestSender::send(
        request,
        [](Package& reply, RequestResult& result) {
            // The decoder shows the alert of an expired key itself.
            result.ok = FeedListReply::handleTimelinePage(reply);
        },
        std::move(done), owner);
}

void FeedRequests::fetchGuideQuestion(RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    const PageCursor cursor = LogicManager::sharedInstance().guideQuestionPageCursor();
    Package request(Operation::FetchGuideQuestion);
    // Pages of kQuestionPageSize (5) questions, against kFeedPageSize (10) for the timeline.
    request.fetchGuideQuestionWithWithUserId(user.userId, user.userKey, cursor.fetchTime,
                                             cursor.messageId, kQuestionPageSize);
    RequestSender::send(
        request,
        [](Package& reply, RequestResult& result) {
            result.ok = FeedListReply::handleGuideQuestions(reply);
        },
        std::move(done), owner);
}

void FeedRequests::support(uint64_t feedId, uint64_t commentId, SupportOperation operation,
                           RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::SupportOrComment);
    // No text for a like; the operation goes as its int32 value.
    request.supportOrCommentWithUserId(user.userId, user.userKey, feedId, commentId,
                                       static_cast<int32_t>(operation), "");
    // `ok` only on result code 0, and nothing of the reply is decoded.
    RequestSender::send(request, RequestSender::codeIsZero(), std::move(done), owner);
}

void FeedRequests::collectFeed(uint64_t feedId, RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::CollectFeed);
    request.collectFeedWithUserId(user.userId, user.userKey, feedId);
    RequestSender::send(request, RequestSender::handledBy(&Package::handleCollectFeed, 0),
                        std::move(done), owner);
}

void FeedRequests::reportFeed(uint64_t feedId, const QString& reason, RequestDone done,
                              const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::ReportFeed);
    // The 0 before the reason is the unique code; the reason is sent as a std::string.
    request.reportFeedWithUserId(user.userId, user.userKey, feedId, 0, reason.toStdString());
    RequestSender::send(request, RequestSender::handledBy(&Package::handleReportFeed, 0),
                        std::move(done), owner);
}

void FeedRequests::deleteFeedInMainView(uint64_t feedId, RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::DeleteFeedInMainView);
    request.deleteFeedInMainViewWithUserId(user.userId, user.userKey, feedId);
    RequestSender::send(request, RequestSender::handledBy(&Package::handleDeleteFeedInMainView, 0),
                        std::move(done), owner);
}
