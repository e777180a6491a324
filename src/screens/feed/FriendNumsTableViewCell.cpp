/*
 * Fills the friend-count card on the shared frame: a secret picture, the wording text, a large
 * round count badge and one full-width invite pill. The count first shows the stored value, then
 * whatever the server returns. A sign-in change resets the wording and either fetches again or
 * shows 0.
 */
#include "screens/feed/FriendNumsTableViewCell.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include "api/AccountRequests.h"
#include "core/NotificationCenter.h"
#include "model/UserInfo.h"
#include "panels/ShareBlurView.h"
#include "platform/Analytics.h"
#include "screens/feed/SecretPicture.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/controls/RemoteImageView.h"

FriendNumsTableViewCell::FriendNumsTableViewCell(QWidget* parent)
    : FeedCard(kIdentifier, parent), friendNumLabel_(new QLabel(contentView_)) {
    setObjectName(QStringLiteral("FriendNumsTableViewCell"));
    showSecretPicture(background_, QStringLiteral("img_secretCell_background_6"));
    text_->setObjectName(QStringLiteral("content"));
    text_->setGeometry(30, 150, 260, 90);
    text_->setFont(getFontWith(false, 18));
    // Starts on the few-friends wording; only showNumber replaces it.
    text_->setText(kFewFriendsText);
    friendNumLabel_->setObjectName(QStringLiteral("friendNumLabel"));
    friendNumLabel_->setGeometry(60, 50, 200, 90);
    friendNumLabel_->setAlignment(Qt::AlignCenter);
    friendNumLabel_->setFont(getFontWith(true, 64));
    // A 90-high badge with 45-point corners gets fully rounded ends. White at alpha 225 keeps the
    // pink number readable over the picture.
    friendNumLabel_->setStyleSheet(QStringLiteral(
        "color: #D0246C; background: rgba(255, 255, 255, 225); border-radius: 45px;"));
    // With count 1 the single pill spans the whole foot, (320 − 48) = 272 points wide.
    connect(addFootButton(QStringLiteral("inviteBtn"), QStringLiteral("邀请闺蜜"), 0, 1),
            &QPushButton::clicked, this, &FriendNumsTableViewCell::inviteBtnAction);

    fetchNumber();
    // A card kept for reuse must not go on showing the previous user's count.
    NotificationCenter::defaultCenter().addObserver(this, UserInfo::kSignedInUserChanged,
                                                    [this](const QVariant&) {
                                                        // The few-friends wording comes back first because
                                                        // showNumber never restores it. A signed-out user,
                                                        // with userId 0, gets 0 without a request.
                                                        text_->setText(kFewFriendsText);
                                                        if (UserInfo::myselfInstance().userId != 0)
                                                            fetchNumber();
                                                        else
                                                            showNumber(0);
                                                    });
}

void FriendNumsTableViewCell::fetchNumber() {
    // The stored count shows at once. The server's value replaces it only when the result is ok,
    // so a failed request leaves the stored number showing.
    showNumber(
        LogicManager::sharedInstance().getPersistenceIntegerWithKey(SettingsKeys::friendNum));
    AccountRequests::fetchNumberOfFriends(
        [this](const RequestResult& result) {
            if (result.ok) showNumber(result.number);
        },
        this);
}

// For example, 3 keeps the few-friends wording and 4 switches it.
void FriendNumsTableViewCell::showNumber(int64_t number) {
    // The text for few friends stays once the card has said there are more.
    if (number > 3) text_->setText(kMoreFriendsText);
    friendNumLabel_->setText(QString::number(number));
}

void FriendNumsTableViewCell::inviteBtnAction() {
    // Both events are logged before the invite share overlay opens over this card.
    Analytics::shared().event(QStringLiteral("share"));
    Analytics::shared().event(QStringLiteral("invite_friends"));
    ShareBlurView::show(this, ShareBlurView::kInviteFriends);
}
