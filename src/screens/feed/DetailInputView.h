#pragma once

#include <QWidget>
#include <cstdint>

class ActivityIndicator;
class DelegateTextField;
class QGraphicsOpacityEffect;
class QPushButton;

// The comment bar of a secret's detail: the input, and the send button or the lock as the
// comment permission says, with a spinner in the button's place while a comment is on its way.
class DetailInputView : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 49;

    explicit DetailInputView(QWidget* parent = nullptr);

    DelegateTextField* commentTextField() const { return commentTextField_; }
    QPushButton* sendBtn() const { return sendBtn_; }
    ActivityIndicator* indicator() const { return indicator_; }

    // 1: "发送" beside "匿名发表评论"; any other answer: the lock beside "仅朋友才能评论";
    // before the first answer the same text with nothing beside it.
    void applyCommentPermission(uint32_t canComment, bool answered);
    // While sending, the button is invisible (and untouchable) and the spinner turns.
    void setSending(bool sending);
    bool isSending() const { return sending_; }
    double sendButtonOpacity() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    DelegateTextField* commentTextField_;
    QPushButton* sendBtn_;
    QGraphicsOpacityEffect* sendOpacity_;
    ActivityIndicator* indicator_;
    bool sending_ = false;
};
