/*
 * Draws the editor's dimming overlay. setCropRect paints a black mask with a clear, outlined crop
 * square into an image and shows it through a label that fills the widget. The opacity effect then
 * lightens the whole widget at once. The label is made on the first call; later calls only swap
 * its pixmap.
 */
#include "screens/compose/ImageEditorFrameView.h"

#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>

ImageEditorFrameView::ImageEditorFrameView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frameView"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* opacity = new QGraphicsOpacityEffect(this);
    opacity->setOpacity(kOpacity);
    setGraphicsEffect(opacity);
}

void ImageEditorFrameView::setCropRect(const QRectF& cropRect) {
    // A repeat call with the same square skips the redraw, but only once a mask exists.
    if (cropRect == cropRect_ && !mask_.isNull()) return;
    cropRect_ = cropRect;
    // The mask is sized from the widget at the time of the call, at twice the pixels, while the
    // label keeps the geometry it got when it was made.
    mask_ = QImage(size() * 2, QImage::Format_ARGB32_Premultiplied);
    mask_.setDevicePixelRatio(2);
    mask_.fill(Qt::black);
    QPainter painter(&mask_);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(255, 255, 255, 128), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(cropRect);
    // The square's pixels are replaced, not blended: fully clear.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(cropRect.adjusted(1, 1, -1, -1), Qt::transparent);
    painter.end();
    if (!imageView_) {
        imageView_ = new QLabel(this);
        imageView_->setObjectName(QStringLiteral("maskView"));
        imageView_->setAttribute(Qt::WA_TransparentForMouseEvents);
        imageView_->setGeometry(rect());
        imageView_->setScaledContents(true);
        imageView_->show();
    }
    imageView_->setPixmap(QPixmap::fromImage(mask_));
}
