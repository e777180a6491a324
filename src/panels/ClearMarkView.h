#pragma once

#include <QWidget>
#include <functional>

class PillButton;
class QLabel;

// The clear-traces dialog: says what clearing removes and what it keeps; "清除" runs the
// opener's clearing and, only when it worked, shows a mark for a moment before the dialog's
// overlay goes.
class ClearMarkView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kMarkFadeMillis = 1500;
    static constexpr double kMarkSeconds = 2.0;
    static inline const QString kTitle = QStringLiteral("清除痕迹");
    static inline const QString kWhatGoes =
        QStringLiteral("删除这台手机上为你缓存的\n秘密、评论、收藏和图片。");
    static inline const QString kWhatStays =
        QStringLiteral("你的账号仍保持登录，\n服务器上的内容不会改变。");
    static inline const QString kFailed = QStringLiteral("没能清除，请稍后再试。");

    explicit ClearMarkView(QWidget* parent = nullptr);

    void cancleBtnAction();
    void okBtnAction();

    // The clearing itself; true when it was done. Without it nothing is cleared and no mark
    // is shown.
    std::function<bool()> handleClearTracesBlock;

    QLabel* littleMarkView() const { return littleMarkView_; }

  private:
    void showMarkAndClose();

    QLabel* titleLabel_;
    QLabel* subTitleLabel_;
    QLabel* clearLabel_;
    QLabel* littleMarkView_;
    PillButton* cancleBtn_;
    PillButton* okBtn_;
};
