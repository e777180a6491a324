/*
 * Fills a three-button MenuPanel with collect, report and remove actions for the secret whose id
 * setFeedId stored. Collect and remove send their requests at once. Report records this panel in
 * the shared asking_ pointer and asks the opener to show the reasons; the chosen reason later
 * arrives through NotificationCenter under kReportReason. Every panel subscribes in its
 * constructor, and only the panel that asking_ points to sends the report. Each request ends with
 * a success alert built by alertOnSuccess.
 */
#include "panels/MainAgainstView.h"

#include <QPushButton>

#include "api/FeedRequests.h"
#include "core/NotificationCenter.h"
#include "platform/Analytics.h"
#include "services/LogicManager.h"
#include "toolkit/overlays/NetworkNotice.h"

namespace {

// The success alert once the reply's handler reported success; the notice when the request
// could not reach the server.
RequestDone alertOnSuccess(QWidget* panel, QString success) {
    // The notice helper covers the unreachable case with kActionFailed; the inner lambda only adds
    // the success alert, shown only when result.ok is true.
    return NetworkNotice::whenUnreachable(
        panel, NetworkNotice::kActionFailed,
        [success = std::move(success)](const RequestResult& result) {
            if (result.ok) LogicManager::sharedInstance().showAlertWithMessage(success);
        });
}

}  // namespace

MainAgainstView::MainAgainstView(QWidget* parent) : MenuPanel(240, 3, 12, parent) {
    setObjectName(QStringLiteral("mainAgainst"));
    connect(addButton(QStringLiteral("collectionBtn"), QStringLiteral("收藏"), 14),
            &QPushButton::clicked, this, &MainAgainstView::collectionBtnAction);
    connect(addButton(QStringLiteral("againstBtn"), QStringLiteral("举报"), 14),
            &QPushButton::clicked, this, &MainAgainstView::againstBtnAction);
    connect(addButton(QStringLiteral("removeBtn"), QStringLiteral("不想看到这条"), 14),
            &QPushButton::clicked, this, &MainAgainstView::removeBtnAction);
    // The observer is registered under this, the same key the destructor removes; the reason
    // arrives as a QVariant and is converted to text.
    NotificationCenter::defaultCenter().addObserver(
        this, kReportReason,
        [this](const QVariant& reason) { handleReasonReturnValue(reason.toString()); });
}

MainAgainstView::~MainAgainstView() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MainAgainstView::collectionBtnAction() {
    Analytics::shared().event(QStringLiteral("collect"));
    FeedRequests::collectFeed(feedId_, alertOnSuccess(this, QStringLiteral("收藏成功")));
}

void MainAgainstView::againstBtnAction() {
    Analytics::shared().event(QStringLiteral("report"));
    // asking_ is a QPointer, so it becomes null if this panel is destroyed before a reason
    // arrives.
    asking_ = this;
    if (makeReportReasonViewShowBlock) makeReportReasonViewShowBlock();
}

void MainAgainstView::handleReasonReturnValue(const QString& reason) {
    // Every panel hears the reason; only the one the reasons were opened from reports.
    if (asking_ != this) return;
    // Cleared before sending, so a second reason notice does not send a second report.
    asking_ = nullptr;
    FeedRequests::reportFeed(feedId_, reason, alertOnSuccess(this, QStringLiteral("举报成功")));
}

void MainAgainstView::removeBtnAction() {
    Analytics::shared().event(QStringLiteral("remove"));
    FeedRequests::deleteFeedInMainView(feedId_, alertOnSuccess(this, QStringLiteral("删除成功")));
    // The removal handler runs right after the request is sent, without waiting for its result.
    if (handleMainCellOtherRemoveBlock) handleMainCellOtherRemoveBlock();
}
