// The timeline's row actions (share, actions, invitation, address book) and its one-time tips.
#include <QPointer>
#include <map>

#include "core/ServerConfig.h"
#include "panels/CellShareView.h"
#include "panels/InviteFriends.h"
#include "panels/MainAgainstView.h"
#include "panels/ShareBlurView.h"
#include "panels/Tips.h"
#include "platform/Analytics.h"
#include "screens/feed/MainViewCell.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/art/Images.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/MessageComposeViewController.h"
#include "toolkit/navigation/NavigationController.h"

namespace {

const QString kShareTitle = QStringLiteral("来自星笺的分享");
const QString kShareIdentify = QStringLiteral("星笺");

// Used as the share thumbnail. It is read again from the resource on each share rather than kept.
QImage thumbnail() {
    return imageNamed(QStringLiteral("58x58")).toImage();
}

// An overlay over the row's square, blurring what the row shows.
ShareBlurView* overlayOnRow(MainViewCell* cell, int32_t type) {
    // The size is fixed at 320 by 320, the row height the timeline reports. No "tag" is set here,
    // so attachTips sees 0 and removes this panel when the row is reused.
    auto* overlay = new ShareBlurView(QRect(0, 0, 320, 320), cell->contentView());
    overlay->shareBlurWithImage(cell->snapshotForBlur(), type);
    return overlay;
}

// Describes one tip. The key is the persisted flag, the tag finds the tip among the row's
// overlays, tipsHeight goes to setTipsHeight, and kind, point and the sub fields go to
// customTipsViewWithPoint.
struct TipLayout {
    QLatin1String key;
    int tag;
    int tipsHeight;
    QString text;  // none: the tip keeps its own
    int kind;
    QPoint point;
    QString subTitle;
    QString subImage;
    QSize subImageSize;
};

// Looks only at the content view's direct children and returns the first one whose tag matches. It
// returns nullptr when none matches; an untagged overlay reads 0.
ShareBlurView* overlayTagged(MainViewCell* cell, int tag) {
    for (ShareBlurView* overlay :
         cell->contentView()->findChildren<ShareBlurView*>(QString(), Qt::FindDirectChildrenOnly))
        if (overlay->property("tag").toInt() == tag) return overlay;
    return nullptr;
}

// A one-time tip over the row until its OK button is pressed; then never again.
void showTip(MainViewCell* cell, const TipLayout& layout, bool removeWhenThere) {
    LogicManager& hub = LogicManager::sharedInstance();
    // A nonzero flag means the tip was already confirmed once, so nothing is shown.
    if (hub.getPersistenceIntegerWithKey(layout.key) != 0) return;
    // Another tip with the same tag is never stacked. With removeWhenThere set, a second call
    // takes the shown tip away instead.
    if (ShareBlurView* there = overlayTagged(cell, layout.tag)) {
        if (removeWhenThere) there->removeFromSuperview();
        return;
    }
    // The row and its content view are the same 320-point square.
    auto* overlay =
        new ShareBlurView(QRect(QPoint(0, 0), cell->contentView()->size()), cell->contentView());
    overlay->setProperty("tag", layout.tag);
    overlay->shareBlurWithImage(cell->snapshotForBlur(), ShareBlurView::kTips);
    Tips* tip = overlay->tip();
    // When the overlay builds no tip, the overlay is dropped and the flag stays unset, so a later
    // call tries again.
    if (!tip) {
        overlay->removeFromSuperview();
        return;
    }
    if (!layout.text.isEmpty()) tip->setContentStr(layout.text);
    tip->customTipsViewWithPoint(layout.point, layout.kind, layout.subTitle, layout.subImage,
                                 layout.subImageSize);
    overlay->setTipsHeight(layout.tipsHeight);
    // The tip can outlive its overlay, for example when attachTips removes the overlay on reuse.
    // The guard turns null then, and the key is copied because the layout is a temporary.
    QPointer<ShareBlurView> guard = overlay;
    const QLatin1String key = layout.key;
    tip->handleTipsOKBtnActionBlock = [guard, key] {
        // The flag is stored even if the overlay is already gone, so OK always ends the tip for
        // good.
        LogicManager::sharedInstance().setPersistenceData(2, key);
        if (guard) guard->fadeOutAndRemove(1000);
    };
    overlay->show();
}

}  // namespace

void MainViewController::showCellShareView(MainViewCell* cell) {
    const std::shared_ptr<Feed> feed = cell->feed();
    // A row without a feed opens no panel.
    if (!feed) return;
    ShareBlurView* overlay = overlayOnRow(cell, ShareBlurView::kCellShare);
    CellShareView* panel = overlay->cellShare();
    if (!panel) return;
    // The text and id are copied now, so the handlers share the secret as it was when the panel
    // opened, even if the row is reused later.
    const QString text = feed->contentStr;
    const uint64_t feedId = feed->feedId;
    // This does nothing on a device that cannot send text. The body is the secret's text followed
    // by the store page address of the current server configuration.
    panel->handleShareByMessage = [this, text] {
        if (!MessageComposeViewController::canSendText()) return;
        Analytics::shared().event(QStringLiteral("share_message"));
        presentMessageComposer(QStringLiteral("%1,快来分享星笺间的秘密。猛戳下载:%2")
                                   .arg(text, ServerConfig::current().storePageUrl()));
    };
    panel->handleWechat = [text, feedId] {
        LogicManager::sharedInstance().sendWechatWithTitle(kShareTitle, text, kShareIdentify,
                                                           thumbnail(), 0, 1, feedId);
        Analytics::shared().event(QStringLiteral("share_weixin"));
    };
    // Unlike the chat share above, the secret's text goes in the title position and the share
    // title in the text position.
    panel->hanldeWechatCircle = [text, feedId] {
        LogicManager::sharedInstance().sendWechatWithTitle(text, kShareTitle, kShareIdentify,
                                                           thumbnail(), 1, 1, feedId);
        Analytics::shared().event(QStringLiteral("share_friend_circle"));
    };
    panel->handleWeibo = [text, feedId] {
        LogicManager::sharedInstance().sendWeiBoWithTitle(kShareTitle, text, thumbnail(), 1,
                                                          feedId);
        Analytics::shared().event(QStringLiteral("share_weibo"));
    };
    overlay->show();
}

void MainViewController::showOtherAgainst(MainViewCell* cell) {
    const std::shared_ptr<Feed> feed = cell->feed();
    if (!feed) return;
    ShareBlurView* overlay = overlayOnRow(cell, ShareBlurView::kMainAgainst);
    // The overlay gets the id before the panel is read, whether or not a panel is found.
    overlay->setFeedId(feed->feedId);
    MainAgainstView* panel = overlay->mainAgainst();
    if (!panel) return;
    const uint64_t feedId = feed->feedId;
    panel->handleMainCellOtherRemoveBlock = [this, feedId] {
        // Off the list only: the stored copy comes back at the next reload. Found by its id:
        // the list may have been read again since the panel opened.
        if (!feedDataArray_.hide(feedId)) return;
        feedTableView_->reloadData();
    };
    // The reason picker covers the whole navigation stack, 320 wide and full height, over a
    // blurred grab of the window, and is raised above the stack's other children.
    panel->makeReportReasonViewShowBlock = [this] {
        NavigationController* stack = navigationController();
        if (!stack) return;
        auto* reasons = new ShareBlurView(QRect(0, 0, 320, stack->height()), stack);
        reasons->shareBlurWithImage(screenshot().toImage(), ShareBlurView::kReportReason);
        reasons->show();
        reasons->raise();
    };
    overlay->show();
}

void MainViewController::inviteFriendAnswer() {
    Analytics::shared().event(QStringLiteral("invite_friends"));
    // The analytics event is logged before the overlay appears. Without an invite panel, the
    // overlay shows without a message handler.
    ShareBlurView* overlay = ShareBlurView::show(this, ShareBlurView::kInviteFriends);
    if (InviteFriends* panel = overlay->inviteNavSetting()) {
        panel->handleInviteFriendMessageBlock = [this] {
            if (!MessageComposeViewController::canSendText()) return;
            presentMessageComposer(InviteFriends::messageInvitation());
        };
    }
}

void MainViewController::showPhoneBookAccess() {
    NavigationController* stack = navigationController();
    if (!stack) return;
    // Covers the whole navigation stack rather than one row, blurring a grab of the window.
    auto* overlay = new ShareBlurView(stack->rect(), stack);
    overlay->shareBlurWithImage(screenshot().toImage(), ShareBlurView::kAllowPhoneBook);
    overlay->show();
    overlay->raise();
}

QPixmap MainViewController::screenshot() const {
    QWidget* top = window();
    return top ? top->grab() : QPixmap();
}

void MainViewController::presentMessageComposer(const QString& body) {
    // messageCtl_ is a QPointer, so it turns null once the composer is destroyed. The delegate
    // sends every result, sent or not, to the same finish handler.
    auto* composer = new MessageComposeViewController;
    composer->setBody(body);
    composer->messageComposeDelegate = [this](MessageComposeViewController& controller,
                                              MessageComposeViewController::Result) {
        messageComposeViewControllerDidFinish(controller);
    };
    messageCtl_ = composer;
    presentViewController(composer, true);
}

// Dismisses the presented composer whatever its result was.
void MainViewController::messageComposeViewControllerDidFinish(MessageComposeViewController&) {
    dismissViewControllerAnimated(true);
}

void MainViewController::attachTips(MainViewCell* cell, int section) {
    // Maps a section to the tag of its tip: 5 to share (20), 6 to like (30), 9 to address (40), 10
    // to friend (50). A row in section 7 keeps no overlay and gets no tip, and a row moved from
    // section 5 to section 9 loses its share tip before the address tip is considered.
    static const std::map<int, int> tagOfSection{{5, 20}, {6, 30}, {9, 40}, {10, 50}};
    const auto tip = tagOfSection.find(section);
    // A reused row may still carry a tip or a panel of the row it was before: only this
    // section's own tip stays.
    for (ShareBlurView* overlay :
         cell->contentView()->findChildren<ShareBlurView*>(QString(), Qt::FindDirectChildrenOnly))
        if (tip == tagOfSection.end() || overlay->property("tag").toInt() != tip->second)
            overlay->removeFromSuperview();
    // An empty address is passed when the row has no feed.
    const QString address = cell->feed() ? cell->feed()->addressStr : QString();
    switch (section) {
        case 5:
            return showCellShare(cell);
        case 6:
            return showCellLike(cell);
        case 9:
            return showCellCommitAddress(cell, address);
        case 10:
            return showCellCommitFriend(cell, address);
        default:
            return;
    }
}

void MainViewController::showCellShare(MainViewCell* cell) {
    showTip(cell,
            {SettingsKeys::cellShare, 20, 60,
             QStringLiteral("你可以通过微信、微博、短信分享你喜欢的秘密"), 5, QPoint(280, -15),
             QString(), QStringLiteral("btn_cellShare_n"), QSize(44, 44)},
            true);
}

// The text is left empty so the tip keeps its own, and removeWhenThere is false, so an existing
// like tip stays.
void MainViewController::showCellLike(MainViewCell* cell) {
    showTip(cell,
            {SettingsKeys::zanFlag, 30, 195, QString(), 0, QPoint(270, 65), QString(),
             QStringLiteral("btn_support_yes"), QSize(20, 20)},
            false);
}

void MainViewController::showCellCommitAddress(MainViewCell* cell, const QString& identifyStr) {
    // The address tip is shown only for a non-empty address without "朋友". An empty address goes to
    // the friend tip instead.
    if (identifyStr.isEmpty() || identifyStr.contains(QStringLiteral("朋友"))) return;
    showTip(cell,
            {SettingsKeys::addressType, 40, 195,
             QStringLiteral("这条秘密来自朋友圈外,这是一条热门秘密,或者你朋友赞过"), 3,
             QPoint(15, 65), identifyStr, QString(), QSize(0, 0)},
            false);
}

void MainViewController::showCellCommitFriend(MainViewCell* cell, const QString& identifyStr) {
    // The friend tip is shown for an empty address or one containing "朋友圈". An address that
    // contains "朋友" but not "朋友圈" gets neither tip.
    if (!identifyStr.isEmpty() && !identifyStr.contains(QStringLiteral("朋友圈"))) return;
    showTip(cell,
            {SettingsKeys::friendType, 50, 195,
             QStringLiteral("这个秘密来自你的朋友圈,表示是你的朋友或者朋友的朋友发的"), 2,
             QPoint(10, 65), QStringLiteral("朋友圈"), QString(), QSize(0, 0)},
            false);
}
