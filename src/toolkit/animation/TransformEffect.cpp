/*
 * Paints a widget's pixmap scaled about its own centre and multiplied by an opacity. Both values
 * are exposed as animatable properties.
 */
#include "toolkit/animation/TransformEffect.h"

#include <QPainter>
#include <algorithm>

void TransformEffect::setScale(qreal scale) {
    scale_ = scale;
    // A scale change alters the drawn bounds, so Qt recomputes them before repainting. An opacity
    // change only needs a repaint.
    updateBoundingRect();
    update();
}

void TransformEffect::setOpacity(qreal opacity) {
    opacity_ = std::clamp<qreal>(opacity, 0, 1);
    update();
}

QRectF TransformEffect::boundingRectFor(const QRectF& rect) const {
    // Shrinking stays inside the source rectangle, so only growth enlarges the bounds. For
    // example, 100×40 at scale 1.1 becomes 110×44 around the same centre.
    if (scale_ <= 1) return rect;
    const QPointF centre = rect.center();
    const QSizeF size = rect.size() * scale_;
    return {centre - QPointF(size.width() / 2, size.height() / 2), size};
}

void TransformEffect::draw(QPainter* painter) {
    QPoint offset;
    // NoPad keeps the pixmap at the widget's own size. A null pixmap draws nothing.
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset, NoPad);
    if (source.isNull()) return;
    const QRectF area(offset, source.deviceIndependentSize());
    const QPointF centre = area.center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->setOpacity(painter->opacity() * opacity_);
    // Translate, scale, translate back: this scales about the centre rather than the origin.
    painter->translate(centre);
    painter->scale(scale_, scale_);
    painter->translate(-centre);
    painter->drawPixmap(offset, source);
    painter->restore();
}
