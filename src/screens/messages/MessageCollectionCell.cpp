/*
 * A 160-point grid tile that shows a secret's picture with its text centred over it. setCellFeed
 * is the tile's one entry point: it sets the picture and the text, and it marks the feedCollect
 * setting the first time any tile is filled.
 */
#include "screens/messages/MessageCollectionCell.h"

#include "screens/feed/SecretPicture.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/controls/BalancedLabel.h"
#include "toolkit/controls/RemoteImageView.h"

MessageCollectionCell::MessageCollectionCell(QWidget* parent)
    : GridViewCell(kIdentifier, parent),
      BGImageView_(new RemoteImageView(this)),
      contentLabel_(new BalancedLabel(this)) {
    setObjectName(QStringLiteral("MessageCollectionCell"));
    resize(160, 160);
    BGImageView_->setObjectName(QStringLiteral("BGImageView"));
    BGImageView_->setGeometry(0, 0, 160, 160);
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setFont(getFontWith(false, 14));
    contentLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    contentLabel_->setAlignment(Qt::AlignCenter);
    contentLabel_->setGeometry(14, 14, 132, 132);
    contentLabel_->setTextShadow(QColor(0, 0, 0, 90));
    // The tile's text stands within this part of the picture.
    BGImageView_->setTextArea(QRect(8, 8, 144, 144));
}

// A null feed clears both the picture and the text, so a reused tile shows nothing of its last
// secret.
void MessageCollectionCell::setCellFeed(std::shared_ptr<Feed> feed) {
    cellFeed_ = std::move(feed);
    const QString imageStr = cellFeed_ ? cellFeed_->imageStr : QString();
    showSecretPicture(BGImageView_, imageStr);
    contentLabel_->setText(cellFeed_ ? cellFeed_->contentStr : QString());
    // The accessible name follows the text, so screen readers read the secret rather than a fixed
    // label.
    contentLabel_->setAccessibleName(contentLabel_->text());
    LogicManager& hub = LogicManager::sharedInstance();
    // The value is written only while the key still reads 0, so the first tile filled stores 2 and
    // later tiles leave it unchanged.
    if (hub.getPersistenceIntegerWithKey(SettingsKeys::feedCollect) == 0)
        hub.setPersistenceData(2, SettingsKeys::feedCollect);
}
