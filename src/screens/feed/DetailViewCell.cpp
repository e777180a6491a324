/*
 * Builds one comment row. The constructor creates the avatar, author tag, text, floor and time
 * labels, like button and separator. layoutRow then places everything below the text, using the
 * size passed to setContentSize. setComment fills the widgets from a shared Comment and lays the
 * row out again. The like button flips the comment's isOwnZanComment in place, swaps the button
 * picture through a pixmap cache shared by every row, and sends the like or un-like request
 * without waiting.
 */
#include "screens/feed/DetailViewCell.h"

#include <QFontMetricsF>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "api/DetailRequests.h"
#include "platform/Analytics.h"
#include "services/LogicManager.h"
#include "toolkit/animation/JumpAnimation.h"
#include "toolkit/art/ColorWithHex.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/Common.h"

namespace {

// Colours are written as 0xRRGGBB and turned into QColor by colorWithHex. Pink is for floor 1's
// text, grey for other texts, and light grey for the small labels, the author tag and the
// separator.
constexpr uint32_t kPink = 0xD0246C;
constexpr uint32_t kGrey = 0x666666;
constexpr uint32_t kLightGrey = 0xCCCCCC;
constexpr int kAvatarSide = 32;

// A style sheet, not the palette: an ancestor's palette can win over a label's own in a window.
void setTextColour(QLabel* label, uint32_t rgb) {
    // The colour last applied is remembered in the "textColour" dynamic property. Before the first
    // call that property is invalid, so each label gets its sheet set once.
    const QVariant current = label->property("textColour");
    if (current.isValid() && current.toUInt() == rgb) return;  // rows are reused often
    label->setProperty("textColour", rgb);
    // The sheet replaces whatever sheet the label had, so the transparent background is restated
    // every time the colour changes.
    label->setStyleSheet(
        QStringLiteral("color: %1; background: transparent;").arg(colorWithHex(rgb).name()));
}

// Each small label starts at 10 points in light grey. Its text comes from setComment and its size
// from fitSmallLabel.
QLabel* smallLabel(QWidget* parent, const QString& name) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setFont(getFontWith(false, 10));
    setTextColour(label, kLightGrey);
    return label;
}

// As wide as the text and the room the next label is pulled back into.
void fitSmallLabel(QLabel* label) {
    // Width is the text's advance rounded up, plus kLabelRoom. For example, an advance of 40.2
    // gives 41 + 15 = 56 points wide and 20 high. layoutRow starts the next label kLabelRoom back
    // from this right edge, so the extra room overlaps the next label instead of leaving a gap.
    const double advance = QFontMetricsF(label->font()).horizontalAdvance(label->text());
    label->resize(static_cast<int>(std::ceil(advance)) + DetailViewCell::kLabelRoom,
                  DetailViewCell::kSmallLabelHeight);
}

// Rows are many and the two pictures few: each is made once.
const QPixmap& likeImage(const QString& name) {
    // A function-local static: it is filled on demand and shared by every row for the life of the
    // process. A name not yet present is loaded once with imageNamed and stored.
    static QHash<QString, QPixmap> images;
    auto it = images.find(name);
    if (it == images.end()) it = images.insert(name, imageNamed(name));
    return *it;
}

}  // namespace

// smallLabel parents each small label to the row as the member is initialised, so every child
// exists before the body styles it. The body ends with layoutRow, which lays the row out from the
// default content size until setContentSize supplies the measured one.
DetailViewCell::DetailViewCell(QWidget* parent)
    : TableViewCell(kIdentifier, parent),
      avatorImageView_(new QLabel(this)),
      masterFloorTagLabel_(smallLabel(this, QStringLiteral("masterFloorTagLabel"))),
      detailContentLabel_(new QLabel(this)),
      floorLabel_(smallLabel(this, QStringLiteral("floorLabel"))),
      timeLabel_(smallLabel(this, QStringLiteral("timeLabel"))),
      detailLikeBtn_(new QPushButton(this)),
      commentSepImg_(new QWidget(this)) {
    setObjectName(QStringLiteral("DetailViewCell"));
    // Auto-fill with a white Window colour paints the row white beneath children whose sheets make
    // them transparent.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(320, 70);

    avatorImageView_->setObjectName(QStringLiteral("avatorImageView"));
    // The 32-point avatar sits 2 points above the text's top, at y 16.
    avatorImageView_->setGeometry(10, kTextY - 2, kAvatarSide, kAvatarSide);
    // Scaled contents stretch whatever picture setComment loads to the full 32 × 32.
    avatorImageView_->setScaledContents(true);

    masterFloorTagLabel_->setText(QStringLiteral("楼主"));
    masterFloorTagLabel_->setAlignment(Qt::AlignCenter);
    // This sheet replaces the one smallLabel set, adding a 1-point rounded border in the same
    // light grey as the text.
    masterFloorTagLabel_->setStyleSheet(
        QStringLiteral("color: %1; border: 1px solid %1; border-radius: 4px;")
            .arg(colorWithHex(kLightGrey).name()));
    // Stays hidden until setComment sees avatarId 0.
    masterFloorTagLabel_->hide();

    detailContentLabel_->setObjectName(QStringLiteral("detailContentLabel"));
    detailContentLabel_->setFont(getFontWith(false, 14));
    // Word wrap with top-left alignment lets the text fill the box that layoutRow sizes from the
    // measured content size.
    detailContentLabel_->setWordWrap(true);
    detailContentLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextColour(detailContentLabel_, kGrey);
    // Only the position is set here. layoutRow reads it back as the origin and applies the width
    // and height itself.
    detailContentLabel_->move(kTextX, kTextY);

    detailLikeBtn_->setObjectName(QStringLiteral("detailLikeBtn"));
    detailLikeBtn_->setAccessibleName(QStringLiteral("赞这条评论"));
    // A 44 × 44 press area from x 268, starting 12 points above the text's top. The picture inside
    // keeps its own size, as set in setLikeImage.
    detailLikeBtn_->setGeometry(268, kTextY - 12, 44, 44);
    detailLikeBtn_->setCursor(Qt::PointingHandCursor);
    detailLikeBtn_->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    // Starts on the not-liked picture, so the button shows one even before any comment is set.
    setLikeImage(QStringLiteral("btn_comment_like"));
    connect(detailLikeBtn_, &QPushButton::clicked, this, &DetailViewCell::detailLikeBtnAction);

    commentSepImg_->setObjectName(QStringLiteral("commentSepImg"));
    commentSepImg_->setStyleSheet(
        QStringLiteral("background: %1;").arg(colorWithHex(kLightGrey).name()));
    layoutRow();
}

// The caller measures the comment text and passes that size here. layoutRow then places everything
// that hangs below the text.
void DetailViewCell::setContentSize(const QSizeF& size) {
    contentSize_ = size;
    layoutRow();
}

// Example: text measured at 200.3 × 35.6 from (54, 18) gives a 201 × 36 box, so textBottom is 54.
// A floor label 56 wide ends at x 110, so the time label starts at 95 and its bottom is 74. That
// puts the separator at y 84 and the tag at the time label's right edge less 15.
void DetailViewCell::layoutRow() {
    const QPoint origin = detailContentLabel_->pos();
    detailContentLabel_->setGeometry(origin.x(), origin.y(),
                                     static_cast<int>(std::ceil(contentSize_.width())),
                                     static_cast<int>(std::ceil(contentSize_.height())));
    const int textBottom = detailContentLabel_->y() + detailContentLabel_->height();
    fitSmallLabel(floorLabel_);
    floorLabel_->move(detailContentLabel_->x(), textBottom);
    fitSmallLabel(timeLabel_);
    timeLabel_->move(floorLabel_->x() + floorLabel_->width() - kLabelRoom, textBottom);
    const int timeBottom = timeLabel_->y() + timeLabel_->height();
    // A 1-point line, 290 wide from x 30, drawn 10 points under the time label.
    commentSepImg_->setGeometry(30, timeBottom + 10, 290, 1);
    // The tag starts kLabelRoom back from the time label's right edge and 1 point lower. Its 30 ×
    // 20 size is fixed.
    masterFloorTagLabel_->setGeometry(timeLabel_->x() + timeLabel_->width() - kLabelRoom,
                                      timeLabel_->y() + 1, 30, 20);
}

// Shares ownership of the list's Comment, so likes made here change the list's copy too. A null
// comment is stored as null, leaves every widget as the previous comment left it, and turns the
// like button into a no-op.
void DetailViewCell::setComment(std::shared_ptr<Comment> comment) {
    comment_ = std::move(comment);
    if (!comment_) return;
    // The avatar picture is looked up by the id's decimal text; for example, id 7 loads the image
    // named "7".
    avatorImageView_->setPixmap(imageNamed(QString::number(comment_->avatarId)));
    masterFloorTagLabel_->setVisible(comment_->avatarId == 0);
    detailContentLabel_->setText(comment_->comment);
    // Any floor but 1 sets grey again. A reused row needs that after showing a pink floor-1
    // comment.
    setTextColour(detailContentLabel_, comment_->floorNum == 1 ? kPink : kGrey);
    floorLabel_->setText(QStringLiteral("%1楼  ·  ").arg(comment_->floorNum));
    timeLabel_->setText(Common::timeIntervalStringFromTime(comment_->createTime));
    showLikeState();
    // The small labels follow their new texts.
    layoutRow();
}

// Precondition: comment_ is not null; both callers check this first. State 1 shows the liked
// picture, while 0 and kOwnComment show the plain one.
void DetailViewCell::showLikeState() {
    // Other states keep the picture the button had.
    const auto state = static_cast<int32_t>(comment_->isOwnZanComment);
    if (state != 0 && state != 1 && state != kOwnComment) return;
    setLikeImage(state == 1 ? QStringLiteral("btn_support_yes")
                            : QStringLiteral("btn_comment_like"));
}

// Loads through the shared cache, so each picture is built once for all rows. The name is kept in
// the button's "imageName" property.
void DetailViewCell::setLikeImage(const QString& name) {
    const QPixmap& image = likeImage(name);
    detailLikeBtn_->setIcon(QIcon(image));
    // Each picture at its own size: the hearts are drawn to match.
    detailLikeBtn_->setIconSize(image.deviceIndependentSize().toSize());
    detailLikeBtn_->setProperty("imageName", name);
}

// Changes happen on the spot. State 0 becomes 1, the button jumps, and the like request is sent.
// State 1 goes back to 0 with no animation and the un-like is sent. kOwnComment only shows an
// alert and sends nothing, and any other value does nothing.
void DetailViewCell::detailLikeBtnAction() {
    if (!comment_) return;
    switch (static_cast<int32_t>(comment_->isOwnZanComment)) {
        case 0:
            Analytics::shared().event(QStringLiteral("some_praise"));
            // The new state is written before showLikeState, which reads it to choose the picture.
            comment_->isOwnZanComment = 1;
            jump(detailLikeBtn_, 2.0, 300);
            showLikeState();
            supportComment();
            break;
        case 1:
            Analytics::shared().event(QStringLiteral("cancel_praise"));
            comment_->isOwnZanComment = 0;
            showLikeState();
            cancleSupportComment();
            break;
        case kOwnComment:
            LogicManager::sharedInstance().showAlertWithMessage(QStringLiteral("不能赞自己..."));
            break;
        default:
            break;
    }
}

void DetailViewCell::supportComment() {
    // Fire and forget: the local change stays whatever the server says.
    DetailRequests::supportComment(comment_->feedId, comment_->commentId,
                                   SupportOperation::LikeComment);
}

// The same request as supportComment, with the un-like operation. comment_ must not be null;
// detailLikeBtnAction checks it before calling.
void DetailViewCell::cancleSupportComment() {
    DetailRequests::supportComment(comment_->feedId, comment_->commentId,
                                   SupportOperation::UnlikeComment);
}
