/*
 * Draws coach-mark pictures on transparent pixmaps. Each pixmap is sized in device pixels and
 * given the pixel ratio, so painting happens in points. The bubble and the tail share one colour,
 * and the tail's base runs 4 points into the bubble, so together they read as one shape. The paint
 * functions can also draw straight into any painter.
 */
#include "toolkit/art/TipArt.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

QPixmap canvas(const QSize& points, qreal pixelRatio) {
    // The ratio is at least 1, and ceil keeps a fractional size from cropping: 21 points at 1.5
    // become 32 pixels.
    const qreal ratio = std::max<qreal>(1, pixelRatio);
    QPixmap pixmap(QSize(static_cast<int>(std::ceil(points.width() * ratio)),
                         static_cast<int>(std::ceil(points.height() * ratio))));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

}  // namespace

QColor TipArt::bubbleColour() {
    return {0x2B, 0x1B, 0x2A};
}

void TipArt::paintBubble(QPainter& painter, const QSizeF& size) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bubbleColour());
    // The radius is capped at half the shorter side, so a thin bubble becomes a pill.
    const double radius = std::min({kRadius, size.width() / 2, size.height() / 2});
    painter.drawRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
}

QPixmap TipArt::bubble(const QSize& points, qreal pixelRatio) {
    QPixmap pixmap = canvas(points, pixelRatio);
    QPainter painter(&pixmap);
    paintBubble(painter, QSizeF(points));
    return pixmap;
}

QPixmap TipArt::tail(const QSize& points, const Tail& tail, qreal pixelRatio) {
    QPixmap pixmap = canvas(points, pixelRatio);
    QPainter painter(&pixmap);
    paintTail(painter, tail);
    return pixmap;
}

void TipArt::paintTail(QPainter& painter, const Tail& tail) {
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(bubbleColour());
    const double half = kTailHalfWidth;
    // The 16-point base is centred as near the point as it can be while staying within its bounds.
    // With bounds 20 … 200 and the point at 10, low is 28, so the base centre is 28. When the
    // bounds are narrower than the base, it follows the point.
    const double low = tail.baseMinX + half, high = tail.baseMaxX - half;
    const double base = low <= high ? std::clamp(tail.pointX, low, high) : tail.pointX;
    // Into the bubble: down for a tail that points up, up for one that points down.
    const double join = tail.pointY < tail.baseY ? tail.baseY + 4 : tail.baseY - 4;
    QPainterPath path;
    path.moveTo(base - half, join);
    path.lineTo(base - half, tail.baseY);
    // A slightly rounded point, so it does not look like a needle.
    const double towards = tail.pointY < tail.baseY ? 1.5 : -1.5;
    // The tip stops 1.5 points short of the point, and the curve bends through it to round the
    // end.
    path.lineTo(tail.pointX - 1.2, tail.pointY + towards);
    path.quadTo(tail.pointX, tail.pointY, tail.pointX + 1.2, tail.pointY + towards);
    path.lineTo(base + half, tail.baseY);
    path.lineTo(base + half, join);
    path.closeSubpath();
    painter.drawPath(path);
}
