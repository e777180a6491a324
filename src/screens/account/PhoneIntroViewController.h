/*
 * Declares the friends-linking screen shown after sign-up and how long it waits for the upload
 * before moving on.
 */
#pragma once

#include "core/MainQueue.h"
#include "toolkit/navigation/ViewController.h"

class ActivityIndicator;
class PillButton;
class QLabel;

// After sign-up: links the user's friends by uploading the address book, then opens the
// timeline.
class PhoneIntroViewController : public ViewController {
    Q_OBJECT
  public:
    // Seconds after the upload starts at which the timeline opens, whatever the answer.
    static constexpr double kUploadTimeout = 15;
    static inline const QString kLoadingText = QStringLiteral("加载「星笺」中...");

    PhoneIntroViewController();

    void viewDidLoad() override;
    void linkFriendsBtnAcion();

    ActivityIndicator* indicator() const { return indicator_; }
    QLabel* indicatorLabel() const { return indicatorLabel_; }

  private:
    void uploadContacts(const QString& phoneBookJson);

    QLabel* phoneBGImagView_ = nullptr;
    PillButton* phoneFriendsBtn_ = nullptr;
    ActivityIndicator* indicator_ = nullptr;
    QLabel* indicatorLabel_ = nullptr;
    // Id of the pending fallback timer, or 0 when none is armed.
    MainQueue::TimerId uploadTimeout_ = 0;
};
