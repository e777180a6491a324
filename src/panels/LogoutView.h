#pragma once

#include <QWidget>
#include <functional>

class ImageButton;
class QLabel;

// The sign-out dialog: a title, the question, and "no" and "yes" picture buttons. Built when
// its overlay places it; "no" closes the dialog (the menu under it stays), "yes" signs out
// through the opener's handler.
class LogoutView : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kTitle = QStringLiteral("退出登录");
    static inline const QString kSubtitle = QStringLiteral("你确定要退出登录吗？");

    explicit LogoutView(QWidget* parent = nullptr);

    Q_INVOKABLE void logoutViewShow();
    void noBtnAction();
    void yesBtnAction();

    // Signing out itself: the steps after the event.
    std::function<void()> handleLogoutYesBlock;

  private:
    QLabel* titleLabel_ = nullptr;
    QLabel* subTitleLabel_ = nullptr;
    ImageButton* noBtn_ = nullptr;
    ImageButton* yesBtn_ = nullptr;
};
