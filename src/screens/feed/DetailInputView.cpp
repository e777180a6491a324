/*
 * Builds the comment bar: a borderless text field on the left, a send button to its right, and a
 * spinner placed over the button's area. The button has no size until applyCommentPermission gets
 * an answer; permission 1 makes it a text button, and any other answered value makes it a small
 * lock icon. Both branches end by letting the field recheck its editability. setSending hides the
 * button through an opacity effect instead of hiding the widget, blocks its mouse events and runs
 * the spinner, while paintEvent draws a white bar with a one-pixel line on top.
 */
#include "screens/feed/DetailInputView.h"

#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPushButton>

#include "toolkit/art/ColorWithHex.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/DelegateTextField.h"
#include "toolkit/overlays/ActivityIndicator.h"

namespace {
constexpr uint32_t kPink = 0xD0246C;
constexpr uint32_t kLine = 0xCCCCCC;
// The field's rectangle runs from x 10 to 249 (QRect::right() is 249) over the full bar height;
// the button, lock and spinner positions are all derived from it.
const QRect kInputFrame(10, 0, 240, DetailInputView::kHeight);
}  // namespace

DetailInputView::DetailInputView(QWidget* parent)
    : QWidget(parent),
      commentTextField_(new DelegateTextField(this)),
      sendBtn_(new QPushButton(this)),
      sendOpacity_(new QGraphicsOpacityEffect(sendBtn_)),
      indicator_(new ActivityIndicator(this, colorWithHex(kPink))) {
    setObjectName(QStringLiteral("inputView"));
    resize(320, kHeight);

    commentTextField_->setObjectName(QStringLiteral("commentTextField"));
    commentTextField_->setAccessibleName(QStringLiteral("评论内容"));
    commentTextField_->setGeometry(kInputFrame);
    commentTextField_->setFont(getFontWith(false, 17));
    commentTextField_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    commentTextField_->setFrame(false);
    commentTextField_->setStyleSheet(
        QStringLiteral("QLineEdit { border: none; background: transparent; color: #333333; }"));

    sendBtn_->setObjectName(QStringLiteral("sendBtn"));
    sendBtn_->setAccessibleName(QStringLiteral("发送评论"));
    sendBtn_->setFont(getFontWith(false, 16));
    sendBtn_->setCursor(Qt::PointingHandCursor);
    sendBtn_->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent;"
                                           " color: %1; }")
                                .arg(colorWithHex(kPink).name()));
    sendOpacity_->setOpacity(1.0);
    sendBtn_->setGraphicsEffect(sendOpacity_);
    sendBtn_->setGeometry(0, 0, 0, 0);  // no size until the server answers

    indicator_->setObjectName(QStringLiteral("indicator"));
    // The spinner's centre x is (10 + 249) / 2 = 129, plus 150 gives a left edge of 279, and its
    // top is (49 - 20) / 2 = 14. That puts the 20x20 square inside the send button's 270..318
    // span.
    indicator_->setGeometry(kInputFrame.center().x() + 150,
                            kInputFrame.y() + (kInputFrame.height() - 20) / 2, 20, 20);
    // Unanswered permission 0: the field gets the not-allowed placeholder, and the button stays
    // zero-sized because no lock geometry is set.
    applyCommentPermission(0, false);
}

void DetailInputView::applyCommentPermission(uint32_t canComment, bool answered) {
    if (canComment == 1) {
        // Clears a lock icon left over from an earlier answer other than 1.
        sendBtn_->setIcon(QIcon());
        sendBtn_->setText(QStringLiteral("发送"));
        sendBtn_->setEnabled(true);
        // A square as tall as the bar, starting at x 249 + 1 + 20 = 270.
        sendBtn_->setGeometry(kInputFrame.right() + 1 + 20, 0, kHeight, kHeight);
        commentTextField_->setPlaceholderText(QStringLiteral("匿名发表评论"));
    } else {
        sendBtn_->setText(QString());
        sendBtn_->setEnabled(false);
        // Until an answer arrives, the button keeps its earlier geometry and gets no icon.
        if (answered) {
            const QPixmap lock = imageNamed(QStringLiteral("btn_comment_lock"));
            sendBtn_->setIcon(QIcon(lock));
            sendBtn_->setIconSize(QSize(16, 18));
            // The 16x18 lock starts at x 249 + 1 + 35 = 285, and y 15 centres it as (49 - 18) / 2
            // rounded down.
            sendBtn_->setGeometry(kInputFrame.right() + 1 + 35, 15, 16, 18);
        }
        commentTextField_->setPlaceholderText(QStringLiteral("仅朋友才能评论"));
    }
    // The property names the lock image exactly when the lock branch set it, and is empty
    // otherwise.
    sendBtn_->setProperty(
        "imageName", canComment != 1 && answered ? QStringLiteral("btn_comment_lock") : QString());
    commentTextField_->updateEditability();
}

void DetailInputView::setSending(bool sending) {
    sending_ = sending;
    // Only the opacity changes, so the button keeps its geometry and sendButtonOpacity reports
    // this value.
    sendOpacity_->setOpacity(sending ? 0.0 : 1.0);
    // A clear view takes no touches on the phone.
    sendBtn_->setAttribute(Qt::WA_TransparentForMouseEvents, sending);
    if (sending)
        indicator_->startAnimating();
    else
        indicator_->stopAnimating();
    // The spinner shares the button's area, so it is raised to be drawn above it.
    indicator_->raise();
}

double DetailInputView::sendButtonOpacity() const {
    return sendOpacity_->opacity();
}

void DetailInputView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, width(), 1), colorWithHex(kLine));
}
