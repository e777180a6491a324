/*
 * Lays out the square frame the timeline cards share: a content view over the whole 320 × 320
 * cell, a remote picture filling it, and a centred white 20-point label with a soft shadow.
 * Subclasses add foot pills through addFootButton and may move, refont or refill the label.
 */
#include "screens/feed/FeedCard.h"

#include <QLabel>

#include "toolkit/art/Fonts.h"
#include "toolkit/controls/PillButton.h"
#include "toolkit/controls/RemoteImageView.h"

FeedCard::FeedCard(const QString& identifier, QWidget* parent)
    : TableViewCell(identifier, parent),
      contentView_(new QWidget(this)),
      background_(new RemoteImageView(contentView_)),
      text_(new BalancedLabel(contentView_)) {
    resize(320, 320);
    contentView_->setObjectName(QStringLiteral("contentView"));
    contentView_->setGeometry(0, 0, 320, 320);
    background_->setGeometry(0, 0, 320, 320);
    text_->setObjectName(QStringLiteral("contentLabel"));
    text_->setFont(getFontWith(false, 20));
    text_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    text_->setAlignment(Qt::AlignCenter);
    text_->setGeometry(30, 60, 260, 170);
    text_->setTextShadow(QColor(0, 0, 0, 90));
    // The cards' texts stand within this part of the picture.
    background_->setTextArea(QRect(24, 40, 272, 210));
}

// Slot 0 is filled and the others are outlined. With 24-point margins and 12-point gaps, two pills
// are (320 − 48 − 12) / 2 = 130 wide, at x 24 and 166, 256 points down and 40 high.
QPushButton* FeedCard::addFootButton(const QString& name, const QString& title, int slot,
                                     int count) {
    auto* button = new PillButton(
        title, slot == 0 ? PillButton::Style::Filled : PillButton::Style::Outlined, contentView_);
    button->setObjectName(name);
    const int gap = 12;
    const int width = (320 - 2 * 24 - (count - 1) * gap) / count;
    button->setGeometry(24 + slot * (width + gap), 256, width, 40);
    return button;
}
