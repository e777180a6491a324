/*
 * Places pages side by side at i × width − offset, with the offset clamped to the pages. A press
 * stops any settling and records where it began; moves set the offset from the press offset plus
 * finger travel and sample its speed; a release picks a page and animates to it with settle_,
 * whose values drive setContentOffset() and whose end reports didEndDecelerating.
 */
#include "toolkit/lists/PagingScrollView.h"

#include <QMouseEvent>
#include <QVariantAnimation>
#include <cmath>

PagingScrollView::PagingScrollView(QWidget* parent)
    : QWidget(parent), settle_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("pagingScrollView"));
    settle_->setDuration(kSettleMillis);
    settle_->setEasingCurve(QEasingCurve::OutCubic);
    connect(settle_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setContentOffset(value.toDouble()); });
    connect(settle_, &QVariantAnimation::finished, this, [this] {
        if (didEndDecelerating) didEndDecelerating(*this);
    });
}

void PagingScrollView::addPage(QWidget* page) {
    page->setParent(this);
    page->show();
    pages_.push_back(page);
    layoutPages();
}

// Example: 3 pages 320 wide give 640.
double PagingScrollView::maxOffset() const {
    return std::max(0, pageCount() - 1) * static_cast<double>(width());
}

void PagingScrollView::setContentOffset(double x) {
    offset_ = std::clamp(x, 0.0, maxOffset());  // no bounce at either end
    layoutPages();
}

int PagingScrollView::currentPage() const {
    // Truncates; example: offset 479 at width 320 gives page 1.
    return width() > 0 ? static_cast<int>(offset_ / width()) : 0;
}

void PagingScrollView::scrollToPage(int page, bool animated) {
    // The page is clamped to the existing pages, so page −1 gives 0.
    const double target =
        std::clamp(page, 0, std::max(0, pageCount() - 1)) * static_cast<double>(width());
    settle_->stop();
    if (!animated) {
        setContentOffset(target);
        return;
    }
    settle_->setStartValue(offset_);
    settle_->setEndValue(target);
    settle_->start();
}

void PagingScrollView::layoutPages() {
    for (std::size_t i = 0; i < pages_.size(); ++i)
        pages_[i]->setGeometry(
            static_cast<int>(std::lround(static_cast<double>(i) * width() - offset_)), 0, width(),
            height());
}

void PagingScrollView::resizeEvent(QResizeEvent*) {
    // Keep showing the same page.
    const int page = currentPage();
    // Example: page 1 at width 320 becomes offset 480 after a resize to 480.
    offset_ = page * static_cast<double>(width());
    layoutPages();
}

void PagingScrollView::mousePressEvent(QMouseEvent* event) {
    settle_->stop();
    dragging_ = true;
    pressX_ = lastX_ = event->position().x();
    pressOffset_ = offset_;
    lastTime_ = MainQueue::shared().now();
    velocity_ = 0;
}

void PagingScrollView::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) return;
    const double x = event->position().x();
    const double now = MainQueue::shared().now();
    // Positive when the finger moves left, toward the next page; there is no sample when the clock
    // has not advanced.
    if (now > lastTime_) velocity_ = (lastX_ - x) / (now - lastTime_);
    lastX_ = x;
    lastTime_ = now;
    setContentOffset(pressOffset_ + (pressX_ - x));
}

void PagingScrollView::mouseReleaseEvent(QMouseEvent* event) {
    if (!dragging_) return;
    // The release point is applied as the last move.
    mouseMoveEvent(event);
    dragging_ = false;
    const int startPage = width() > 0 ? static_cast<int>(std::lround(pressOffset_ / width())) : 0;
    int target = width() > 0 ? static_cast<int>(std::lround(offset_ / width())) : 0;
    // Example: width 320, started on page 0, released at offset 100 (rounds to 0) at 500 points/s:
    // the page turns to 1.
    if (velocity_ > kFlickSpeed) target = std::max(target, startPage + 1);
    if (velocity_ < -kFlickSpeed) target = std::min(target, startPage - 1);
    scrollToPage(target, true);
}
