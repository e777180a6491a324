// The detail screen's comment bar: the editing rules, sending a comment and what its reply
// (or its silence) does, and the bar following the keyboard.
#include <QPointer>
#include <QPropertyAnimation>
#include <QPushButton>

#include "api/DetailRequests.h"
#include "api/RequestResult.h"
#include "model/Feed.h"
#include "platform/Analytics.h"
#include "screens/feed/DetailInputView.h"
#include "screens/feed/DetailSecretViewController.h"
#include "services/LogicManager.h"
#include "toolkit/controls/DelegateTextField.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {
constexpr double kNotSentSeconds = 1.5;
}  // namespace

bool DetailSecretViewController::shouldChangeCharactersInRange(int location, int, const QString&) {
    // Typing stops once the text is 101 characters long; a change further in (a paste
    // included) is taken whatever its length.
    return canComment_ == 1 && location <= kLastEditablePosition;
}

bool DetailSecretViewController::textFieldShouldReturn() {
    if (canComment_ != 1) return false;
    sendBtnAction();
    return true;
}

void DetailSecretViewController::sendBtnAction() {
    if (canComment_ != 1) return;
    // One comment at a time: the button is out of reach until this one is answered.
    if (attempt_) return;
    if (sendComment()) inputView_->setSending(true);
    feedDetailDataFromNetWork();
}

bool DetailSecretViewController::sendComment() {
    const QString text = inputView_->commentTextField()->text();
    if (text.isEmpty()) {
        LogicManager::sharedInstance().showAlertWithMessage(QStringLiteral("评论内容不能为空"));
        return false;
    }
    if (!signalFeed_) return false;
    Analytics::shared().event(QStringLiteral("comment_send"));
    ++ownCommentNum_;
    const quint64 id = ++attempts_;
    // Without an answer (the request dropped while the connection was down, or the server
    // silent) the bar comes back after the time-out.
    const MainQueue::TimerId timeout = MainQueue::shared().after(
        kCommentTimeoutSeconds, [this, id] { commentNotSent(id); }, this);
    attempt_ = Attempt{id, text, timeout};
    DetailRequests::comment(
        signalFeed_->feedId, text,
        [this, id](const RequestResult& result) { commentReplied(id, result); }, this);
    return true;
}

void DetailSecretViewController::commentReplied(quint64 id, const RequestResult& result) {
    if (!result.arrived) {
        // The connection dropped under the request: nothing came back.
        commentNotSent(id);
        lateTexts_.remove(id);
        return;
    }
    DelegateTextField* field = inputView_->commentTextField();
    const bool current = attempt_ && attempt_->id == id;
    if (current) {
        MainQueue::shared().cancel(attempt_->timeout);
        attempt_.reset();
        field->clearFocus();
        field->clear();
        inputView_->setSending(false);
    } else {
        // The time-out spoke too soon. If the comment is there after all, its text goes, but
        // only when the user has not changed it since.
        const QString sent = lateTexts_.take(id);
        if (result.ok && field->text() == sent) field->clear();
    }
    if (!result.ok) return;
    fadeNoCommentLabel(0.0, 0);
    updateCollectionFeedWithFeedId(signalFeed_->feedId);
    // The detail asked for with a late comment was answered without it.
    if (!current) feedDetailDataFromNetWork();
}

void DetailSecretViewController::commentNotSent(quint64 id) {
    if (!attempt_ || attempt_->id != id) return;
    MainQueue::shared().cancel(attempt_->timeout);
    lateTexts_.insert(id, attempt_->text);
    attempt_.reset();
    inputView_->setSending(false);
    // The typed text stays, ready to be sent again.
    QPointer<ProgressHud> hud = new ProgressHud(this);
    hud->flash(ProgressHud::Mode::Text, QStringLiteral("评论没有发出去，请再试一次"),
               kNotSentSeconds, [hud] {
                   if (hud) hud->deleteLater();
               });
}

void DetailSecretViewController::updateCollectionFeedWithFeedId(uint64_t feedId) {
    DetailRequests::updateCollectionFeed(feedId);
}

void DetailSecretViewController::keyBoardShow(const QVariant& info) {
    const int keyboard = info.toMap().value(QStringLiteral("height")).toInt();
    // The newest comment stays in sight just above the lifted bar.
    detailTableView_->setContentInset(QMarginsF(0, 0, 0, kTableBottomInset + keyboard));
    if (!dataArray_.empty())
        detailTableView_->scrollToRowAtIndexPath({0, static_cast<int>(dataArray_.size()) - 1},
                                                 TableView::ScrollPosition::Bottom, true);
    moveInputView(keyboard, kKeyboardShowMillis);
}

void DetailSecretViewController::keyBOardHidden(const QVariant&) {
    detailTableView_->setContentInset(QMarginsF(0, 0, 0, kTableBottomInset));
    moveInputView(0, kKeyboardHideMillis);
}

void DetailSecretViewController::moveInputView(int keyboardHeight, int millis) {
    keyboardHeight_ = keyboardHeight;
    if (!inputMove_) inputMove_ = new QPropertyAnimation(inputView_, "pos", this);
    inputMove_->stop();
    inputMove_->setDuration(millis);
    inputMove_->setStartValue(inputView_->pos());
    inputMove_->setEndValue(QPoint(0, height() - keyboardHeight - DetailInputView::kHeight));
    inputMove_->start();
}
