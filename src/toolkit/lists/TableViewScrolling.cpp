// How a table moves: offsets (set at once or slid there), touch drags and flicks, the pull
// past the top (refresh control or bounce), and switching scrolling off.
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "toolkit/lists/KineticScroller.h"
#include "toolkit/lists/RefreshControl.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewDelegate.h"

namespace {
// Past the top, the pull grows at this fraction of the finger's travel. dragBy() divides by it to
// turn a pull back into travel.
constexpr double kPullResistance = 0.5;
// How long the pull takes to settle to its end value, in milliseconds.
constexpr int kPullSettleMillis = 250;
}  // namespace

// The kinetic scroller runs only while both kinetic scrolling and scrolling are on, so either
// switch recomputes that.
void TableView::setKineticScrolling(bool enabled) {
    kinetic_ = enabled;
    scroller_->setEnabled(kinetic_ && scrollEnabled_);
}

void TableView::setScrollEnabled(bool enabled) {
    scrollEnabled_ = enabled;
    scroller_->setEnabled(kinetic_ && scrollEnabled_);
    // Switching scrolling off also halts a flick that is still moving.
    if (!enabled) scroller_->stopDeceleration();
}

bool TableView::isDragging() const {
    return scroller_->isDragging();
}
bool TableView::isDecelerating() const {
    return scroller_->isDecelerating();
}

// Offsets are the vertical scroll bar's integer value. Any fraction below a point is held in
// offsetCarry_.
double TableView::contentOffset() const {
    return verticalScrollBar()->value();
}

double TableView::maxContentOffset() const {
    return verticalScrollBar()->maximum();
}

// A direct jump ends any slide and drops the carried fraction.
void TableView::setContentOffset(double y) {
    if (scrollAnimation_) scrollAnimation_->stop();
    const bool carried = offsetCarry_ != 0;
    offsetCarry_ = 0;
    const double before = contentOffset();
    applyContentOffset(y);
    // Setting an unchanged scroll bar value changes nothing, so when a carry was dropped the rows
    // are laid out here explicitly.
    if (carried && contentOffset() == before) layoutVisibleRows();
}

void TableView::applyContentOffset(double y) {
    // The value is rounded to a whole point. QScrollBar clamps it to its range, so contentOffset()
    // can differ from y afterwards.
    verticalScrollBar()->setValue(static_cast<int>(std::lround(y)));
}

void TableView::setContentOffset(double y, bool animated) {
    if (!animated) return setContentOffset(y);
    if (!scrollAnimation_) {
        // From 0 to 1 eased: the ends are kept apart, so that a correction can move them.
        scrollAnimation_ = new QVariantAnimation(this);
        scrollAnimation_->setDuration(kScrollAnimationMillis);
        scrollAnimation_->setEasingCurve(QEasingCurve::OutCubic);
        scrollAnimation_->setStartValue(0.0);
        scrollAnimation_->setEndValue(1.0);
        connect(scrollAnimation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { slideStep(value.toDouble()); });
    }
    scrollAnimation_->stop();
    scroller_->stopDeceleration();
    scrollTarget_.reset();
    // The slide starts from the exact position, carry included, and its target is clamped to the
    // scroll range. scrollTarget_ is cleared above and set again by scrollToRowAtIndexPath() after
    // this call returns.
    scrollFrom_ = contentOffset() + offsetCarry_;
    scrollTo_ = std::clamp(y, 0.0, maxContentOffset());
    scrollAnimation_->start();
}

// Progress is the eased 0 to 1 value. The ends are read at each step because corrections may have
// moved them. Example: from 100 to 300 at 0.5 gives 200.
void TableView::slideStep(double progress) {
    offsetCarry_ = 0;
    applyContentOffset(scrollFrom_ + (scrollTo_ - scrollFrom_) * progress);
}

bool TableView::isScrollAnimating() const {
    return scrollAnimation_ && scrollAnimation_->state() == QAbstractAnimation::Running;
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath) {
    scrollToRowAtIndexPath(indexPath, ScrollPosition::Top, false);
}

// Example: a viewport 600 high with insets of 64 top and 0 bottom leaves 536 visible. A row at
// 1000, 44 high, gives 936 for Top, 444 for Bottom and 690 for Middle, each clamped to 0..max.
double TableView::offsetForRow(const Span& row, ScrollPosition position) const {
    // What the insets leave visible of the viewport.
    const double visible = viewport()->height() - inset_.top() - inset_.bottom();
    double y = row.top - inset_.top();
    if (position == ScrollPosition::Bottom) y = row.top + row.height - inset_.top() - visible;
    if (position == ScrollPosition::Middle)
        y = row.top + row.height / 2 - inset_.top() - visible / 2;
    return std::clamp(y, 0.0, maxContentOffset());
}

void TableView::scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position,
                                       bool animated) {
    if (!rowSpanOf(indexPath)) return;
    // The row and its neighbours are measured first. Measuring can move the row, so its span is
    // read again on the next line.
    measureAround(indexPath);
    setContentOffset(offsetForRow(*rowSpanOf(indexPath), position), animated);
    // Rows measured on the way there move the row: the slide follows it.
    if (animated && estimatedRowHeight_ > 0) scrollTarget_ = {indexPath, position};
}

void TableView::wheelEvent(QWheelEvent* event) {
    // An ignored event passes on to the parent widget, as Qt does with ignored wheel and key
    // events.
    if (!scrollEnabled_) return event->ignore();
    QAbstractScrollArea::wheelEvent(event);
}

void TableView::keyPressEvent(QKeyEvent* event) {
    if (!scrollEnabled_) return event->ignore();
    QAbstractScrollArea::keyPressEvent(event);
}

// Stops a pull settle or a slide, and records the offset and pull that dragBy() measures travel
// from.
void TableView::beginDrag() {
    if (pullAnimation_) pullAnimation_->stop();
    if (scrollAnimation_) scrollAnimation_->stop();
    dragStartOffset_ = contentOffset();
    dragStartPull_ = pull_;
    if (keyboardDismissOnDrag_) {
        QWidget* focus = QApplication::focusWidget();
        // Focus is cleared only when the focused widget is in this table's window.
        if (focus && focus->window() == window()) focus->clearFocus();
    }
    if (delegate_) delegate_->scrollViewWillBeginDragging(*this);
}

void TableView::dragBy(double travel) {
    // Where the finger puts the top of the rows; above 0 only with a refresh control or a
    // bounce, and then at half the finger's speed.
    const double wanted = dragStartOffset_ - dragStartPull_ / kPullResistance + travel;
    // Example: starting at offset 0 with no pull, a travel of -60 gives -60. The offset stays 0
    // and the pull becomes 30. A drag begun at pull 30 starts from -60, so the content does not
    // jump.
    if (wanted >= 0 || (!refreshControl_ && !bounces_)) {
        setPull(0);
        setContentOffset(wanted);
    } else {
        setContentOffset(0);
        setPull(-wanted * kPullResistance);
    }
}

bool TableView::endDrag() {
    // Returns false when nothing is pulled, leaving the normal end of the drag to the caller. True
    // means the pull was handled here.
    if (pull_ <= 0) return false;
    // Let go while pulled: refresh, or fall back.
    if (delegate_) delegate_->scrollViewDidEndDragging(*this, false);
    if (!refreshControl_) {
        animatePullTo(0);
        return true;
    }
    // A pull of at least the trigger distance starts a refresh. While refreshing, the pull is held
    // at that distance; otherwise it falls back to 0.
    if (!refreshControl_->isRefreshing() && pull_ >= RefreshControl::kTriggerDistance)
        refreshControl_->beginRefreshing();
    animatePullTo(refreshControl_->isRefreshing() ? RefreshControl::kTriggerDistance : 0);
    return true;
}

void TableView::setRefreshControl(RefreshControl* control) {
    // The previous control is deleted. The new one becomes a child of the viewport, stacked
    // beneath its siblings.
    delete refreshControl_;
    refreshControl_ = control;
    if (!control) return;
    control->setParent(viewport());
    control->lower();
    control->show();
    connect(control, &RefreshControl::refreshingEnded, this, [this] {
        // Ending the refresh collapses the pull, except mid-drag, where the finger still sets it.
        if (!scroller_->isDragging()) animatePullTo(0);
    });
    // Sizes the new control to the current pull.
    setPull(pull_);
}

QVariantAnimation* TableView::pullAnimation() {
    // The animation is created on first use, and each of its steps sets the pull.
    if (!pullAnimation_) {
        pullAnimation_ = new QVariantAnimation(this);
        pullAnimation_->setDuration(kPullSettleMillis);
        pullAnimation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(pullAnimation_, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { setPull(value.toDouble()); });
    }
    return pullAnimation_;
}

void TableView::setPull(double pull) {
    const double before = pull_;
    // A negative pull is clamped to 0. The control spans the viewport's width and is as tall as
    // the pull.
    pull_ = std::max(0.0, pull);
    if (refreshControl_) {
        refreshControl_->setGeometry(0, 0, viewport()->width(),
                                     static_cast<int>(std::lround(pull_)));
        refreshControl_->setPulled(pull_);
    }
    layoutVisibleRows();
    // A pull moves the content as a scroll does: whoever follows scrolling hears of it.
    if (pull_ != before && delegate_) delegate_->scrollViewDidScroll(*this);
}

void TableView::animatePullTo(double pull) {
    QVariantAnimation* settle = pullAnimation();
    settle->stop();
    // The settle starts from the present pull, so an interrupted settle carries on from where it
    // stopped.
    settle->setStartValue(pull_);
    settle->setEndValue(pull);
    settle->start();
}
