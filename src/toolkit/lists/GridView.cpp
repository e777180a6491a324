/*
 * Computes every item's frame in content coordinates once per reload, then on each scroll gives
 * widgets only to the items whose frames cross the viewport. The scroll position is the vertical
 * scroll bar's value, and the KineticScroller drives it through the callbacks bound in the
 * constructor. items_ keeps layout order with a running lowest bottom that never decreases, so a
 * binary search finds the first item that can reach a given y, and a scan from there stops at the
 * first item whose top passes the range; that scan depends on the delegate keeping items in
 * top-to-bottom order.
 */
#include "toolkit/lists/GridView.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "toolkit/lists/GridViewCell.h"
#include "toolkit/lists/GridViewDataSource.h"
#include "toolkit/lists/KineticScroller.h"
#include "toolkit/lists/ScrollIndicator.h"

GridView::GridView(QWidget* parent)
    : QAbstractScrollArea(parent), scroller_(new KineticScroller(this)) {
    ScrollIndicator::attach(this);  // the phone's thin indicator instead of scroll bars
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(20);
    scroller_->offset = [this] { return contentOffset(); };
    // Returns the offset as set, not as asked: the scroll bar rounds it and clamps it to its
    // range, and the scroller reads any gap of a point or more as having reached an edge.
    scroller_->setOffset = [this](double y) {
        setContentOffset(y);
        return contentOffset();
    };
    // A drag is the offset at its start plus the finger's travel, so the content follows the
    // finger; the scroll bar's range keeps it inside the content.
    scroller_->willBeginDragging = [this] { dragStartOffset_ = contentOffset(); };
    scroller_->dragged = [this](double travel) { setContentOffset(dragStartOffset_ + travel); };
    scroller_->tap = [this](const QPoint& at) {
        if (!delegate_) return;
        if (const auto indexPath = indexPathForItemAtPoint(at))
            delegate_->didSelectItemAtIndexPath(*this, *indexPath);
    };
}

GridView::~GridView() = default;

void GridView::setKineticScrolling(bool enabled) {
    scroller_->setEnabled(enabled);
}

// An unknown section has no items rather than failing.
int GridView::numberOfItemsInSection(int section) const {
    if (section < 0 || section >= numberOfSections()) return 0;
    return sectionCounts_[static_cast<std::size_t>(section)];
}

// Visible cells go back to the pool first, so the data source can dequeue them while the new
// layout is filled; with visible_ empty, every wanted item is asked for afresh.
void GridView::reloadData() {
    for (const auto& [indexPath, cell] : visible_)
        pool_.recycle(cell);
    visible_.clear();
    layoutItems();
    updateScrollRange();
    layoutVisibleItems();
}

void GridView::layoutItems() {
    sectionStarts_.clear();
    sectionCounts_.clear();
    items_.clear();
    const double width = viewport()->width();
    const QSizeF size = layout_.itemSize;
    double y = 0;
    double lowest = 0;
    const int sections =
        dataSource_ ? std::max(0, dataSource_->numberOfSectionsInGridView(*this)) : 0;
    for (int section = 0; section < sections; ++section) {
        const int count = std::max(0, dataSource_->numberOfItemsInSection(*this, section));
        const QMarginsF inset =
            delegate_ ? delegate_->insetForSectionAtIndex(*this, section) : QMarginsF();
        sectionStarts_.push_back(items_.size());
        sectionCounts_.push_back(count);
        y += inset.top();
        double x = inset.left();
        // Example: width 320, items 100 wide, spacing 10, no insets: items sit at x 0, 110 and 220
        // (220 + 100 = 320 still fits), and the fourth, at 330, starts a new line.
        for (int item = 0; item < count; ++item) {
            // A new line when this item would cross the right inset (never for the first).
            if (x > inset.left() && x + size.width() > width - inset.right() + 0.001) {
                x = inset.left();
                y += size.height() + layout_.minimumLineSpacing;
            }
            const IndexPath indexPath{section, item};
            QRectF frame(QPointF(x, y), size);
            if (delegate_) frame = delegate_->frameForItemAtIndexPath(*this, indexPath, frame);
            // bottomSoFar is a running maximum, so it never decreases and the partition_point
            // searches below can use it.
            lowest = std::max(lowest, frame.bottom());
            items_.push_back({indexPath, frame, lowest});
            x += size.width() + layout_.minimumInteritemSpacing;
        }
        // Only a section with items adds the height of its last line; an empty one adds only its
        // insets.
        if (count > 0) y += size.height();
        y += inset.bottom();
    }
    // Delegate frames can reach below the flow, so the content ends at whichever is lower.
    contentHeight_ = std::max(y, lowest);
}

void GridView::updateScrollRange() {
    // Example: content 1000.4 high, viewport 480: ceil gives 1001, so the range is 0 to 521;
    // content shorter than the viewport gives 0.
    const int range =
        std::max(0, static_cast<int>(std::ceil(contentHeight_)) - viewport()->height());
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, range);
}

GridViewCell* GridView::dequeueReusableCellWithReuseIdentifier(const QString& identifier) {
    // Every pooled cell came back from visible_, which holds only GridViewCells.
    return static_cast<GridViewCell*>(pool_.dequeue(identifier));
}

std::optional<std::size_t> GridView::itemIndex(const IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= numberOfSections()) return std::nullopt;
    const auto section = static_cast<std::size_t>(indexPath.section);
    if (indexPath.row < 0 || indexPath.row >= sectionCounts_[section]) return std::nullopt;
    // Items are stored flat, so a section's items begin at its recorded start.
    return sectionStarts_[section] + static_cast<std::size_t>(indexPath.row);
}

QRectF GridView::frameForItemAtIndexPath(const IndexPath& indexPath) const {
    const auto index = itemIndex(indexPath);
    return index ? items_[*index].frame : QRectF();
}

GridViewCell* GridView::cellForItemAtIndexPath(const IndexPath& indexPath) const {
    const auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

// visible_ is a map keyed by IndexPath, so the paths come out in section order, then row order.
std::vector<IndexPath> GridView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> paths;
    for (const auto& [indexPath, cell] : visible_)
        paths.push_back(indexPath);
    return paths;
}

std::optional<IndexPath> GridView::indexPathForItemAtPoint(const QPoint& viewportPoint) const {
    // The viewport point becomes a content point by adding the scroll offset.
    const QPointF point(viewportPoint.x(), contentOffset() + viewportPoint.y());
    // Skips every item whose lowest bottom so far is at or above the point, since neither it nor
    // any item before it can contain the point.
    auto it = std::partition_point(items_.begin(), items_.end(), [&point](const Item& item) {
        return item.bottomSoFar <= point.y();
    });
    for (; it != items_.end() && it->frame.top() <= point.y(); ++it)
        if (it->frame.contains(point)) return it->indexPath;
    return std::nullopt;
}

double GridView::contentOffset() const {
    return verticalScrollBar()->value();
}

void GridView::setContentOffset(double y) {
    verticalScrollBar()->setValue(static_cast<int>(std::lround(y)));
}

// Recycling before creating lets the data source reuse the cells that just left the screen in the
// same pass.
void GridView::layoutVisibleItems() {
    const double top = contentOffset();
    const double bottom = top + viewport()->height();
    auto first = std::partition_point(items_.begin(), items_.end(),
                                      [top](const Item& item) { return item.bottomSoFar <= top; });
    std::map<IndexPath, const Item*> wanted;
    for (auto it = first; it != items_.end() && it->frame.top() < bottom; ++it)
        if (it->frame.bottom() > top && !it->frame.isEmpty()) wanted.emplace(it->indexPath, &*it);

    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.contains(it->first)) {
            ++it;
        } else {
            pool_.recycle(it->second);
            it = visible_.erase(it);
        }
    }
    for (const auto& [indexPath, item] : wanted) {
        GridViewCell* cell = cellForItemAtIndexPath(indexPath);
        if (!cell && dataSource_) {
            cell = dataSource_->cellForItemAtIndexPath(*this, indexPath);
            // A data source that returns no cell leaves that item blank.
            if (!cell) continue;
            pool_.noteShown(cell);
            cell->setParent(viewport());
            visible_.emplace(indexPath, cell);
        }
        if (!cell) continue;
        // The cell is moved from content coordinates into the viewport; toAlignedRect rounds
        // outward, so the cell covers its whole fractional frame.
        const QRectF frame = item->frame.translated(0, -top);
        cell->setGeometry(frame.toAlignedRect());
        cell->show();
    }
}

void GridView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    reloadData();  // the lines depend on the width
}

// The scroll deltas are ignored because every cell is placed again from contentOffset(); the
// delegate hears of the scroll only after the cells are in place.
void GridView::scrollContentsBy(int, int) {
    layoutVisibleItems();
    if (delegate_) delegate_->scrollViewDidScroll(*this);
}

bool GridView::viewportEvent(QEvent* event) {
    // The scroller sees every viewport event first and ignores the ones that are not mouse events;
    // the base class still handles each event and gives the result.
    scroller_->handle(event);
    return QAbstractScrollArea::viewportEvent(event);
}
