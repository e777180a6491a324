/*
 * The constructor only names and sizes an empty 290×180 widget; logoutViewShow builds the labels
 * and buttons, and the header makes it Q_INVOKABLE so it can be called by name. It runs its body
 * once, guarded by titleLabel_, and sends the logout event at that point, so the event counts only
 * the first showing. Geometry is chained: each row sits 20 below the bottom of the one above, and
 * the yes button sits 11 to the right of no. No removes a ShareBlurView parent; yes logs and runs
 * handleLogoutYesBlock.
 */
#include "panels/LogoutView.h"

#include <QLabel>

#include "panels/ShareBlurView.h"
#include "platform/Analytics.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/controls/ImageButton.h"

LogoutView::LogoutView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("logout"));
    setAttribute(Qt::WA_StyledBackground);
    resize(290, 180);
}

void LogoutView::logoutViewShow() {
    // titleLabel_ is null only until the first call; without this check, a second call would add a
    // second set of children.
    if (titleLabel_) return;  // built once
    Analytics::shared().event(QStringLiteral("logout"));
    // White as the overlay asks, with the corners of the other dialogs; the labels stay clear.
    setStyleSheet(QStringLiteral("LogoutView { background: white; border-radius: 12px; }"));
    titleLabel_ = new QLabel(kTitle, this);
    titleLabel_->setObjectName(QStringLiteral("titleLabel"));
    titleLabel_->setGeometry(15, 25, 80, 25);
    titleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    titleLabel_->setFont(getFontWith(true, 17));
    titleLabel_->setStyleSheet(QStringLiteral("color: #D0246C;"));

    subTitleLabel_ = new QLabel(kSubtitle, this);
    subTitleLabel_->setObjectName(QStringLiteral("subTitleLabel"));
    // QRect::bottom() is y + height - 1, so the +1 reaches the first row under the title; with the
    // title at y 25 and height 25, the subtitle starts at 25+24+1+20 = 70.
    subTitleLabel_->setGeometry(titleLabel_->x(), titleLabel_->geometry().bottom() + 1 + 20, 140,
                                20);
    subTitleLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    subTitleLabel_->setFont(getFontWith(false, 12));
    subTitleLabel_->setStyleSheet(QStringLiteral("color: #F88BB5;"));

    noBtn_ =
        new ImageButton(QStringLiteral("btn_logoutNo_n"), QStringLiteral("btn_logoutNo_h"), this);
    noBtn_->setObjectName(QStringLiteral("noBtn"));
    noBtn_->setAccessibleName(QStringLiteral("不退出"));
    // The same rule applies: the subtitle at 70 with height 20 puts the buttons at 70+19+1+20 =
    // 110, ending at 150 inside the 180 height.
    noBtn_->setGeometry(subTitleLabel_->x(), subTitleLabel_->geometry().bottom() + 1 + 20, 124, 40);
    connect(noBtn_, &QPushButton::clicked, this, &LogoutView::noBtnAction);

    yesBtn_ =
        new ImageButton(QStringLiteral("btn_logoutYes_n"), QStringLiteral("btn_logoutYes_h"), this);
    yesBtn_->setObjectName(QStringLiteral("yesBtn"));
    yesBtn_->setAccessibleName(QStringLiteral("确定退出登录"));
    // right() is x + width - 1, so no at x 15 with width 124 has right 138; yes then starts at
    // 138+1+11 = 150 and ends at 274, within the 290 width.
    yesBtn_->setGeometry(noBtn_->geometry().right() + 1 + 11, noBtn_->y(), 124, 40);
    connect(yesBtn_, &QPushButton::clicked, this, &LogoutView::yesBtnAction);
    // Children created after their parent is already visible are not shown automatically, so each
    // direct child is shown here.
    for (QWidget* part : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        part->show();
}

void LogoutView::noBtnAction() {
    Analytics::shared().event(QStringLiteral("logout_dialog_cancel"));
    if (auto* overlay = qobject_cast<ShareBlurView*>(parentWidget()))
        overlay->removeFromSuperview();
}

void LogoutView::yesBtnAction() {
    Analytics::shared().event(QStringLiteral("logout_dialog_ok"));
    // The dialog is not removed here; what follows is left to the handler.
    if (handleLogoutYesBlock) handleLogoutYesBlock();
}
