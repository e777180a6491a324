/*
 * A timeline card that invites the user to open the address book, over background 1 with fixed
 * text and one footer button. Pressing the button only calls handlePhoneBookAccessBlock, which
 * whoever owns the card has to set.
 */
#include "screens/feed/PhoneBookTableViewCell.h"

#include <QLabel>
#include <QPushButton>

#include "screens/feed/SecretPicture.h"
#include "toolkit/controls/RemoteImageView.h"

PhoneBookTableViewCell::PhoneBookTableViewCell(QWidget* parent) : FeedCard(kIdentifier, parent) {
    setObjectName(QStringLiteral("PhoneBookTableViewCell"));
    showSecretPicture(background_, QStringLiteral("img_secretCell_background_1"));
    text_->setText(QStringLiteral("打开通讯录，看看闺蜜们在说什么悄悄话"));
    connect(addFootButton(QStringLiteral("handleBtn"), QStringLiteral("找到我的闺蜜"), 0, 1),
            &QPushButton::clicked, this, &PhoneBookTableViewCell::handleBtnAction);
}

// Does nothing while no handler is set, so a card shown before its owner wires it up ignores
// presses.
void PhoneBookTableViewCell::handleBtnAction() {
    if (handlePhoneBookAccessBlock) handlePhoneBookAccessBlock();
}
