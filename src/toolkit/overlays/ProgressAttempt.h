#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

#include "api/RequestResult.h"
#include "core/MainQueue.h"

class ProgressHud;
class QAbstractButton;
class QWidget;

// One try of an account screen at a time: the progress overlay with its text, the button held
// disabled, a one-shot time-out on the clock and the reply. The reply ends the try: its
// time-out then does nothing, so it can neither hide the completion the reply set up nor show
// a failure nor enable the button. A reply after the time-out is still heard; a new try drops
// the replies of the one before (what they carry is stored all the same).
class ProgressAttempt : public QObject {
    Q_OBJECT
  public:
    using TimedOut = std::function<void(ProgressHud& hud)>;
    using Answered = std::function<void(const RequestResult& result, ProgressHud& hud)>;

    // The overlays go on `host`; `button` (may be null) is held disabled while a try waits.
    ProgressAttempt(QWidget* host, QAbstractButton* button);

    // Starts a try: a new overlay spinning with the text, the button disabled, the time-out
    // armed. Returns the try's reply handler: send the request with it, this object its owner.
    // A request ending without a reply (connection lost) leaves the try to its time-out.
    RequestDone begin(const QString& text, double timeout, TimedOut timedOut, Answered answered);

    // A try is waiting for its reply or its time-out.
    bool isWaiting() const { return timeout_ != 0; }
    ProgressHud* hud() const { return hud_; }

  private:
    void endTry();

    QWidget* host_;
    QPointer<QAbstractButton> button_;
    QPointer<ProgressHud> hud_;
    MainQueue::TimerId timeout_ = 0;
    quint64 try_ = 0;
};
