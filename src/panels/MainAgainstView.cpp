#include "panels/MainAgainstView.h"

#include <QPushButton>

#include "api/FeedRequests.h"
#include "core/NotificationCenter.h"
#include "platform/Analytics.h"
#include "services/LogicManager.h"

namespace {

// The success alert once the reply's handler reported success.
RequestDone alertOnSuccess(QString success) {
    return [success = std::move(success)](const RequestResult& result) {
        if (result.ok) LogicManager::sharedInstance().showAlertWithMessage(success);
    };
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
    NotificationCenter::defaultCenter().addObserver(
        this, kReportReason,
        [this](const QVariant& reason) { handleReasonReturnValue(reason.toString()); });
}

MainAgainstView::~MainAgainstView() {
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MainAgainstView::collectionBtnAction() {
    Analytics::shared().event(QStringLiteral("collect"));
    FeedRequests::collectFeed(feedId_, alertOnSuccess(QStringLiteral("收藏成功")));
}

void MainAgainstView::againstBtnAction() {
    Analytics::shared().event(QStringLiteral("report"));
    if (makeReportReasonViewShowBlock) makeReportReasonViewShowBlock();
}

void MainAgainstView::handleReasonReturnValue(const QString& reason) {
    FeedRequests::reportFeed(feedId_, reason, alertOnSuccess(QStringLiteral("举报成功")));
}

void MainAgainstView::removeBtnAction() {
    Analytics::shared().event(QStringLiteral("remove"));
    FeedRequests::deleteFeedInMainView(feedId_, alertOnSuccess(QStringLiteral("删除成功")));
    if (handleMainCellOtherRemoveBlock) handleMainCellOtherRemoveBlock();
}
