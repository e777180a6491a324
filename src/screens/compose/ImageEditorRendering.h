#pragma once

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QTransform>

// The image editor's pictures, free of widgets so they can run on a worker thread: the start
// frame of a photo, its display copy and preview, and the final rendering of what lies inside
// the crop square.
namespace ImageEditorRendering {

constexpr int kDisplaySide = 1024;
constexpr int kPreviewWidth = 120;

// The photo's frame before any gesture: as wide as the crop for a portrait photo (as high for
// a landscape one), the other side in proportion, centred on the crop.
QRectF startFrame(const QSizeF& sourceSize, const QRectF& cropRect);

// A copy of the image at the size given, drawn at low or high interpolation quality.
QImage newScaledImage(const QImage& image, const QSize& size, bool smooth);
// The display copy: 1024 wide, high in proportion.
QImage displayCopy(const QImage& source);
// The preview when none was given: the source itself up to 1024 × 1024, else 120 wide.
QImage previewFor(const QImage& source);

// What lay inside the crop square on the screen, rendered at outputWidth pixels wide (the
// source's width when 0): the image view's transform applied to the source drawn over its
// bounds, about the crop's centre. A fresh image: none of the source's metadata comes along.
QImage newTransformedImage(const QTransform& transform, const QImage& source, double outputWidth,
                           const QSizeF& cropSize, const QSizeF& imageViewSize);

}  // namespace ImageEditorRendering
