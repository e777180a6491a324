/*
 * Builds and drives the messages grid. The constructor binds the record window to the FEEDCOLLECT
 * table keyed by DBUid, and viewDidLoad sets up the two bar buttons, the grid and a hidden notice
 * label before reading the cached rows of the signed-in user. Each appearance reads the cache
 * again if another user signed in, then asks the server for the collected list; its reply shows or
 * hides the notice and reloads the grid. The data source puts two tiles in each section, so a
 * tile's list position is row + 2 × section. The one-time tip is tried both on appearance and
 * after a reply, so whichever first finds the screen up with rows shows it.
 */
#include "screens/messages/MessageViewController.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "api/MessagesRequests.h"
#include "model/UserInfo.h"
#include "panels/ShareBlurView.h"
#include "panels/Tips.h"
#include "screens/feed/DetailSecretViewController.h"
#include "screens/messages/MessageCollectionCell.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/navigation/BarButtonItem.h"
#include "toolkit/navigation/NavigationController.h"

MessageViewController::MessageViewController()
    : messageDataArray_(QStringLiteral("FEEDCOLLECT"), QStringLiteral("DBUid"), 0,
                        RecordWindowCore::Order::OldestFirst) {
    setObjectName(QStringLiteral("MessageViewController"));
    // A large cache is counted after the first frame: the grid grows at its end.
    messageDataArray_.onCounted = [this](std::size_t) {
        if (messageCollectView_) messageCollectView_->reloadData();
    };
}

void MessageViewController::viewDidLoad() {
    setBackgroundColor(QColor(0xF4, 0xF0, 0xF2));
    navigationItem().setTitleString(QStringLiteral("星笺"));
    BarButtonItem* back = navigationItem().setLeftBarButtonItem(
        QStringLiteral("btn_close_n"), QStringLiteral("btn_close_h"), QString(),
        QMargins(-10, 0, 10, 0), [this] { messageGoBack(); });
    back->setObjectName(QStringLiteral("messageGoBack"));
    back->setAccessibleName(QStringLiteral("返回"));
    BarButtonItem* settings = navigationItem().setRightBarButtonItem(
        QStringLiteral("btn_navSet_n"), QStringLiteral("btn_navSet_h"), QString(),
        QMargins(10, 0, -10, 0), [this] { messageSetting(); });
    settings->setObjectName(QStringLiteral("messageSetting"));
    settings->setAccessibleName(QStringLiteral("设置"));
    navigationItemDidChange();

    messageLayout_.itemSize = QSizeF(155, kTileSide);
    messageLayout_.minimumInteritemSpacing = 0;
    messageLayout_.minimumLineSpacing = 0;
    messageCollectView_ = new GridView(this);
    messageCollectView_->setObjectName(QStringLiteral("messageCollectView"));
    messageCollectView_->setFlowLayout(messageLayout_);
    messageCollectView_->setKineticScrolling(true);
    messageCollectView_->setDataSource(this);
    messageCollectView_->setDelegate(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(messageCollectView_);

    // The grid already exists here, so the reload inside messageFetchDataFromDB reaches it and the
    // cached tiles show at once.
    messageFetchDataFromDB();

    noticeLabel_ = new QLabel(kNoticeText, this);
    noticeLabel_->setObjectName(QStringLiteral("noticeLabel"));
    noticeLabel_->setGeometry(110, 200, 100, 40);
    noticeLabel_->setStyleSheet(QStringLiteral("color: #D0246C; background: transparent;"));
    noticeLabel_->setAlignment(Qt::AlignCenter);
    noticeLabel_->setFont(getFontWith(false, 17));
    noticeLabel_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The notice starts fully transparent and only a reply with zero entries fades it in;
    // noticeAlpha and setNoticeAlpha read and drive this effect as the label's graphics effect.
    auto* alpha = new QGraphicsOpacityEffect(noticeLabel_);
    alpha->setOpacity(0);
    noticeLabel_->setGraphicsEffect(alpha);
    noticeLabel_->raise();
}

void MessageViewController::viewWillAppear(bool) {
    if (NavigationController* stack = navigationController())
        stack->setNavigationBarHidden(false, false);
    // Done before the request so the reply's reload works on the list of the user now signed in.
    followSignedInUser();
    messageFetchDataFromNetWork();
}

void MessageViewController::viewDidAppear(bool) {
    offerTipOnce();
}

void MessageViewController::messageFetchDataFromNetWork() {
    MessagesRequests::fetchCollectedFeeds(
        [this](const RequestResult& result) {
            // Another result code, a cut-off reply or no reply: nothing changes.
            if (!result.ok) return;
            // With zero entries the notice fades in over kNoticeFadeMillis (1000 ms); with any
            // other number it is hidden at once.
            if (result.number == 0) {
                setNoticeAlpha(1, kNoticeFadeMillis);
            } else {
                setNoticeAlpha(0, 0);
            }
            // The secrets joined the list as they were stored.
            followSignedInUser();
            if (messageCollectView_) messageCollectView_->reloadData();
            offerTipOnce();
        },
        this);
}

void MessageViewController::messageFetchDataFromDB() {
    // Recorded before the reload so followSignedInUser can later tell that a different user signed
    // in.
    listedFor_ = UserInfo::myselfInstance().userId;
    messageDataArray_.reloadFor(listedFor_);
    if (messageCollectView_) messageCollectView_->reloadData();
}

void MessageViewController::followSignedInUser() {
    if (UserInfo::myselfInstance().userId != listedFor_) messageFetchDataFromDB();
}

void MessageViewController::messageGoBack() {
    if (NavigationController* stack = navigationController())
        stack->popViewControllerAnimated(true);
}

double MessageViewController::noticeAlpha() const {
    const auto* effect = noticeLabel_
                             ? qobject_cast<QGraphicsOpacityEffect*>(noticeLabel_->graphicsEffect())
                             : nullptr;
    return effect ? effect->opacity() : 0;
}

void MessageViewController::setNoticeAlpha(double alpha, int millis) {
    // Needs viewDidLoad to have created the label.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(noticeLabel_->graphicsEffect());
    if (!effect) return;
    // Fades are created as children of the effect, so this finds every one still running; stopping
    // them keeps an older fade from finishing after a newer value was set.
    for (QPropertyAnimation* running : effect->findChildren<QPropertyAnimation*>())
        running->stop();
    if (millis <= 0) {
        effect->setOpacity(alpha);
        return;
    }
    // With no start value the fade runs from the current opacity. It is parented to the effect and
    // deletes itself when it stops, whether it finishes or is stopped above.
    auto* fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setDuration(millis);
    fade->setEndValue(alpha);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

int MessageViewController::numberOfSectionsInGridView(GridView&) {
    // Two tiles per section, rounded up: 5 rows give (5 + 1) / 2 = 3 sections, and an empty list
    // gives 0.
    return static_cast<int>((messageDataArray_.size() + 1) / 2);
}

int MessageViewController::numberOfItemsInSection(GridView& grid, int section) {
    // Only the last section of an odd count holds one tile: with 5 rows, sections 0 and 1 hold 2
    // and section 2 holds 1.
    const bool odd = messageDataArray_.size() % 2 == 1;
    return odd && section == numberOfSectionsInGridView(grid) - 1 ? 1 : 2;
}

GridViewCell* MessageViewController::cellForItemAtIndexPath(GridView& grid,
                                                            const IndexPath& indexPath) {
    // Section 2, row 0 maps to position 0 + 2 × 2 = 4, the fifth row.
    const auto position = static_cast<std::size_t>(indexPath.row + 2 * indexPath.section);
    std::shared_ptr<Feed> feed = messageDataArray_[position];
    // Past the end, or a row taken out of the table behind the list's back.
    if (!feed) return nullptr;
    auto* cell = static_cast<MessageCollectionCell*>(
        grid.dequeueReusableCellWithReuseIdentifier(MessageCollectionCell::kIdentifier));
    if (!cell) cell = new MessageCollectionCell;
    cell->setCellFeed(std::move(feed));
    return cell;
}

QRectF MessageViewController::frameForItemAtIndexPath(GridView&, const IndexPath& indexPath,
                                                      const QRectF&) {
    // Row 0 sits at x 0 and row 1 at x 160. Each section is one 160-point line, so section 2
    // starts at y 320.
    return QRectF(indexPath.row == 0 ? 0 : kTileSide, kTileSide * indexPath.section, kTileSide,
                  kTileSide);
}

void MessageViewController::didSelectItemAtIndexPath(GridView&, const IndexPath& indexPath) {
    const auto position = static_cast<std::size_t>(indexPath.row + 2 * indexPath.section);
    NavigationController* stack = navigationController();
    std::shared_ptr<Feed> feed = messageDataArray_[position];
    // Without a navigation stack no detail screen is created.
    if (!feed || !stack) return;
    auto* detail = new DetailSecretViewController;
    detail->setSignalFeed(std::move(feed));
    stack->pushViewController(detail, true);
}

void MessageViewController::offerTipOnce() {
    NavigationController* stack = navigationController();
    LogicManager& hub = LogicManager::sharedInstance();
    // Bails out if anything could hide the tip or it was already given: an empty list, another
    // screen on top, a transition, a hidden screen, an open menu, or a nonzero stored setting.
    if (messageDataArray_.empty() || !stack || stack->topViewController() != this ||
        stack->isTransitioning() || !isVisible() || menuOverlay_ ||
        hub.getPersistenceIntegerWithKey(SettingsKeys::feedCollected) != 0)
        return;
    // The overlay covers the whole navigation stack, and the screenshot is taken before it is
    // shown, so the blur shows the grid.
    auto* overlay = new ShareBlurView(stack->rect(), stack);
    overlay->shareBlurWithImage(screenshot(), ShareBlurView::kTips);
    Tips* tip = overlay->tip();
    if (!tip) {
        overlay->removeFromSuperview();
        return;
    }
    tip->setContentStr(kTipText);
    tip->customTipsViewWithPoint(QPoint(0, -15), 4, QString(), QString(), QSize());
    overlay->setTipsHeight(kTipsHeight);
    // The OK button may fire after the overlay is gone; the guard then makes it do nothing.
    QPointer<ShareBlurView> guard = overlay;
    tip->handleTipsOKBtnActionBlock = [guard] {
        if (guard) guard->fadeOutAndRemove();
    };
    overlay->show();
    overlay->raise();
    // Any nonzero value blocks later calls, so the tip is offered at most once per settings store.
    hub.setPersistenceData(2, SettingsKeys::feedCollected);
}

ShareBlurView* MessageViewController::menuOverlay() const {
    return menuOverlay_;
}

QImage MessageViewController::screenshot() const {
    QWidget* top = window();
    // The whole top-level window is captured, navigation bar included.
    return top ? top->grab().toImage() : QImage();
}
