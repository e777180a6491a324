/*
 * Image maths for the editor that works only on the values passed in. It gives the photo's first
 * frame around the crop square and the scaled display and preview copies. It also renders the
 * final crop by replaying the view's transform onto a new bitmap.
 */
#include "screens/compose/ImageEditorRendering.h"

#include <QPainter>
#include <cmath>

namespace ImageEditorRendering {

QRectF startFrame(const QSizeF& sourceSize, const QRectF& cropRect) {
    if (sourceSize.isEmpty()) return cropRect;
    // With a 320 square crop, a 300 × 600 photo (aspect 2) gets a 320 × 640 frame and a 600 × 300
    // one (aspect 0.5) a 640 × 320 frame; a square photo takes the second branch and fits exactly.
    const double aspect = sourceSize.height() / sourceSize.width();
    QSizeF size = aspect > 1 ? QSizeF(cropRect.width(), cropRect.width() * aspect)
                             : QSizeF(cropRect.height() / aspect, cropRect.height());
    QRectF frame(QPointF(0, 0), size);
    frame.moveCenter(cropRect.center());
    return frame;
}

QImage newScaledImage(const QImage& image, const QSize& size, bool smooth) {
    if (image.isNull() || size.isEmpty()) return {};
    return image.scaled(size, Qt::IgnoreAspectRatio,
                        smooth ? Qt::SmoothTransformation : Qt::FastTransformation);
}

QImage displayCopy(const QImage& source) {
    if (source.isNull()) return {};
    const double aspect = static_cast<double>(source.height()) / source.width();
    // Small photos are scaled up too: 2048 × 1536 gives 1024 × 768, and the height never drops
    // below 1.
    return newScaledImage(source, QSize(kDisplaySide, std::max(1, qRound(kDisplaySide * aspect))),
                          false);
}

QImage previewFor(const QImage& source) {
    if (source.isNull()) return {};
    // A source over 1024 on only one side is still shrunk; for example, 3000 × 2000 gives a 120 ×
    // 80 preview.
    if (source.width() <= kDisplaySide && source.height() <= kDisplaySide) return source;
    const double aspect = static_cast<double>(source.height()) / source.width();
    return newScaledImage(source, QSize(kPreviewWidth, std::max(1, qRound(kPreviewWidth * aspect))),
                          false);
}

QImage newTransformedImage(const QTransform& transform, const QImage& source, double outputWidth,
                           const QSizeF& cropSize, const QSizeF& imageViewSize) {
    if (source.isNull() || cropSize.isEmpty() || imageViewSize.isEmpty()) return {};
    // The output takes the crop's aspect, not the source's: a 2000-wide source under a 320 × 320
    // crop gives a 2000 × 2000 image, drawn at 6.25 pixels per crop point.
    const double width = outputWidth > 0 ? outputWidth : source.width();
    const double height = width * cropSize.height() / cropSize.width();
    // A new bitmap of its own: no text, colour profile or other metadata of the source.
    QImage output(std::max(1, qRound(width)), std::max(1, qRound(height)),
                  QImage::Format_ARGB32_Premultiplied);
    output.fill(Qt::transparent);
    QPainter painter(&output);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Crop-square points → output pixels; the crop's centre is where the view's centre sat.
    painter.scale(width / cropSize.width(), height / cropSize.height());
    painter.translate(cropSize.width() / 2, cropSize.height() / 2);
    // Combined with true, the view transform acts on the image before the centring and scaling set
    // above.
    painter.setTransform(transform, true);
    painter.drawImage(QRectF(-imageViewSize.width() / 2, -imageViewSize.height() / 2,
                             imageViewSize.width(), imageViewSize.height()),
                      source);
    painter.end();
    return output;
}

}  // namespace ImageEditorRendering
