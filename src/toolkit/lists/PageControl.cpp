/*
 * Draws one dot per page, centred in the widget, the current dot in its own colour; each setter
 * clamps or stores its value and asks for a repaint.
 */
#include "toolkit/lists/PageControl.h"

#include <QPainter>

namespace {
constexpr double kDot = 7;
constexpr double kGap = 9;
}  // namespace

PageControl::PageControl(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageControl"));
    // Mouse events pass through to the widgets beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PageControl::setNumberOfPages(int count) {
    count_ = std::max(0, count);
    // A shrinking count pulls the current page back into range; with no pages it is 0.
    current_ = std::clamp(current_, 0, std::max(0, count_ - 1));
    update();
}

void PageControl::setCurrentPage(int page) {
    current_ = std::clamp(page, 0, std::max(0, count_ - 1));
    update();
}

void PageControl::setCurrentPageIndicatorTintColor(const QColor& colour) {
    currentColour_ = colour;
    update();
}

void PageControl::setPageIndicatorTintColor(const QColor& colour) {
    otherColour_ = colour;
    update();
}

QSize PageControl::sizeHint() const {
    // Example: 3 pages give 3 × 7 + 2 × 9 + 8 = 47 wide, always 36 high.
    return {static_cast<int>(count_ * kDot + std::max(0, count_ - 1) * kGap) + 8, 36};
}

void PageControl::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double total = count_ * kDot + std::max(0, count_ - 1) * kGap;
    // Starts the row so that it sits centred across the width.
    double x = (width() - total) / 2;
    for (int i = 0; i < count_; ++i) {
        painter.setBrush(i == current_ ? currentColour_ : otherColour_);
        painter.drawEllipse(QRectF(x, (height() - kDot) / 2, kDot, kDot));
        x += kDot + kGap;
    }
}
