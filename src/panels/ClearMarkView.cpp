/*
 * Builds the clear-traces dialog: three styled labels, a cancel and a clear pill button, and a
 * 64×64 mark image whose opacity effect starts at 0. Cancel logs and removes a ShareBlurView
 * parent at once. Clear logs and then calls handleClearTracesBlock. If that handler is unset or
 * returns false, the subtitle shows kFailed and the dialog stays open. On success,
 * showMarkAndClose disables both buttons, fades the mark in at the overlay's centre, then hands
 * the mark to the overlay, deletes the dialog and asks for the overlay's removal kMarkSeconds
 * later.
 */
#include "panels/ClearMarkView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPointer>
#include <QPropertyAnimation>

#include "core/MainQueue.h"
#include "panels/ShareBlurView.h"
#include "platform/Analytics.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/PillButton.h"

namespace {

// title selects size 20 and the darker colour, otherwise size 14 and the lighter one; the same
// flag is passed as getFontWith's first argument.
QLabel* addLabel(QWidget* parent, const char* name, const QString& text, const QRect& frame,
                 bool title) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(frame);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    label->setFont(getFontWith(title, title ? 20 : 14));
    label->setStyleSheet(title ? QStringLiteral("color: #D0246C;")
                               : QStringLiteral("color: #F88BB5;"));
    return label;
}

}  // namespace

ClearMarkView::ClearMarkView(QWidget* parent)
    : QWidget(parent),
      titleLabel_(addLabel(this, "titleLabel", kTitle, QRect(20, 20, 240, 30), true)),
      subTitleLabel_(addLabel(this, "subTitleLabel", kWhatGoes, QRect(20, 58, 240, 42), false)),
      clearLabel_(addLabel(this, "clearLabel", kWhatStays, QRect(20, 104, 240, 42), false)),
      littleMarkView_(new QLabel(this)),
      cancleBtn_(new PillButton(QStringLiteral("取消"), PillButton::Style::Outlined, this)),
      okBtn_(new PillButton(QStringLiteral("清除"), PillButton::Style::Filled, this)) {
    setObjectName(QStringLiteral("clearMark"));
    resize(280, 224);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("ClearMarkView { background: white; border-radius: 12px; }"));

    cancleBtn_->setObjectName(QStringLiteral("cancleBtn"));
    cancleBtn_->setAccessibleName(QStringLiteral("取消清除"));
    cancleBtn_->setGeometry(20, 164, 110, 40);
    connect(cancleBtn_, &QPushButton::clicked, this, &ClearMarkView::cancleBtnAction);
    okBtn_->setObjectName(QStringLiteral("okBtn"));
    okBtn_->setAccessibleName(QStringLiteral("清除这台手机上的痕迹"));
    okBtn_->setGeometry(150, 164, 110, 40);
    connect(okBtn_, &QPushButton::clicked, this, &ClearMarkView::okBtnAction);

    littleMarkView_->setObjectName(QStringLiteral("littleMarkView"));
    littleMarkView_->setPixmap(imageNamed(QStringLiteral("img_littleMark")));
    littleMarkView_->setScaledContents(true);
    littleMarkView_->resize(64, 64);
    // Clicks pass through the mark to whatever lies under it.
    littleMarkView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Opacity starts at 0, so the label is laid out but invisible; showMarkAndClose later fetches
    // this same effect through graphicsEffect() and animates it.
    auto* invisible = new QGraphicsOpacityEffect(littleMarkView_);
    invisible->setOpacity(0);
    littleMarkView_->setGraphicsEffect(invisible);
}

void ClearMarkView::cancleBtnAction() {
    Analytics::shared().event(QStringLiteral("clear_traces_dialog_cancel"));
    if (auto* overlay = qobject_cast<ShareBlurView*>(parentWidget()))
        overlay->removeFromSuperview();
}

void ClearMarkView::okBtnAction() {
    Analytics::shared().event(QStringLiteral("clear_traces_dialog_ok"));
    // A mark says the work was done: it shows only when it was.
    if (!handleClearTracesBlock || !handleClearTracesBlock()) {
        // The buttons stay enabled, so the user can press clear again or cancel.
        subTitleLabel_->setText(kFailed);
        return;
    }
    showMarkAndClose();
}

void ClearMarkView::showMarkAndClose() {
    auto* overlay = qobject_cast<ShareBlurView*>(parentWidget());
    // Both buttons are disabled first, so a second press cannot start another fade while this one
    // runs.
    cancleBtn_->setEnabled(false);
    okBtn_->setEnabled(false);
    // With an overlay, its centre is mapped into the dialog's coordinates. For example, a 320×480
    // overlay has centre (159,239); with the dialog at (20,128), that becomes (139,111). Without
    // an overlay, the dialog's own centre is used.
    const QPoint centre = overlay ? mapFrom(overlay, overlay->rect().center()) : rect().center();
    // Subtracting the mark's own centre, (31,31) for 64×64, makes the point its middle rather than
    // its top-left corner; in the example above the mark goes to (108,80).
    littleMarkView_->move(centre - littleMarkView_->rect().center());
    littleMarkView_->raise();
    // The static_cast relies on the QGraphicsOpacityEffect installed on this label in the
    // constructor.
    auto* effect = static_cast<QGraphicsOpacityEffect*>(littleMarkView_->graphicsEffect());
    // The animation is parented to the mark rather than the dialog, so it lives as long as the
    // mark does.
    auto* fade = new QPropertyAnimation(effect, "opacity", littleMarkView_);
    fade->setDuration(kMarkFadeMillis);
    fade->setEndValue(1.0);
    // The QPointer becomes null if the overlay is destroyed during the fade, and the finished
    // handler checks it before touching the overlay.
    QPointer<ShareBlurView> host = overlay;
    connect(fade, &QAbstractAnimation::finished, this, [this, host] {
        if (!host) return;
        // The mark stays on the overlay by itself while the dialog goes.
        const QPoint at = littleMarkView_->mapTo(host, QPoint(0, 0));
        // Qt deletes children with their parent, so the mark is moved onto the overlay before the
        // dialog is deleted; the position taken just before keeps it at the same place on screen.
        littleMarkView_->setParent(host);
        littleMarkView_->move(at);
        // setParent hides a widget, so the mark must be shown again.
        littleMarkView_->show();
        hide();
        deleteLater();
        MainQueue::shared().after(
            kMarkSeconds, [host] { host->removeFromSuperview(); }, host);
    });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
