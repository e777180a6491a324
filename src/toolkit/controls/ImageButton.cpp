/*
 * Draws buttons that are only a pixmap, stretched over the whole rect. The highlighted pixmap is
 * used while the button is held down. The name-based constructor loads both pictures by name and
 * hands them to the pixmap one.
 */
#include "toolkit/controls/ImageButton.h"

#include <QPainter>

#include "toolkit/art/Images.h"

ImageButton::ImageButton(const QString& image, const QString& highlightedImage, QWidget* parent)
    : ImageButton(imageNamed(image), imageNamed(highlightedImage), parent) {}

ImageButton::ImageButton(const QPixmap& image, const QPixmap& highlightedImage, QWidget* parent)
    : QPushButton(parent), normal_(image), highlighted_(highlightedImage) {
    setFlat(true);
    setCursor(Qt::PointingHandCursor);
}

void ImageButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // A null highlighted picture falls back to the normal one. With both null, nothing is painted.
    const QPixmap& picture = isDown() && !highlighted_.isNull() ? highlighted_ : normal_;
    if (!picture.isNull()) painter.drawPixmap(rect(), picture);
}
