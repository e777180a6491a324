/*
 * Wraps one request at a time in a spinning overlay, a disabled button and a time-out on the
 * clock; a counter numbers the tries, so each reply handler acts only for the try that made it.
 */
#include "toolkit/overlays/ProgressAttempt.h"

#include <QAbstractButton>

#include "toolkit/overlays/ProgressHud.h"

ProgressAttempt::ProgressAttempt(QWidget* host, QAbstractButton* button)
    : QObject(host), host_(host), button_(button) {}

RequestDone ProgressAttempt::begin(const QString& text, double timeout, TimedOut timedOut,
                                   Answered answered) {
    endTry();
    // If try 2 begins before try 1's reply comes, that reply finds 2 ≠ 1 and is dropped.
    const quint64 current = ++try_;
    // A new overlay for every try: whatever the last one still had pending goes with it.
    if (hud_) hud_->deleteLater();
    hud_ = ProgressHud::showHUDAddedTo(host_, text);
    if (button_) button_->setEnabled(false);
    timeout_ = MainQueue::shared().after(
        timeout,
        [this, timedOut = std::move(timedOut)] {
            // Clearing the id makes isWaiting() false; the overlay stays up for timedOut to turn
            // into a failure.
            timeout_ = 0;
            if (button_) button_->setEnabled(true);
            if (hud_ && timedOut) timedOut(*hud_);
        },
        this);
    return [self = QPointer<ProgressAttempt>(this), current,
            answered = std::move(answered)](const RequestResult& result) {
        // A deleted attempt, a stale try or a request without a reply all return here untouched.
        if (!self || self->try_ != current || !result.arrived) return;
        self->endTry();
        if (self->button_) self->button_->setEnabled(true);
        if (self->hud_ && answered) answered(result, *self->hud_);
    };
}

void ProgressAttempt::endTry() {
    MainQueue::shared().cancel(timeout_);
    timeout_ = 0;
}
