#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QMarginsF>
#include <QPoint>
#include <QPointer>
#include <map>
#include <optional>
#include <vector>

#include "core/MainQueue.h"
#include "toolkit/lists/CellPool.h"
#include "toolkit/lists/IndexPath.h"

class KineticScroller;
class QVariantAnimation;
class RefreshControl;
class TableViewCell;
class TableViewDataSource;
class TableViewDelegate;

// A vertical list of sections and rows in the manner of the phone's table views. Only the
// rows that intersect the viewport exist as widgets: a row that scrolls out gives its cell
// back to a pool, from which the data source takes cells for the rows that scroll in.
class TableView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit TableView(QWidget* parent = nullptr);
    ~TableView() override;

    // Borrowed; they must outlive the table or be unset first.
    void setDataSource(TableViewDataSource* dataSource) { dataSource_ = dataSource; }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }

    // Rows of this height until they come near the view: the delegate is then asked for a
    // row's real height, and the offset moves with any change above what is shown, so what
    // is shown stays put (docs/architecture.md, "UI kit decisions"). Sections alike
    // (sectionsAlikeFrom) are measured as before. 0, the default: every height is asked
    // before the first frame.
    void setEstimatedRowHeight(double height);
    double estimatedRowHeight() const { return estimatedRowHeight_; }
    // Rows of the sections laid out one by one that have their real height (all of them
    // without estimates).
    std::size_t measuredRowCount() const;

    // Asks the data source and delegate again for everything and redraws. With estimated
    // heights the first row shown stays where it is on screen.
    void reloadData();
    // The sections before `section` are unchanged (rows were added or changed after them):
    // their cells stay as they are; the geometry and the other rows are asked for again.
    void reloadSectionsFrom(int section);
    // A pooled cell of that identifier, or none: the data source then makes a new one.
    TableViewCell* dequeueReusableCellWithIdentifier(const QString& identifier);

    int numberOfSections() const { return sectionCount_; }
    int numberOfRowsInSection(int section) const;
    // The cell shown for the row, or none when the row is not visible.
    TableViewCell* cellForRowAtIndexPath(const IndexPath& indexPath) const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;
    // In the offset's coordinates: 0 at the top of the content (insets and the table header
    // view included).
    QRectF rectForRowAtIndexPath(const IndexPath& indexPath) const;
    std::optional<IndexPath> indexPathForRowAtPoint(const QPoint& viewportPoint) const;

    enum class ScrollPosition { Top, Middle, Bottom };
    static constexpr int kScrollAnimationMillis = 300;

    double contentOffset() const;
    // A new offset (clamped to the content) stops a running scroll animation.
    void setContentOffset(double y);
    // Animated: slides there in 0.3 s on the one clock.
    void setContentOffset(double y, bool animated);
    bool isScrollAnimating() const;
    // The table header view and the rows, without the insets.
    double contentHeight() const { return contentHeight_; }
    double maxContentOffset() const;
    // Room below the last row that the content may scroll into (the phone's bottom inset).
    void setContentInsetBottom(double inset);
    void scrollToRowAtIndexPath(const IndexPath& indexPath);
    // The row at the top, middle or bottom of what the insets leave visible.
    void scrollToRowAtIndexPath(const IndexPath& indexPath, ScrollPosition position, bool animated);

    // A view above the first section, owned by the table; as high as it is when set.
    void setTableHeaderView(QWidget* view);
    QWidget* tableHeaderView() const { return tableHeaderView_; }
    // While the rows are pulled down, the header view grows upwards into the gap (a picture
    // that zooms) instead of moving down with the rows.
    void setTableHeaderStretchesOnPull(bool stretches);
    // Room scrolled through above and below the content; only top and bottom count.
    void setContentInset(const QMarginsF& inset);
    const QMarginsF& contentInset() const { return inset_; }
    // Off: drags, the wheel and the keys do not scroll; taps still select rows.
    void setScrollEnabled(bool enabled);
    bool isScrollEnabled() const { return scrollEnabled_; }
    // The rows can be pulled down past the top without a refresh control; they spring back.
    void setBounces(bool bounces) { bounces_ = bounces; }
    // A drag takes the focus from the text being edited in the window (the keyboard closes).
    void setKeyboardDismissOnDrag(bool dismiss) { keyboardDismissOnDrag_ = dismiss; }

    // Drag-to-scroll with a flick, as on a touch screen (on the one clock); reports the drag
    // life cycle to the delegate.
    void setKineticScrolling(bool enabled);
    bool isDragging() const;
    bool isDecelerating() const;

    // Pull-to-refresh: dragging down past the top pulls the rows down (at half the finger's
    // speed); letting go more than the control's trigger distance down starts a refresh, and
    // the gap stays open until the control ends refreshing. The table owns the control.
    void setRefreshControl(RefreshControl* control);
    RefreshControl* refreshControl() const { return refreshControl_; }
    // How far the rows are pulled down below the top.
    double pullDistance() const { return pull_; }

    // How many distinct cells the table has been given: a screenful and a few more, however
    // long the list, when the data source reuses cells.
    int cellsCreated() const { return pool_.cellsCreated(); }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    struct Span {
        double top;
        double height;
    };
    struct SectionGeometry {
        double top;  // of its header
        double headerHeight;
        std::size_t firstRow;  // into rows_
        int rowCount;
    };

    // Sections before alikeFrom_ are laid out one by one; the rest repeat one section's shape.
    // With estimates, the rows of the sections before `keepBefore` keep their heights.
    void computeGeometry(int keepBefore = 0);
    // The tops after rows_[index] changed height.
    void restackFrom(std::size_t index);
    double sectionTop(int section) const;
    double headerHeight(int section) const;
    int rowsIn(int section) const;
    Span rowSpan(int section, int row) const;
    // The first section that ends below y (numberOfSections() when none does).
    int sectionAt(double y) const;
    // The first row of the section that ends below y (its row count when none does).
    int rowAt(int section, double y) const;
    std::optional<Span> rowSpanOf(const IndexPath& indexPath) const;
    std::size_t rowIndex(const IndexPath& indexPath) const {
        return sections_[static_cast<std::size_t>(indexPath.section)].firstRow +
               static_cast<std::size_t>(indexPath.row);
    }

    // Estimated heights (TableViewEstimates.cpp).
    struct Anchor {
        IndexPath row;
        double top;  // in the content, before the heights changed
    };
    // The row whose place on screen must not change: the first row shown before that is still
    // in view, else the first row in view.
    std::optional<Anchor> anchorRow() const;
    // Asks the real heights of the estimated rows that overlap [from, to) of the content and
    // moves the rows after them; false when there were none.
    bool measureRows(double from, double to);
    // The rows in and near the view measured, the anchor kept in its place on screen (or the
    // end of the content, when the view was there).
    void settleEstimates();
    // After heights changed: the offset moved so that the anchor is where it was on screen.
    void keepAnchor(std::optional<Anchor>& anchor, bool atEnd);
    // Moves the offset by a correction (not a scroll): the finger's start and a slide follow.
    void shiftOffset(double by);
    // A slide to a row whose place changed: it ends on the row, from where it is now.
    void retargetSlide();
    void slideStep(double progress);
    // The offset that puts the row at the position.
    double offsetForRow(const Span& row, ScrollPosition position) const;
    // The row and its neighbours measured before scrolling to it, so it lands on the real row.
    void measureAround(const IndexPath& indexPath);

    void layoutVisibleRows();
    void layoutTableHeaderView(double top);
    void applyContentOffset(double y);
    QVariantAnimation* pullAnimation();
    void recycle(TableViewCell* cell);
    void updateScrollRange();
    void connectScroller();
    void beginDrag();
    void dragBy(double travel);
    bool endDrag();
    // Top of the rows in view coordinates: the offset with what corrections left below a
    // point, less any pull.
    double viewTop() const { return contentOffset() + offsetCarry_ - pull_; }
    void setPull(double pull);
    void animatePullTo(double pull);

    TableViewDataSource* dataSource_ = nullptr;
    TableViewDelegate* delegate_ = nullptr;
    int sectionCount_ = 0;
    std::vector<SectionGeometry> sections_;
    std::vector<Span> rows_;
    int alikeFrom_ = 0;
    double alikeTop_ = 0;
    double alikeStride_ = 0;
    double alikeHeader_ = 0;
    std::vector<Span> alikeRows_;  // relative to the section's top
    double estimatedRowHeight_ = 0;
    std::vector<char> measured_;  // with estimates: rows_ entries that have their real height
    bool settling_ = false;
    // The part of the offset's corrections below a point, kept so that rows do not creep.
    double offsetCarry_ = 0;
    double corrections_ = 0;  // whole points the offset was moved by, in all
    // A slide (setContentOffset animated): from, to, and the row it goes to, if any.
    double scrollFrom_ = 0;
    double scrollTo_ = 0;
    std::optional<std::pair<IndexPath, ScrollPosition>> scrollTarget_;
    double contentHeight_ = 0;
    std::map<IndexPath, TableViewCell*> visible_;
    std::map<int, QWidget*> visibleHeaders_;
    CellPool pool_;
    KineticScroller* scroller_;
    double dragStartOffset_ = 0;
    RefreshControl* refreshControl_ = nullptr;
    double pull_ = 0;
    double dragStartPull_ = 0;
    QVariantAnimation* pullAnimation_ = nullptr;
    QVariantAnimation* scrollAnimation_ = nullptr;
    QPointer<QWidget> tableHeaderView_;
    double tableHeaderHeight_ = 0;
    bool headerStretches_ = false;
    QMarginsF inset_;
    bool kinetic_ = false;
    bool scrollEnabled_ = true;
    bool bounces_ = false;
    bool keyboardDismissOnDrag_ = false;
};
