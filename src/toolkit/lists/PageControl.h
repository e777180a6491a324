/*
 * Declares a widget of page dots whose count and current page are kept in range by its setters,
 * with one colour for the current dot and another for the rest.
 */
#pragma once

#include <QColor>
#include <QWidget>

// The row of page dots under a paging view.
class PageControl : public QWidget {
    Q_OBJECT
  public:
    explicit PageControl(QWidget* parent = nullptr);
    void setNumberOfPages(int count);
    int numberOfPages() const { return count_; }
    void setCurrentPage(int page);
    int currentPage() const { return current_; }
    void setCurrentPageIndicatorTintColor(const QColor& colour);
    void setPageIndicatorTintColor(const QColor& colour);
    QSize sizeHint() const override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    // Never negative; current_ stays within 0 to count_ − 1, or 0.
    int count_ = 0;
    int current_ = 0;
    QColor currentColour_ = Qt::white;
    QColor otherColour_ = QColor(255, 255, 255, 110);
};
