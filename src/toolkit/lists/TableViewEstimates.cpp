// Rows of an estimated height: measured as they come near the view, the offset corrected so
// that what is shown stays put while the rows above it change height.
#include <QScrollBar>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewDelegate.h"

namespace {
// Rows are measured this far (in viewport heights) above and below the view, before they show.
constexpr double kReach = 0.5;
}  // namespace

void TableView::setEstimatedRowHeight(double height) {
    estimatedRowHeight_ = std::max(0.0, height);
    reloadData();
}

std::size_t TableView::measuredRowCount() const {
    if (estimatedRowHeight_ <= 0) return rows_.size();
    return static_cast<std::size_t>(std::count(measured_.begin(), measured_.end(), 1));
}

std::optional<TableView::Anchor> TableView::anchorRow() const {
    const double top = viewTop();
    const double bottom = top + viewport()->height();
    for (const auto& [indexPath, cell] : visible_) {
        const auto span = rowSpanOf(indexPath);
        if (span && span->top + span->height > top && span->top < bottom)
            return Anchor{indexPath, span->top};
    }
    const int section = sectionAt(top);
    if (section >= numberOfSections()) return std::nullopt;
    const int row = rowAt(section, top);
    if (row >= rowsIn(section)) return std::nullopt;
    return Anchor{{section, row}, rowSpan(section, row).top};
}

bool TableView::measureRows(double from, double to) {
    std::size_t changed = rows_.size();
    for (int section = sectionAt(from); section < alikeFrom_; ++section) {
        const SectionGeometry& geometry = sections_[static_cast<std::size_t>(section)];
        if (geometry.top >= to) break;
        for (int row = rowAt(section, from); row < geometry.rowCount; ++row) {
            const std::size_t index = rowIndex({section, row});
            Span& span = rows_[index];
            if (span.top >= to) break;
            if (measured_[index]) continue;
            measured_[index] = 1;
            const double height =
                delegate_ ? std::max(0.0, delegate_->heightForRowAtIndexPath(*this, {section, row}))
                          : 44;
            if (height == span.height) continue;
            span.height = height;
            changed = std::min(changed, index);
        }
    }
    if (changed == rows_.size()) return false;
    restackFrom(changed);
    return true;
}

void TableView::settleEstimates() {
    if (rows_.empty()) return;
    settling_ = true;
    std::optional<Anchor> anchor = anchorRow();
    const bool shownBefore = anchor && visible_.contains(anchor->row);
    // Scrolled to the end from elsewhere: the end stays in view whatever the heights.
    const bool atEnd =
        !shownBefore && maxContentOffset() > 0 && contentOffset() >= maxContentOffset();
    const double reach = viewport()->height() * kReach;
    while (measureRows(viewTop() - reach, viewTop() + viewport()->height() + reach))
        keepAnchor(anchor, atEnd);
    settling_ = false;
}

void TableView::measureAround(const IndexPath& indexPath) {
    if (estimatedRowHeight_ <= 0 || indexPath.section >= alikeFrom_ || !rowSpanOf(indexPath))
        return;
    settling_ = true;
    std::optional<Anchor> anchor = anchorRow();
    // A viewport's height either side: wherever the row ends up in the view, what it lands
    // among has its real height.
    const double reach = viewport()->height();
    bool changed = false;
    for (;;) {
        const Span row = rowSpan(indexPath.section, indexPath.row);
        if (!measureRows(row.top - reach, row.top + row.height + reach)) break;
        keepAnchor(anchor, false);
        changed = true;
    }
    settling_ = false;
    if (changed) layoutVisibleRows();
}

void TableView::keepAnchor(std::optional<Anchor>& anchor, bool atEnd) {
    updateScrollRange();
    if (atEnd) {
        shiftOffset(maxContentOffset() - contentOffset() - offsetCarry_);
    } else if (anchor) {
        const double top = rowSpan(anchor->row.section, anchor->row.row).top;
        shiftOffset(top - anchor->top);
        anchor->top = top;
    }
    retargetSlide();
}

void TableView::shiftOffset(double by) {
    const double before = contentOffset();
    const double exact = before + offsetCarry_ + by;
    const double whole = std::round(exact);
    applyContentOffset(whole);
    // Below a point, or beyond the content's ends (clamped): what is left is carried.
    offsetCarry_ = contentOffset() == whole ? exact - whole : 0;
    const double moved = contentOffset() - before;
    corrections_ += moved;
    dragStartOffset_ += moved;
    scrollFrom_ += moved;
    scrollTo_ += moved;
}

void TableView::retargetSlide() {
    if (!isScrollAnimating() || !scrollTarget_) return;
    const auto row = rowSpanOf(scrollTarget_->first);
    if (!row) return;
    // The slide goes on from where the rows are now to where the row now is.
    const double eased = scrollAnimation_->currentValue().toDouble();
    scrollTo_ = offsetForRow(*row, scrollTarget_->second);
    const double now = contentOffset() + offsetCarry_;
    scrollFrom_ = eased < 0.999 ? (now - scrollTo_ * eased) / (1 - eased) : scrollTo_;
}
