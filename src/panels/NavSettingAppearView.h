#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The settings menu: invite friends, frequent questions, feedback, change password, rate the
// app, sign out and clear traces. The opener sets what each entry does; the entries that lead
// to a screen of their own slide the menu out of the way first.
class NavSettingAppearView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kSlideMillis = 500;
    static constexpr int kSlideToY = 568;  // below the screen

    explicit NavSettingAppearView(QWidget* parent = nullptr);

    void inviteFriendBtnAction();
    void frequentQuestionBtnAction();
    void suggestFeedbackBtnAction();
    void changPWBtnAction();
    void markForMeBtnAction();
    void logOutBtnAction();
    void clearSpoorBtnAction();

    std::function<void()> handleInviteBtnBlock;
    std::function<void()> handleFrequentQuestionsBlock;
    std::function<void()> handleSuggestForUsBlock;
    std::function<void()> handleChangePWBlock;
    std::function<void()> handleRateMeBlock;
    std::function<void()> handleLogoutBlcok;
    std::function<void()> handleClearMarkBlock;

  private:
    QPushButton* addEntry(const QString& name, const QString& title, const QRect& frame,
                          void (NavSettingAppearView::*action)());
    // Slides the menu down in 0.5 s and removes its overlay when it is there; the handler runs
    // at once.
    void slideOutAndRun(const std::function<void()>& handler);

    QLabel* commitLabel_;
};
