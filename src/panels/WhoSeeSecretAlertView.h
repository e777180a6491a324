#pragma once

#include <QWidget>

class CustomButton;
class QLabel;

// Who will see a secret: the compose screen's explanation on the blurred overlay (blur type 3).
class WhoSeeSecretAlertView : public QWidget {
    Q_OBJECT
  public:
    static inline const QString kTitle = QStringLiteral("谁会看到这个秘密?");
    static inline const QString kBody =
        QStringLiteral("您的秘密会匿名分享给朋友们。被[赞]了的秘密会传播给朋友的朋友");

    explicit WhoSeeSecretAlertView(QWidget* parent = nullptr);
    // Lays out the title, the body and the OK button.
    Q_INVOKABLE void whoSeeSecretViewShow();

  private:
    QLabel* titleLabel_ = nullptr;
    QLabel* bodyLabel_ = nullptr;
    CustomButton* okBtn_ = nullptr;
};
