/*
 * Draws an image as a view of size bounds_ centred at center_ on its canvas, with an affine
 * transform applied about that centre. The widget spans the canvas and lets mouse events through,
 * so all placement happens in mapping(). frameRect, toCanvas and fromCanvas share that matrix, and
 * paintEvent adds the widget's own offset. setFrameWithIdentity sets the frame and clears the
 * transform.
 */
#include "toolkit/controls/TransformedImageView.h"

#include <QPainter>

TransformedImageView::TransformedImageView(QWidget* canvas) : QWidget(canvas) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(canvas->rect());
}

void TransformedImageView::setImage(const QImage& image) {
    image_ = image;
    update();
}

void TransformedImageView::setViewTransform(const QTransform& transform) {
    transform_ = transform;
    update();
}

void TransformedImageView::setFrameWithIdentity(const QRectF& frame) {
    bounds_ = frame.size();
    center_ = frame.center();
    transform_ = QTransform();
    update();
}

QTransform TransformedImageView::mapping() const {
    // Bounds coordinates → about the centre → the transform → into the canvas.
    return QTransform::fromTranslate(-bounds_.width() / 2, -bounds_.height() / 2) * transform_ *
           QTransform::fromTranslate(center_.x(), center_.y());
}

QRectF TransformedImageView::frameRect() const {
    return mapping().mapRect(QRectF(QPointF(0, 0), bounds_));
}

QPointF TransformedImageView::fromCanvas(const QPointF& point) const {
    return mapping().inverted().map(point);
}

QPointF TransformedImageView::toCanvas(const QPointF& point) const {
    return mapping().map(point);
}

void TransformedImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull() || bounds_.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The mapping yields canvas coordinates; shifting by the widget's position turns them into the
    // painter's.
    painter.setTransform(mapping() * QTransform::fromTranslate(-x(), -y()));
    painter.drawImage(QRectF(QPointF(0, 0), bounds_), image_);
}
