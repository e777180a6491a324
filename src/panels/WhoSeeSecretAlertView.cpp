/*
 * Builds an alert with a bold title, a wrapped body and an OK image button stacked 10 points apart
 * in a 290 x 195 frame. OK removes the whole overlay at once.
 */
#include "panels/WhoSeeSecretAlertView.h"

#include <QLabel>

#include "panels/ShareBlurView.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/controls/CustomButton.h"

WhoSeeSecretAlertView::WhoSeeSecretAlertView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("whoSeeSecretView"));
    setAttribute(Qt::WA_StyledBackground);
    resize(290, 195);
    whoSeeSecretViewShow();
}

void WhoSeeSecretAlertView::whoSeeSecretViewShow() {
    // Builds only once; a second call finds the title and returns.
    if (titleLabel_) return;
    titleLabel_ = new QLabel(kTitle, this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setGeometry(20, 20, 200, 30);
    titleLabel_->setFont(getFontWith(true, 19));
    titleLabel_->setStyleSheet(QStringLiteral("color: #D0246C; background: transparent;"));

    bodyLabel_ = new QLabel(kBody, this);
    bodyLabel_->setObjectName(QStringLiteral("bodyLabel"));
    // Stacked under the title: its bottom at 49, plus 1 plus 10, puts the body at y 60.
    bodyLabel_->setGeometry(20, titleLabel_->geometry().bottom() + 1 + 10, 255, 60);
    bodyLabel_->setWordWrap(true);
    bodyLabel_->setFont(getFontWith(false, 14));
    bodyLabel_->setStyleSheet(QStringLiteral("color: #F88BB5; background: transparent;"));

    // The body ends at 119, so the button starts at 119 + 1 + 10 = 130.
    okBtn_ = CustomButton::buttonWithRect(
        QRect(20, bodyLabel_->geometry().bottom() + 1 + 10, 250, 48), QString(),
        QStringLiteral("btn_ok_n"), QStringLiteral("btn_ok_h"), this);
    okBtn_->setObjectName(QStringLiteral("okBtn"));
    okBtn_->setAccessibleName(QStringLiteral("我知道了"));
    // The whole overlay goes at once.
    okBtn_->addButtionAction([this] {
        // Acts only when the parent is a ShareBlurView. removeFromSuperview skips the fade and the
        // panel's own dismissal.
        if (auto* overlay = qobject_cast<ShareBlurView*>(parentWidget()))
            overlay->removeFromSuperview();
    });
}
