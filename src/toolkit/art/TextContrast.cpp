/*
 * Measures how well text stands out from a picture, using relative luminance and contrast ratio.
 * cellsOf cuts the region into cell-sized squares and samples each one sparsely, and
 * cellLuminances averages each cell's luminance, optionally after a black veil. worstRatio and
 * veilForWhiteText work from those cell means. The veil is found by bisection over its alpha.
 */
#include "toolkit/art/TextContrast.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// The sRGB transfer curve: linear below 0.04045, a 2.4 power above it.
double linear(double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Built once, on the first call, then shared by every luminance lookup.
const std::array<double, 256>& linearTable() {
    static const std::array<double, 256> table = [] {
        std::array<double, 256> t{};
        for (int v = 0; v < 256; ++v)
            t[static_cast<std::size_t>(v)] = linear(v / 255.0);
        return t;
    }();
    return table;
}

// Pixels of each cell, sampled a few to a cell side.
std::vector<std::vector<QRgb>> cellsOf(const QImage& source, const QRect& region, int cell) {
    // Converting to RGB32 lets each scanline be read as QRgb words, whatever the source format.
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    const QRect inside = region.intersected(image.rect());
    std::vector<std::vector<QRgb>> cells;
    // A region wholly outside the image gives no cells: brightest then returns 0 and worstRatio
    // returns 21.
    if (inside.isEmpty()) return cells;
    cell = std::max(1, cell);
    // With cell 16 the step is 4, so a full cell gives 4 × 4 = 16 samples; cells on the edge give
    // fewer.
    const int step = std::max(1, cell / 4);
    for (int top = inside.top(); top <= inside.bottom(); top += cell)
        for (int left = inside.left(); left <= inside.right(); left += cell) {
            std::vector<QRgb> samples;
            for (int y = top; y < std::min(top + cell, inside.bottom() + 1); y += step) {
                const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
                for (int x = left; x < std::min(left + cell, inside.right() + 1); x += step)
                    samples.push_back(line[x]);
            }
            cells.push_back(std::move(samples));
        }
    return cells;
}

// Each cell's mean luminance once every channel is scaled by `keep` (a black veil of
// 1 - keep).
std::vector<double> cellLuminances(const std::vector<std::vector<QRgb>>& cells, double keep) {
    // Each channel value's light after the veil, looked up rather than computed per pixel.
    const auto& linear = linearTable();
    std::array<double, 256> veiled{};
    for (int v = 0; v < 256; ++v)
        veiled[static_cast<std::size_t>(v)] =
            linear[static_cast<std::size_t>(std::lround(v * keep))];
    std::vector<double> means;
    means.reserve(cells.size());
    for (const auto& samples : cells) {
        double sum = 0;
        for (const QRgb pixel : samples)
            sum += 0.2126 * veiled[static_cast<std::size_t>(qRed(pixel))] +
                   0.7152 * veiled[static_cast<std::size_t>(qGreen(pixel))] +
                   0.0722 * veiled[static_cast<std::size_t>(qBlue(pixel))];
        if (!samples.empty()) means.push_back(sum / static_cast<double>(samples.size()));
    }
    return means;
}

double brightest(const std::vector<std::vector<QRgb>>& cells, double keep) {
    const std::vector<double> means = cellLuminances(cells, keep);
    return means.empty() ? 0 : *std::max_element(means.begin(), means.end());
}

}  // namespace

double TextContrast::luminance(const QColor& colour) {
    return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) +
           0.0722 * linear(colour.blueF());
}

double TextContrast::ratio(double luminanceA, double luminanceB) {
    const auto [darker, lighter] = std::minmax(luminanceA, luminanceB);
    return (lighter + 0.05) / (darker + 0.05);
}

double TextContrast::brightestLuminance(const QImage& image, const QRect& region, int cell) {
    return brightest(cellsOf(image, region, cell), 1.0);
}

double TextContrast::worstRatio(const QImage& image, const QRect& region, int cell,
                                const QColor& text) {
    const std::vector<double> means = cellLuminances(cellsOf(image, region, cell), 1.0);
    // 21 is the highest ratio possible: 1.05 / 0.05.
    if (means.empty()) return 21;
    const auto [darkest, lightest] = std::minmax_element(means.begin(), means.end());
    const double own = luminance(text);
    return std::min(ratio(own, *darkest), ratio(own, *lightest));
}

double TextContrast::veilForWhiteText(const QImage& image, const QRect& region, int cell,
                                      double wanted) {
    // White has luminance 1, so (1.05) / (L + 0.05) ≥ wanted gives this bound. For 4.5 that is
    // about 0.183.
    const double limit = 1.05 / wanted - 0.05;  // the brightest background white text allows
    const auto cells = cellsOf(image, region, cell);
    if (brightest(cells, 1.0) <= limit) return 0;
    // High stays dark enough throughout: at alpha 1 every cell has luminance 0. Brightness only
    // falls as alpha rises, so halving the interval converges.
    double low = 0, high = 1;  // alpha: too light, dark enough
    // Fourteen halvings narrow the interval to 1/16384. Returning high gives a veil that still
    // meets the ratio.
    for (int i = 0; i < 14; ++i) {
        const double alpha = (low + high) / 2;
        (brightest(cells, 1 - alpha) <= limit ? high : low) = alpha;
    }
    return high;
}
