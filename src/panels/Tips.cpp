/*
 * A coach mark: a 320-wide bubble with text and an OK button, plus a pointer, a sub-title chip and
 * a sub-picture that may stand above or below the bubble. Those three labels are children of the
 * tip's parent when there is one, so they are not clipped to the tip. Each keeps its frame in tip
 * coordinates in the frameInTip property, and placeOutside maps that frame through the tip's pos,
 * again on every move and show. customTipsViewWithPoint lays them out by kind, then drawPointer
 * draws a tail from the bubble toward what the tip names.
 */
#include "panels/Tips.h"

#include <QLabel>
#include <QMoveEvent>
#include <QPushButton>

#include "services/LogicManager.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/IconArt.h"
#include "toolkit/art/Images.h"
#include "toolkit/art/TipArt.h"
#include "toolkit/controls/BalancedLabel.h"
#include "toolkit/controls/PillButton.h"

namespace {

// The bubble inside the tip; the pointer's tail joins it.
const QRect kBubble(8, 0, 304, 68);
// Horizontal padding inside the sub-title chip's stylesheet.
constexpr int kChipPadding = 4;

// The part of a picture that is drawn on, in points.
QRectF drawnPart(const QPixmap& picture) {
    // Scans every pixel for alpha over 40 and keeps the bounding box; with none found it returns
    // the picture's whole size. The pixel bounds are divided by the device pixel ratio. Worked: at
    // ratio 2, pixels 10 to 29 become a box starting at 5 that is 10 points wide.
    const QImage image = picture.toImage();
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 40) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    if (right < 0) return QRectF(QPointF(0, 0), picture.deviceIndependentSize());
    const qreal ratio = picture.devicePixelRatio();
    return {left / ratio, top / ratio, (right - left + 1) / ratio, (bottom - top + 1) / ratio};
}

}  // namespace

// The pointer, sub-title and sub-picture go to the parent when there is one, otherwise to the tip
// itself.
Tips::Tips(QWidget* parent)
    : QWidget(parent),
      tipsBG_(new QLabel(this)),
      contentLabel_(new BalancedLabel(this)),
      tipStandImage_(new QLabel(parent ? parent : this)),
      tipSubtitile_(new QLabel(parent ? parent : this)),
      tipSubImage_(new QLabel(parent ? parent : this)),
      okBtn_(new PillButton(QStringLiteral("我知道了"), PillButton::Style::Filled, this)) {
    setObjectName(QStringLiteral("tip"));
    // A slim bubble: the pointer stands just above it (y < 0) or just under it.
    resize(320, kBubble.height());
    tipsBG_->setObjectName(QStringLiteral("tipsBG"));
    tipsBG_->setGeometry(kBubble);
    // Drawn at the device pixel ratio so the bubble stays sharp.
    tipsBG_->setPixmap(TipArt::bubble(kBubble.size(), devicePixelRatioF()));
    contentLabel_->setObjectName(QStringLiteral("contentLabel"));
    contentLabel_->setGeometry(22, 4, 192, 60);
    contentLabel_->setAlignment(Qt::AlignCenter);
    contentLabel_->setFont(getFontWith(false, 13));
    contentLabel_->setStyleSheet(QStringLiteral("color: #F88BB5; background: transparent;"));
    contentLabel_->setText(QStringLiteral("点一下爱心，给她一个赞吧"));
    okBtn_->setObjectName(QStringLiteral("okBtn"));
    okBtn_->setAccessibleName(QStringLiteral("我知道了"));
    okBtn_->setFont(getFontWith(true, 13));
    okBtn_->setGeometry(224, 18, 78, 32);
    connect(okBtn_, &QPushButton::clicked, this, &Tips::tipsOkBtnAction);

    tipStandImage_->setObjectName(QStringLiteral("tipStandImage"));
    // The default pointer stands 28 above the bubble (y −28), so it points up.
    placeOutside(tipStandImage_, QRect(20, -28, 36, 28));
    tipSubtitile_->setObjectName(QStringLiteral("tipSubtitile"));
    tipSubtitile_->setFont(getFontWith(false, kSubTitleFontSize));
    // Pink on a white chip: the origin label the tip names, readable over the blur.
    tipSubtitile_->setStyleSheet(
        QStringLiteral("color: #D0246C; background: white; border-radius: 4px; padding: 1px %1px;")
            .arg(kChipPadding));
    // Hidden until a kind needs them; drawPointer only aims at visible ones.
    tipSubtitile_->hide();
    tipSubImage_->setObjectName(QStringLiteral("tipSubImage"));
    tipSubImage_->hide();
    // −1 draws the tail straight out of the default pointer.
    drawPointer(-1);
}

void Tips::setContentStr(const QString& text) {
    contentStr_ = text;
    contentLabel_->setText(text);
}

// Stores the frame, then maps it: a part inside the tip uses it as is, while one in the overlay is
// shifted by the tip's pos. Worked: with the tip at (0, 300), the frame (20, −28, 36, 28) lands at
// (20, 272). raise keeps the part above the tip when they are siblings.
void Tips::placeOutside(QWidget* part, const QRect& frameInTip) {
    part->setProperty("frameInTip", frameInTip);
    part->setGeometry(frameInTip.translated(part->parentWidget() == this ? QPoint() : pos()));
    part->raise();
}

// Only parts that were placed at least once carry the property, so those are the only ones moved.
void Tips::followTip() {
    for (QWidget* part :
         {static_cast<QWidget*>(tipStandImage_), static_cast<QWidget*>(tipSubtitile_),
          static_cast<QWidget*>(tipSubImage_)})
        if (part->property("frameInTip").isValid()) placeOutside(part, frameInTip(part));
}

void Tips::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // Keeps the outside parts beside the tip after every move.
    followTip();
}

void Tips::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Repeated on show so the parts match wherever the tip stands when it appears.
    followTip();
}

// IconArt is tried first. If it gives nothing, the named image is scaled to the frame's pixel
// size, ignoring aspect. The drawn part is stored in tip coordinates for drawPointer to aim at.
void Tips::showSubImage(const QString& name, const QRect& frame) {
    // Drawn at the size the tip gives it, so the copy is the control's own size.
    QPixmap picture = IconArt::pixmap(name, frame.size(), devicePixelRatioF());
    if (picture.isNull())
        picture = imageNamed(name).scaled(frame.size() * devicePixelRatioF(), Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation);
    picture.setDevicePixelRatio(devicePixelRatioF());
    tipSubImage_->setPixmap(picture);
    tipSubImage_->setProperty("drawnPart", drawnPart(picture).translated(frame.topLeft()));
    placeOutside(tipSubImage_, frame);
    tipSubImage_->show();
}

void Tips::drawPointer(double targetX) {
    // The tail points at the middle of what the tip names (its picture or sub-title), or
    // straight out of the pointer's place when it names nothing.
    const QRect pointer = frameInTip(tipStandImage_);
    // With no target the tail leaves from the pointer's middle. Worked: a frame from x 20, 36
    // wide, gives 37 + 0.5 = 37.5.
    if (targetX < 0) targetX = pointer.center().x() + 0.5;
    // The pointer is "up" when its top is above the bubble's top at 0.
    const bool up = pointer.top() < kBubble.top();
    // The tail's end starts 2 points in from the pointer's far edge and is then moved to just past
    // the sub-picture's drawn part or the sub-title. The sub-title wins when both are visible, and
    // the result is clamped to 1 through height − 1.
    double pointY = up ? 2 : pointer.height() - 2;
    if (!tipSubImage_->isHidden()) {
        const QRectF drawn = tipSubImage_->property("drawnPart").toRectF();
        if (!drawn.isEmpty())
            pointY = up ? drawn.bottom() + 2 - pointer.top() : drawn.top() - 2 - pointer.top();
    }
    if (!tipSubtitile_->isHidden())
        pointY = up ? frameInTip(tipSubtitile_).bottom() + 3 - pointer.top()
                    : frameInTip(tipSubtitile_).top() - 2 - pointer.top();
    pointY = std::clamp(pointY, 1.0, pointer.height() - 1.0);
    // The bubble edge in pointer coordinates: for the default pointer, 0 − (−28) = 28, its bottom.
    const double baseY = up ? kBubble.top() - pointer.top() : kBubble.bottom() + 1 - pointer.top();
    // The last two values bound the tail's base to the bubble's straight edge, inside the corner
    // radius, in pointer coordinates.
    const TipArt::Tail tail{targetX - pointer.left(), pointY, baseY,
                            kBubble.left() + TipArt::kRadius - pointer.left(),
                            kBubble.right() + 1 - TipArt::kRadius - pointer.left()};
    tipStandImage_->setPixmap(TipArt::tail(pointer.size(), tail, devicePixelRatioF()));
}

// The pointer keeps its size and moves to the point. Kind 0 puts a picture under it, inset 8;
// kinds 2 and 3 put a sub-title chip under it and make the pointer as wide as the measured text.
// Kind 4 makes the pointer 160 wide and names nothing, kind 5 puts a picture 33 above the
// pointer's top, and other kinds only move it.
void Tips::customTipsViewWithPoint(const QPoint& point, int tipType, const QString& subTitle,
                                   const QString& subImageStr, const QSize& subImageSize) {
    QRect pointer(point, frameInTip(tipStandImage_).size());
    double target = -1;
    switch (tipType) {
        case 0: {
            tipSubtitile_->hide();
            // Worked: a 36 x 28 pointer at (40, 100) has bottom 127, so the picture's frame starts
            // at (48, 128).
            const QRect frame(QPoint(pointer.left() + 8, pointer.bottom() + 1), subImageSize);
            showSubImage(subImageStr, frame);
            target = frame.left() + frame.width() / 2.0;
            break;
        }
        case 2:
        case 3: {
            const QSizeF text = LogicManager::calculateCGSizeWith(
                subTitle, 20, 90, getFontWith(false, kSubTitleFontSize));
            pointer.setWidth(qRound(text.width()));
            tipSubtitile_->setText(subTitle);
            tipSubtitile_->adjustSize();
            const QRect frame(QPoint(pointer.left(), pointer.bottom() + 1), tipSubtitile_->size());
            placeOutside(tipSubtitile_, frame);
            tipSubtitile_->show();
            tipSubImage_->hide();
            target = frame.left() + frame.width() / 2.0;
            break;
        }
        case 4:
            pointer.setWidth(160);
            tipSubtitile_->hide();
            tipSubImage_->hide();
            break;
        case 5: {
            tipSubtitile_->hide();
            const QRect frame(QPoint(pointer.left(), pointer.top() - 33), subImageSize);
            showSubImage(subImageStr, frame);
            target = frame.left() + frame.width() / 2.0;
            break;
        }
        default:
            break;
    }
    // Placed after the kind's parts so drawPointer reads the new frames.
    placeOutside(tipStandImage_, pointer);
    drawPointer(target);
}

// Only runs the opener's handler if one is set; the tip does not close itself.
void Tips::tipsOkBtnAction() {
    if (handleTipsOKBtnActionBlock) handleTipsOKBtnActionBlock();
}
