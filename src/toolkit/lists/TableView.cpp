/*
 * Turns what the data source and delegate report into flat geometry. sections_ and rows_ hold the
 * sections laid out one by one, and from alikeFrom_ on every section repeats the shape of one
 * measured section. Only the rows and headers that intersect the viewport get widgets.
 * computeGeometry builds the geometry, and updateScrollRange maps the content height onto the
 * vertical scroll bar. layoutVisibleRows runs on scroll, resize and reload: it recycles cells that
 * left the view and asks the data source for the rows that entered it. A KineticScroller, wired
 * through callbacks, drives the offset, taps and the drag life cycle.
 */
#include "toolkit/lists/TableView.h"

#include <QScrollBar>
#include <algorithm>
#include <cmath>

#include "toolkit/lists/KineticScroller.h"
#include "toolkit/lists/RefreshControl.h"
#include "toolkit/lists/ScrollIndicator.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/lists/TableViewDataSource.h"
#include "toolkit/lists/TableViewDelegate.h"

TableView::TableView(QWidget* parent)
    : QAbstractScrollArea(parent), scroller_(new KineticScroller(this)) {
    ScrollIndicator::attach(this);  // the phone's thin indicator instead of scroll bars
    setFrameShape(QFrame::NoFrame);
    verticalScrollBar()->setSingleStep(20);
    connectScroller();
}

TableView::~TableView() = default;

void TableView::connectScroller() {
    scroller_->offset = [this] { return contentOffset(); };
    // The scroller gets back the offset it asked for, not counting corrections that settling
    // estimates made during the call. For example, if it sets 500 and settling shifts the offset
    // by 30, contentOffset becomes 530, corrections_ grows by 30, and 500 is returned.
    scroller_->setOffset = [this](double y) {
        const double corrected = corrections_;
        setContentOffset(y);
        return contentOffset() - (corrections_ - corrected);
    };
    scroller_->tap = [this](const QPoint& at) {
        if (!delegate_) return;
        // A tap selects only when it lands on a row, not on a header or below the content.
        if (const auto indexPath = indexPathForRowAtPoint(at))
            delegate_->didSelectRowAtIndexPath(*this, *indexPath);
    };
    scroller_->willBeginDragging = [this] { beginDrag(); };
    scroller_->dragged = [this](double travel) { dragBy(travel); };
    scroller_->released = [this] { return endDrag(); };
    scroller_->didEndDragging = [this](bool decelerate) {
        if (delegate_) delegate_->scrollViewDidEndDragging(*this, decelerate);
    };
    scroller_->didEndDecelerating = [this] {
        if (delegate_) delegate_->scrollViewDidEndDecelerating(*this);
    };
}

int TableView::numberOfRowsInSection(int section) const {
    // Sections out of range report 0 rows instead of indexing the geometry.
    if (section < 0 || section >= numberOfSections()) return 0;
    return rowsIn(section);
}

void TableView::reloadData() {
    // With estimates every height is an estimate again: the first row shown keeps its place.
    std::optional<std::pair<IndexPath, double>> shown;
    // The anchor is the first entry of visible_ in map order, together with its distance below the
    // view's top.
    if (estimatedRowHeight_ > 0 && !visible_.empty()) {
        const IndexPath first = visible_.begin()->first;
        if (const auto span = rowSpanOf(first)) shown = {first, span->top - viewTop()};
    }
    // Cells go back to the pool, while headers are deleted because they are not pooled.
    for (const auto& [indexPath, cell] : visible_)
        recycle(cell);
    visible_.clear();
    for (const auto& [section, header] : visibleHeaders_)
        header->deleteLater();
    visibleHeaders_.clear();
    computeGeometry();
    updateScrollRange();
    if (shown) {
        // Shifts by the row's new top, less its old distance from the view top, less the view top.
        // For example, a row that was 12 below the top and now starts at 840 with the view top at
        // 800 shifts the view by 28, which puts it 12 below again.
        if (const auto span = rowSpanOf(shown->first))
            shiftOffset(span->top - shown->second - viewTop());
    }
    layoutVisibleRows();
}

void TableView::reloadSectionsFrom(int first) {
    computeGeometry(first);
    // Clamped to the section count, so the cells of sections that no longer exist are dropped as
    // well.
    const int keep = std::min(first, sectionCount_);
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (it->first.section < keep) {
            ++it;
        } else {
            recycle(it->second);
            it = visible_.erase(it);
        }
    }
    for (auto it = visibleHeaders_.begin(); it != visibleHeaders_.end();) {
        if (it->first < keep) {
            ++it;
        } else {
            it->second->deleteLater();
            it = visibleHeaders_.erase(it);
        }
    }
    updateScrollRange();
    layoutVisibleRows();
}

void TableView::computeGeometry(int keepBefore) {
    const bool estimating = estimatedRowHeight_ > 0;
    // The rows of the sections kept, as they were.
    std::vector<Span> kept;
    std::vector<char> keptMeasured;
    // Kept heights are reused only with estimates and only when every kept section is laid out one
    // by one; without estimates, every height is asked again.
    if (estimating && keepBefore > 0 && keepBefore <= alikeFrom_) {
        // The index in rows_ of the first row of section keepBefore, or all rows when that section
        // was not laid out one by one.
        const std::size_t end = static_cast<std::size_t>(keepBefore) < sections_.size()
                                    ? sections_[static_cast<std::size_t>(keepBefore)].firstRow
                                    : rows_.size();
        kept.assign(rows_.begin(), rows_.begin() + static_cast<std::ptrdiff_t>(end));
        keptMeasured.assign(measured_.begin(),
                            measured_.begin() + static_cast<std::ptrdiff_t>(end));
    }
    sections_.clear();
    rows_.clear();
    measured_.clear();
    alikeRows_.clear();
    sectionCount_ = dataSource_ ? std::max(0, dataSource_->numberOfSectionsInTableView(*this)) : 0;
    const int alike = dataSource_ ? dataSource_->sectionsAlikeFrom(*this) : -1;
    // A negative or too large answer means that no sections are alike: alikeFrom_ becomes
    // sectionCount_.
    alikeFrom_ = alike >= 0 && alike < sectionCount_ ? alike : sectionCount_;
    const auto headerOf = [this](int section) {
        // Negative heights become 0. Without a delegate, headers are 0 high and rows are 44 high.
        return delegate_ ? std::max(0.0, delegate_->heightForHeaderInSection(*this, section)) : 0;
    };
    const auto heightOf = [this](const IndexPath& indexPath) {
        return delegate_ ? std::max(0.0, delegate_->heightForRowAtIndexPath(*this, indexPath)) : 44;
    };
    // The content starts below the top inset and the table header view.
    double top = inset_.top() + tableHeaderHeight_;
    sections_.reserve(static_cast<std::size_t>(alikeFrom_));
    for (int section = 0; section < alikeFrom_; ++section) {
        const double header = headerOf(section);
        const int rowCount = std::max(0, dataSource_->numberOfRowsInSection(*this, section));
        sections_.push_back({top, header, rows_.size(), rowCount});
        top += header;
        for (int row = 0; row < rowCount; ++row) {
            // With estimates, a row starts at the estimated height and is marked unmeasured,
            // unless it is a kept one.
            double height = estimatedRowHeight_;
            if (!estimating) {
                height = heightOf({section, row});
            } else if (section < keepBefore && rows_.size() < kept.size()) {
                height = kept[rows_.size()].height;
                measured_.push_back(keptMeasured[rows_.size()]);
            } else {
                measured_.push_back(0);
            }
            rows_.push_back({top, height});
            top += height;
        }
    }
    alikeTop_ = top;
    alikeStride_ = 0;
    // The alike shape is one section's header and rows, always asked for real heights. For
    // example, a header of 30 and three rows of 50 give a stride of 180, so ten alike sections add
    // 1800.
    if (alikeFrom_ < sectionCount_) {
        alikeHeader_ = headerOf(alikeFrom_);
        double offset = alikeHeader_;
        const int rowCount = std::max(0, dataSource_->numberOfRowsInSection(*this, alikeFrom_));
        for (int row = 0; row < rowCount; ++row) {
            const double height = heightOf({alikeFrom_, row});
            alikeRows_.push_back({offset, height});
            offset += height;
        }
        alikeStride_ = offset;
        top += alikeStride_ * (sectionCount_ - alikeFrom_);
    }
    // The content height counts the table header view and the rows, without the top inset.
    contentHeight_ = top - inset_.top();
}

void TableView::restackFrom(std::size_t index) {
    // The row's section: the last that starts at or before it (one without rows starts where
    // the next does).
    auto section = std::prev(std::upper_bound(
        sections_.begin(), sections_.end(), index,
        [](std::size_t i, const SectionGeometry& geometry) { return i < geometry.firstRow; }));
    // Restacks the rest of the row's section, then every later laid-out section's header and rows.
    // The alike block and the content height move by the same change. index must lie within rows_.
    double top = rows_[index].top;
    const auto stack = [&](std::size_t from, const SectionGeometry& geometry) {
        for (std::size_t i = from;
             i < geometry.firstRow + static_cast<std::size_t>(geometry.rowCount); ++i) {
            rows_[i].top = top;
            top += rows_[i].height;
        }
    };
    stack(index, *section);
    for (++section; section != sections_.end(); ++section) {
        section->top = top;
        top += section->headerHeight;
        stack(section->firstRow, *section);
    }
    alikeTop_ = top;
    // Alike sections move as one block after the last laid-out row.
    contentHeight_ = top + alikeStride_ * (sectionCount_ - alikeFrom_) - inset_.top();
}

double TableView::sectionTop(int section) const {
    if (section < alikeFrom_) return sections_[static_cast<std::size_t>(section)].top;
    // For example, with alikeTop_ at 1000 and a stride of 180, section alikeFrom_ + 2 starts at
    // 1360.
    return alikeTop_ + alikeStride_ * (section - alikeFrom_);
}

double TableView::headerHeight(int section) const {
    if (section < alikeFrom_) return sections_[static_cast<std::size_t>(section)].headerHeight;
    return alikeHeader_;
}

int TableView::rowsIn(int section) const {
    if (section < alikeFrom_) return sections_[static_cast<std::size_t>(section)].rowCount;
    return static_cast<int>(alikeRows_.size());
}

TableView::Span TableView::rowSpan(int section, int row) const {
    if (section < alikeFrom_)
        return rows_[sections_[static_cast<std::size_t>(section)].firstRow +
                     static_cast<std::size_t>(row)];
    const Span& shape = alikeRows_[static_cast<std::size_t>(row)];
    return {sectionTop(section) + shape.top, shape.height};
}

int TableView::sectionAt(double y) const {
    if (alikeFrom_ < sectionCount_ && y >= alikeTop_) {
        // A zero stride means that every alike section is empty and has no height, so no section
        // ends below y.
        if (alikeStride_ <= 0) return sectionCount_;
        // For example, y = 1400 with alikeTop_ at 1000 and a stride of 180 gives index 2. Past the
        // last section the result clamps to sectionCount_.
        const double index = std::floor((y - alikeTop_) / alikeStride_);
        return static_cast<int>(std::min<double>(alikeFrom_ + index, sectionCount_));
    }
    // Sections laid out one by one: the first whose end (the next one's top) is below y.
    const auto endOf = [this](int section) {
        // The last section ends where the content ends.
        return section + 1 < sectionCount_ ? sectionTop(section + 1)
                                           : inset_.top() + contentHeight_;
    };
    // Binary search over section ends, which never decrease. A zero-high section ends at its top
    // and is passed over when y is there. With no alike sections and y past all ends, the result
    // is sectionCount_.
    int low = 0;
    int high = alikeFrom_;
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (endOf(middle) <= y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

int TableView::rowAt(int section, double y) const {
    // The same search over row bottoms. A y inside the section's header gives row 0, since that
    // row's bottom lies below y.
    int low = 0;
    int high = rowsIn(section);
    while (low < high) {
        const int middle = low + (high - low) / 2;
        const Span span = rowSpan(section, middle);
        if (span.top + span.height <= y)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

std::optional<TableView::Span> TableView::rowSpanOf(const IndexPath& indexPath) const {
    if (indexPath.section < 0 || indexPath.section >= numberOfSections()) return std::nullopt;
    if (indexPath.row < 0 || indexPath.row >= rowsIn(indexPath.section)) return std::nullopt;
    return rowSpan(indexPath.section, indexPath.row);
}

void TableView::updateScrollRange() {
    const double end = inset_.top() + contentHeight_ + inset_.bottom();
    // For example, a content end of 1000.4 with a viewport 600 high gives a range of 1001 - 600 =
    // 401.
    const int range = std::max(0, static_cast<int>(std::ceil(end)) - viewport()->height());
    // The page step is the viewport height, which the indicator uses for the bar's length.
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setRange(0, range);
}

TableViewCell* TableView::dequeueReusableCellWithIdentifier(const QString& identifier) {
    return static_cast<TableViewCell*>(pool_.dequeue(identifier));
}

void TableView::recycle(TableViewCell* cell) {
    pool_.recycle(cell);
}

QRectF TableView::rectForRowAtIndexPath(const IndexPath& indexPath) const {
    const auto span = rowSpanOf(indexPath);
    if (!span) return {};
    // Spans the full viewport width, in content coordinates.
    return {0, span->top, static_cast<double>(viewport()->width()), span->height};
}

TableViewCell* TableView::cellForRowAtIndexPath(const IndexPath& indexPath) const {
    const auto it = visible_.find(indexPath);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> paths;
    // In the map's index path order.
    for (const auto& [indexPath, cell] : visible_)
        paths.push_back(indexPath);
    return paths;
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const QPoint& viewportPoint) const {
    // y is the point's place in the content; a negative y lies above it.
    const double y = viewTop() + viewportPoint.y();
    if (y < 0) return std::nullopt;
    const int section = sectionAt(y);
    if (section >= numberOfSections()) return std::nullopt;
    const int row = rowAt(section, y);
    if (row >= rowsIn(section)) return std::nullopt;
    const Span span = rowSpan(section, row);
    if (y < span.top) return std::nullopt;  // in the section's header
    return IndexPath{section, row};
}

void TableView::setTableHeaderView(QWidget* view) {
    // The old view is deleted later unless the same view is set again. QPointer clears itself if
    // the view is deleted elsewhere.
    if (tableHeaderView_ && tableHeaderView_ != view) tableHeaderView_->deleteLater();
    tableHeaderView_ = view;
    // The height is read once, at this call; later resizes of the view are not followed.
    tableHeaderHeight_ = view ? view->height() : 0;
    if (view) {
        view->setParent(viewport());
        // Lowered beneath the cells and headers that share the viewport.
        view->lower();
        view->show();
    }
    // Every top depends on the header height, so everything is laid out again.
    reloadData();
}

void TableView::setContentInsetBottom(double inset) {
    inset_.setBottom(std::max(0.0, inset));
    // Only the scroll range grows, because no row moves; setContentInset reloads, because the top
    // inset moves every row.
    updateScrollRange();
}

void TableView::setTableHeaderStretchesOnPull(bool stretches) {
    headerStretches_ = stretches;
    layoutVisibleRows();
}

void TableView::setContentInset(const QMarginsF& inset) {
    inset_ = inset;
    reloadData();
}

void TableView::layoutTableHeaderView(double top) {
    if (!tableHeaderView_) return;
    const int width = viewport()->width();
    // top already subtracts the pull, so the header moves down with the rows.
    const double y = inset_.top() - top;
    // When it stretches, the header stays at the top inset and grows by the pull. For example, a
    // header 200 high pulled down by 40 becomes 240 high.
    if (headerStretches_ && pull_ > 0) {
        tableHeaderView_->setGeometry(0, static_cast<int>(std::lround(inset_.top())), width,
                                      static_cast<int>(std::lround(tableHeaderHeight_ + pull_)));
    } else {
        tableHeaderView_->setGeometry(0, static_cast<int>(std::lround(y)), width,
                                      static_cast<int>(std::lround(tableHeaderHeight_)));
    }
}

void TableView::layoutVisibleRows() {
    // The offset corrected while rows are measured: laid out once they all are.
    if (settling_) return;
    // Settling can move the offset, so it runs before the view's top is read.
    if (estimatedRowHeight_ > 0) settleEstimates();
    const double top = viewTop();
    const double bottom = top + viewport()->height();
    const int width = viewport()->width();
    layoutTableHeaderView(top);

    // The rows and headers of the sections from the one that ends below the top edge on,
    // until one starts below the bottom edge.
    std::map<IndexPath, Span> wanted;
    std::map<int, Span> wantedHeaders;
    for (int section = sectionAt(top); section < numberOfSections(); ++section) {
        const double sectionStart = sectionTop(section);
        if (sectionStart >= bottom) break;
        const double header = headerHeight(section);
        // Headers under one pixel get no widget. A header is wanted while its bottom is still
        // below the top edge.
        if (header >= 1 && sectionStart + header > top)
            wantedHeaders.emplace(section, Span{sectionStart, header});
        for (int row = rowAt(section, top); row < rowsIn(section); ++row) {
            const Span span = rowSpan(section, row);
            if (span.top >= bottom) break;
            // Rows of zero height get no cell.
            if (span.height > 0) wanted.emplace(IndexPath{section, row}, span);
        }
    }

    // Cells whose rows are no longer wanted go back to the pool.
    for (auto it = visible_.begin(); it != visible_.end();) {
        if (wanted.contains(it->first)) {
            ++it;
        } else {
            recycle(it->second);
            it = visible_.erase(it);
        }
    }
    for (const auto& [indexPath, row] : wanted) {
        TableViewCell* cell = cellForRowAtIndexPath(indexPath);
        const bool appearing = cell == nullptr;
        if (appearing) {
            // When the data source returns no cell, the row stays out of visible_ and is asked for
            // again at the next layout.
            cell = dataSource_ ? dataSource_->cellForRowAtIndexPath(*this, indexPath) : nullptr;
            if (!cell) continue;
            pool_.noteShown(cell);
            if (cell->parentWidget() != viewport()) cell->setParent(viewport());
            visible_.emplace(indexPath, cell);
        }
        // Placed in viewport coordinates: the content top less the view top, rounded to whole
        // pixels.
        cell->setGeometry(0, static_cast<int>(std::lround(row.top - top)), width,
                          static_cast<int>(std::lround(row.height)));
        if (appearing) {
            // The delegate sees the cell after its geometry is set and before it is shown.
            if (delegate_) delegate_->willDisplayCell(*this, cell, indexPath);
            cell->show();
        }
    }

    for (auto it = visibleHeaders_.begin(); it != visibleHeaders_.end();) {
        if (wantedHeaders.contains(it->first)) {
            ++it;
        } else {
            // Headers that leave the view are deleted, not pooled.
            it->second->deleteLater();
            it = visibleHeaders_.erase(it);
        }
    }
    for (const auto& [section, geometry] : wantedHeaders) {
        QWidget* header = nullptr;
        if (const auto it = visibleHeaders_.find(section); it != visibleHeaders_.end()) {
            header = it->second;
        } else if (delegate_) {
            header = delegate_->viewForHeaderInSection(*this, section);
            if (!header) continue;
            header->setParent(viewport());
            header->show();
            visibleHeaders_.emplace(section, header);
        }
        if (header)
            header->setGeometry(0, static_cast<int>(std::lround(geometry.top - top)), width,
                                static_cast<int>(std::lround(geometry.height)));
    }
}

void TableView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport height changes both the page step and the scroll range.
    updateScrollRange();
    layoutVisibleRows();
}

// The deltas are ignored because the layout reads the offset itself.
void TableView::scrollContentsBy(int, int) {
    layoutVisibleRows();
    if (delegate_) delegate_->scrollViewDidScroll(*this);
}

bool TableView::viewportEvent(QEvent* event) {
    // The scroller sees every viewport event before the base class handles it.
    scroller_->handle(event);
    return QAbstractScrollArea::viewportEvent(event);
}
