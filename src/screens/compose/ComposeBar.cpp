/*
 * Builds the compose screen's bottom bar: two tinted image buttons that call the actions given to
 * the constructor, with a centred label between them. setUsed rewrites that label with the used
 * count over the limit. The layout assumes a 320-wide bar, and the label's geometry is worked out
 * from the two buttons' positions.
 */
#include "screens/compose/ComposeBar.h"

#include <QLabel>

#include "toolkit/art/Fonts.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/ImageButton.h"

namespace {

const QColor kAccent(0xD0, 0x24, 0x6C);
const QColor kAccentPressed(0xD0, 0x24, 0x6C, 120);
const QColor kHairline(0xE6, 0xDA, 0xDF);
const QColor kCountColour(0x9A, 0x8E, 0x94);
constexpr int kButtonSide = 44;

// The bar is white: its white glyphs are drawn in the accent colour.
QPushButton* barButton(QWidget* bar, const QString& image, const QString& highlighted, int x,
                       const QString& name, const QString& accessibleName, int tag) {
    // Both images are tinted, the pressed one with a half-transparent accent; each button is 44
    // square and sits 2 below the bar's top edge.
    auto* button = new ImageButton(tintedImage(imageNamed(image), kAccent),
                                   tintedImage(imageNamed(highlighted), kAccentPressed), bar);
    button->setGeometry(x, 2, kButtonSide, kButtonSide);
    button->setObjectName(name);
    button->setAccessibleName(accessibleName);
    button->setProperty("tag", tag);
    return button;
}

}  // namespace

ComposeBar::ComposeBar(QWidget* parent, int limit, std::function<void()> photoAction,
                       std::function<void()> changeAction)
    : QWidget(parent), limit_(limit) {
    setObjectName(QStringLiteral("bottonView"));
    setProperty("tag", 100);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#bottonView { background: white; border-top: 1px solid %1; }")
                      .arg(kHairline.name()));
    resize(320, kHeight);
    QPushButton* photo =
        barButton(this, QStringLiteral("btn_photo_n"), QStringLiteral("btn_photo_h"), 10,
                  QStringLiteral("photoBtn"), QStringLiteral("照片"), 30);
    // A null action is allowed: the click then does nothing.
    connect(photo, &QPushButton::clicked, this, [photoAction = std::move(photoAction)] {
        if (photoAction) photoAction();
    });
    // Both states use the same image, so this button looks the same when pressed. At x 320 − 54 =
    // 266 it ends 10 from the right edge, matching the photo button's 10 from the left.
    QPushButton* change =
        barButton(this, QStringLiteral("btn_change_n"), QStringLiteral("btn_change_n"),
                  width() - 54, QStringLiteral("changeBtn"), QStringLiteral("换背景"), 40);
    connect(change, &QPushButton::clicked, this, [changeAction = std::move(changeAction)] {
        if (changeAction) changeAction();
    });
    countLabel_ = new QLabel(this);
    countLabel_->setObjectName(QStringLiteral("countLabel"));
    // QRect::right() is left + width − 1, so the photo button's right is 53. The label therefore
    // starts at 64 and is 266 − 53 − 22 = 191 wide, leaving an 11 gap on each side.
    countLabel_->setGeometry(photo->geometry().right() + 11, 2,
                             change->x() - photo->geometry().right() - 22, kButtonSide);
    countLabel_->setAlignment(Qt::AlignCenter);
    countLabel_->setFont(getFontWith(false, 12));
    countLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    setUsed(0);
}

void ComposeBar::setUsed(qsizetype used) {
    // The count is not clamped: with a limit of 200, 210 used shows "210/200", and from 200 upward
    // the text turns to the accent colour.
    countLabel_->setText(QStringLiteral("%1/%2").arg(used).arg(limit_));
    countLabel_->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                                   .arg((used >= limit_ ? kAccent : kCountColour).name()));
}
