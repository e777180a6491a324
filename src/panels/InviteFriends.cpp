/*
 * Gives a ShareCard four invite buttons and a close button, mapped by row index to WeChat chat,
 * WeChat timeline, Weibo and text message. Each press first logs its own analytics event. The two
 * WeChat paths share inviteThroughWechat and differ only in the scene number. The Weibo path posts
 * fixed text with no link. The message path is left to handleInviteFriendMessageBlock, and
 * messageInvitation builds its body. Close logs and removes a ShareBlurView parent at once.
 */
#include "panels/InviteFriends.h"

#include <QPushButton>

#include "core/ServerConfig.h"
#include "panels/ShareBlurView.h"
#include "panels/ShareButtonRow.h"
#include "platform/Analytics.h"
#include "services/LogicManager.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/PillButton.h"

namespace {

// Loads the picture named 58x58 and converts it to a QImage for the share calls, fresh on every
// press.
QImage thumbnail() {
    return imageNamed(QStringLiteral("58x58")).toImage();
}

// The store page URL from the current server config is appended to the description; scene is
// passed straight through, and the callers here use 0 for chat and 1 for the timeline.
void inviteThroughWechat(int32_t scene) {
    LogicManager::sharedInstance().sendWechatWithTitle(
        InviteFriends::kWechatTitle,
        InviteFriends::kWechatDescription + ServerConfig::current().storePageUrl(),
        InviteFriends::kIdentify, thumbnail(), scene, 0, 0);
}

}  // namespace

InviteFriends::InviteFriends(QWidget* parent)
    : ShareCard({kTitle,
                 QStringLiteral("inviteLabel"),
                 20,
                 {QStringLiteral("inviteWeChatBtn"), QStringLiteral("inviteCircleBtn"),
                  QStringLiteral("inviteWeiboBtn"), QStringLiteral("inviteMessageBtn")},
                 QStringLiteral("关闭"),
                 QStringLiteral("btnClose")},
                parent) {
    setObjectName(QStringLiteral("inviteNavSetting"));
    connect(row()->button(0), &QPushButton::clicked, this, &InviteFriends::inviteWeChat);
    connect(row()->button(1), &QPushButton::clicked, this, &InviteFriends::inviteCircle);
    connect(row()->button(2), &QPushButton::clicked, this, &InviteFriends::inviteWeibo);
    connect(row()->button(3), &QPushButton::clicked, this, &InviteFriends::inviteMessage);
    connect(closeButton(), &QPushButton::clicked, this, &InviteFriends::btnClose);
}

// Reads the current server config on each call, so the link follows any change of config.
QString InviteFriends::messageInvitation() {
    return kMessageText + ServerConfig::current().storePageUrl();
}

void InviteFriends::inviteWeChat() {
    Analytics::shared().event(QStringLiteral("share_weixin"));
    inviteThroughWechat(0);
}

void InviteFriends::inviteCircle() {
    Analytics::shared().event(QStringLiteral("share_friend_circle"));
    inviteThroughWechat(1);
}

void InviteFriends::inviteWeibo() {
    Analytics::shared().event(QStringLiteral("share_weibo"));
    LogicManager::sharedInstance().sendWeiBoWithTitle(kWeiboTitle, kWeiboText, thumbnail(), 0, 0);
}

void InviteFriends::inviteMessage() {
    Analytics::shared().event(QStringLiteral("share_message"));
    // Without a handler, the press only logs the event.
    if (handleInviteFriendMessageBlock) handleInviteFriendMessageBlock();
}

void InviteFriends::btnClose() {
    Analytics::shared().event(QStringLiteral("share_dialog_close"));
    if (auto* overlay = qobject_cast<ShareBlurView*>(parentWidget()))
        overlay->removeFromSuperview();
}
