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

    // Asks the data source and delegate again for everything and redraws.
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
    void computeGeometry();
    double sectionTop(int section) const;
    double headerHeight(int section) const;
    int rowsIn(int section) const;
    Span rowSpan(int section, int row) const;
    // The first section that ends below y (numberOfSections() when none does).
    int sectionAt(double y) const;
    // The first row of the section that ends below y (its row count when none does).
    int rowAt(int section, double y) const;
    std::optional<Span> rowSpanOf(const IndexPath& indexPath) const;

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
    // Top of the rows in view coordinates: the offset, less any pull.
    double viewTop() const { return contentOffset() - pull_; }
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
