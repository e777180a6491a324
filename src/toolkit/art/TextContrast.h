#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// Contrast of text against what is drawn behind it, in the terms of the web's accessibility
// guidelines: relative luminance and the ratio (lighter + 0.05) / (darker + 0.05). Body text
// needs 4.5:1. A textured picture counts by its brightest neighbourhood the size of a cell.
class TextContrast {
  public:
    static constexpr double kBodyText = 4.5;

    static double luminance(const QColor& colour);
    static double ratio(double luminanceA, double luminanceB);
    // The largest mean luminance over the cells (cell × cell pixels) of the region.
    static double brightestLuminance(const QImage& image, const QRect& region, int cell);
    // The lowest ratio of text of that colour to any cell of the region.
    static double worstRatio(const QImage& image, const QRect& region, int cell,
                             const QColor& text);
    // How dark a black veil over the picture (alpha 0…1) must be at least for white text in
    // the region to keep the ratio: 0 for a picture dark enough as it is.
    static double veilForWhiteText(const QImage& image, const QRect& region, int cell,
                                   double wanted = kBodyText);
};
