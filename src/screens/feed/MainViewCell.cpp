/*
 * Builds the square secret row: a remote background picture, a centred white text, a white foot
 * with the origin, comment and like controls, and more and share buttons at the top. setFeed fills
 * it from a shared Feed. The like button flips isOwnZanFeed and likeNum on that Feed in place,
 * moves the shown count through currentLikeNum_, makes the heart jump, and sends the request
 * without waiting. The comment, more and share buttons only run handlers the owner assigns.
 */
#include "screens/feed/MainViewCell.h"

#include <QHash>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSequentialAnimationGroup>

#include "api/FeedRequests.h"
#include "model/UserInfo.h"
#include "platform/Analytics.h"
#include "screens/feed/SecretPicture.h"
#include "services/LogicManager.h"
#include "toolkit/animation/TransformEffect.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/ImageBlur.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/BalancedLabel.h"
#include "toolkit/controls/RemoteImageView.h"
#include "toolkit/overlays/NetworkNotice.h"

namespace {

// The row's controls stand where the one-time tips point: the share button's picture at
// (280, 12), the like heart (20 × 20) at (278, 288), the origin label from x = 14 in the
// white foot, 44 points high.
constexpr int kFootTop = 276;
// kFootTop + kFootHeight = 320, so the foot ends exactly at the cell's bottom edge.
constexpr int kFootHeight = 44;
// The same pink as the foot labels' sheet; icons are tinted with it so texts and icons match.
const QColor kPink(0xD0, 0x24, 0x6C);

// Every foot label uses the 14-point font and the pink text on a transparent background.
QLabel* footLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(getFontWith(false, 14));
    label->setStyleSheet(QStringLiteral("color: #D0246C; background: transparent;"));
    // A press on a count is a press on its button below.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

QPushButton* iconButton(QWidget* parent, const QString& name, const QPixmap& icon,
                        const QRect& frame, const QSize& iconSize, const QString& accessible) {
    // Borderless buttons whose look is only their icon. Frame and icon size are set separately, so
    // a 20 × 20 heart can sit in a 44 × 44 press area.
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setAccessibleName(accessible);
    button->setGeometry(frame);
    button->setIcon(QIcon(icon));
    button->setIconSize(iconSize);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
    return button;
}

// Zero shows the given word instead of a number; for example, 12 gives "12" and 0 gives the word.
QString countText(uint32_t count, const QString& zero) {
    return count != 0 ? QString::number(static_cast<int32_t>(count)) : zero;
}

}  // namespace

MainViewCell::MainViewCell(QWidget* parent)
    : TableViewCell(kIdentifier, parent), contentView_(new QWidget(this)) {
    setObjectName(QStringLiteral("MainViewCell"));
    resize(320, 320);
    contentView_->setObjectName(QStringLiteral("contentView"));
    contentView_->setGeometry(0, 0, 320, 320);

    BGImagView_ = new RemoteImageView(contentView_);
    BGImagView_->setObjectName(QStringLiteral("BGImagView"));
    BGImagView_->setGeometry(0, 0, 320, 320);

    // Kept as a BalancedLabel pointer for setTextShadow, while the member holds it as a plain
    // QLabel.
    auto* text = new BalancedLabel(contentView_);
    contentLabel_ = text;
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setFont(getFontWith(false, 20));
    contentLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    contentLabel_->setAlignment(Qt::AlignCenter);
    contentLabel_->setGeometry(30, 56, 260, 190);
    text->setTextShadow(QColor(0, 0, 0, 90));

    auto* bar = new QWidget(contentView_);
    bottomBar_ = bar;
    bar->setObjectName(QStringLiteral("bottomBar"));
    bar->setGeometry(0, kFootTop, 320, kFootHeight);
    // WA_StyledBackground lets the plain QWidget paint its sheet's background. The #bottomBar
    // selector keeps that white off its child labels and buttons.
    bar->setAttribute(Qt::WA_StyledBackground);
    // Opaque: the pink texts keep 4.5:1 on it whatever the picture.
    bar->setStyleSheet(QStringLiteral("#bottomBar { background: white; }"));
    commitLabel_ = footLabel(bar, QStringLiteral("commitLabel"));
    commitLabel_->setGeometry(14, 0, 170, kFootHeight);
    // An invisible button with the origin label's frame. The label passes presses through to it.
    auto* commitBtn = new QPushButton(bar);
    commitBtn->setObjectName(QStringLiteral("commitBtn"));
    commitBtn->setAccessibleName(QStringLiteral("秘密来源"));
    commitBtn->setGeometry(commitLabel_->geometry());
    commitBtn->setFlat(true);
    commitBtn->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    // lower() stacks it beneath the label, so the label's text draws over it.
    commitBtn->lower();
    // commitBtnAction has an empty body, so a press does nothing further.
    connect(commitBtn, &QPushButton::clicked, this, &MainViewCell::commitBtnAction);

    // Foot layout from left to right: comment button at x 200, comment count from 238, like button
    // from 266 with a 20 × 20 heart, and like count from 300 to the edge at 320.
    commentbtn_ = iconButton(bar, QStringLiteral("commentbtn"),
                             tintedImage(imageNamed(QStringLiteral("btn_comment_n")), kPink),
                             QRect(200, 0, 44, 44), QSize(44, 44), QStringLiteral("评论"));
    commentNumLabel_ = footLabel(bar, QStringLiteral("commentNumLabel"));
    commentNumLabel_->setGeometry(238, 0, 32, kFootHeight);
    // Starts without an icon; showLikeState picks the heart once setFeed runs.
    likeBtn_ = iconButton(bar, QStringLiteral("likeBtn"), {}, QRect(266, 0, 44, 44), QSize(20, 20),
                          QStringLiteral("赞"));
    likeNumLabel_ = footLabel(bar, QStringLiteral("likeNumLabel"));
    likeNumLabel_->setGeometry(300, 0, 20, kFootHeight);
    connect(likeBtn_, &QPushButton::clicked, this, &MainViewCell::likeBtnAction);
    connect(commentbtn_, &QPushButton::clicked, this, &MainViewCell::commentBtnAction);

    // These two are children of the content view, not the foot, so snapshotForBlur's hiding of the
    // foot leaves them in place.
    otherBtn_ = iconButton(contentView_, QStringLiteral("otherBtn"),
                           imageNamed(QStringLiteral("btn_more_n")), QRect(0, 12, 36, 44),
                           QSize(44, 44), QStringLiteral("更多"));
    shareBtn_ = iconButton(contentView_, QStringLiteral("cellShareBtn"),
                           imageNamed(QStringLiteral("btn_cellShare_n")), QRect(280, 12, 44, 44),
                           QSize(44, 44), QStringLiteral("分享"));
    connect(otherBtn_, &QPushButton::clicked, this, &MainViewCell::otherBtnAction);
    connect(shareBtn_, &QPushButton::clicked, this, &MainViewCell::cellShareBtnAction);

    // White text stands here: the picture is held dark enough, whatever it is.
    BGImagView_->setTextArea(contentLabel_->geometry());

    bottonSepView_ = new QWidget(contentView_);
    bottonSepView_->setObjectName(QStringLiteral("bottonSepView"));
    // A 1-point grey rule on the last pixel row, y 319.
    bottonSepView_->setGeometry(0, 319, 320, 1);
    bottonSepView_->setStyleSheet(QStringLiteral("background: #CCCCCC;"));
}

QImage MainViewCell::snapshotForBlur() const {
    // The hidden states are read first so the capture restores exactly what was shown before. The
    // foot and rule are hidden only for the grab.
    const bool footShown = !bottomBar_->isHidden();
    const bool ruleShown = !bottonSepView_->isHidden();
    bottomBar_->hide();
    bottonSepView_->hide();
    const QImage picture = ImageBlur::snapshot(contentView_);
    bottomBar_->setVisible(footShown);
    bottonSepView_->setVisible(ruleShown);
    return picture;
}

// Null clears feed_ and leaves the widgets as the previous secret left them. A null contentStr
// keeps whatever text the label already had.
void MainViewCell::setFeed(std::shared_ptr<Feed> feed) {
    feed_ = std::move(feed);
    if (!feed_) return;
    showSecretPicture(BGImagView_, feed_->imageStr);
    commitLabel_->setText(feed_->addressStr);
    commentNumLabel_->setText(countText(feed_->commentNum, QStringLiteral("评论")));
    likeNumLabel_->setText(countText(feed_->likeNum, QStringLiteral("赞")));
    // currentLikeNum_ starts from likeNum here and afterwards moves with it on each like or
    // un-like.
    currentLikeNum_ = static_cast<int32_t>(feed_->likeNum);
    if (!feed_->contentStr.isNull()) contentLabel_->setText(feed_->contentStr);
    showLikeState();
}

// Precondition: feed_ is not null; setFeed and likeBtnAction both check this before calling.
void MainViewCell::showLikeState() {
    // Other states keep the picture the button had.
    const auto state = static_cast<int32_t>(feed_->isOwnZanFeed);
    if (state != 0 && state != 1) return;
    const QString name =
        state == 1 ? QStringLiteral("btn_support_yes") : QStringLiteral("btn_support_no");
    // Shared by every row: each heart is tinted pink once, then reused from this function-local
    // cache.
    static QHash<QString, QIcon> icons;
    auto icon = icons.find(name);
    if (icon == icons.end()) icon = icons.insert(name, QIcon(tintedImage(imageNamed(name), kPink)));
    likeBtn_->setIcon(*icon);
    likeBtn_->setProperty("imageName", name);
}

// Changes happen on the spot. State 0 becomes 1 and 1 becomes 0, with likeNum and currentLikeNum_
// moved by one before the request goes out. kMuted only shows an alert, and any other value does
// nothing.
void MainViewCell::likeBtnAction() {
    if (!feed_) return;
    switch (static_cast<int32_t>(feed_->isOwnZanFeed)) {
        case 0: {
            Analytics::shared().event(QStringLiteral("some_praise"));
            feed_->isOwnZanFeed = 1;
            feed_->likeNum += 1;
            currentLikeNum_ += 1;
            showLikeState();
            // After a like the count always shows as a number; for example, 0 becomes "1".
            likeNumLabel_->setText(QString::number(currentLikeNum_));
            // The heart jumps: 2.5 times its size in 0.3 s and back in 0.3 s.
            auto* effect = new TransformEffect(likeBtn_);
            likeBtn_->setGraphicsEffect(effect);
            // The group is parented to the button and deletes itself when it stops. Its two 300 ms
            // steps run one after the other.
            auto* jump = new QSequentialAnimationGroup(likeBtn_);
            for (const double scale : {2.5, 1.0}) {
                auto* step = new QPropertyAnimation(effect, "scale", jump);
                step->setDuration(300);
                step->setEndValue(scale);
                jump->addAnimation(step);
            }
            // The QPointer stops the cleanup from touching a deleted button. Passing nullptr to
            // setGraphicsEffect deletes the effect installed above.
            QPointer<QPushButton> button = likeBtn_;
            connect(jump, &QAbstractAnimation::finished, likeBtn_, [button] {
                if (button) button->setGraphicsEffect(nullptr);
            });
            jump->start(QAbstractAnimation::DeleteWhenStopped);
            supportFeed();
            break;
        }
        case 1:
            Analytics::shared().event(QStringLiteral("cancel_praise"));
            feed_->isOwnZanFeed = 0;
            feed_->likeNum -= 1;
            currentLikeNum_ -= 1;
            // An un-like that reaches 0 shows the word again, the same way setFeed shows a zero
            // count; for example, 1 goes back to the word.
            likeNumLabel_->setText(currentLikeNum_ != 0 ? QString::number(currentLikeNum_)
                                                        : QStringLiteral("赞"));
            showLikeState();
            cancleSupportFeed();
            break;
        case kMuted:
            LogicManager::sharedInstance().showAlertWithMessage(QStringLiteral("对不起您已被禁言"));
            break;
        default:
            break;
    }
}

void MainViewCell::supportFeed() {
    // The local change stays whatever the server says; only a lost request is told.
    FeedRequests::support(feed_->feedId, 0, SupportOperation::LikeSecret,
                          NetworkNotice::whenUnreachable(this, NetworkNotice::kActionFailed));
}
// The same request as supportFeed with the un-like operation. feed_ must not be null;
// likeBtnAction checks it first.
void MainViewCell::cancleSupportFeed() {
    FeedRequests::support(feed_->feedId, 0, SupportOperation::UnlikeSecret,
                          NetworkNotice::whenUnreachable(this, NetworkNotice::kActionFailed));
}

// This and the next two actions run the owner's handler when one is set and otherwise do nothing.
// The share action logs its event either way.
void MainViewCell::commentBtnAction() {
    if (handleCommentBtnBlock) handleCommentBtnBlock();
}

void MainViewCell::otherBtnAction() {
    if (handleOtherAgainstBtnBlock) handleOtherAgainstBtnBlock();
}

void MainViewCell::cellShareBtnAction() {
    Analytics::shared().event(QStringLiteral("share"));
    if (handleCellShareViewShow) handleCellShareViewShow();
}
