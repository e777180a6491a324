#pragma once

#include <QWidget>

#include "core/MainQueue.h"

class QAbstractScrollArea;
class QVariantAnimation;

// The phone's scroll indicator: a thin rounded bar over the right edge of a scrolling view,
// shown while the user scrolls and faded out soon after; no arrows, no track, nothing to
// grab. Scrolling the view from code does not show it (as on the phone); flash() does.
class ScrollIndicator : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kHideAfter = 0.5;  // seconds after the last movement
    static constexpr int kFadeMillis = 300;
    static constexpr double kThickness = 3;
    static constexpr double kInset = 2.5;
    static constexpr double kMinimumLength = 36;

    // Puts an indicator over the area, whose own scroll bars go away, and gives it.
    static ScrollIndicator* attach(QAbstractScrollArea* area);
    static ScrollIndicator* of(const QAbstractScrollArea* area);

    // Shows the bar at once, then fades it out as after a scroll.
    void flash();
    bool isShowing() const { return opacity_ > 0; }
    double opacity() const { return opacity_; }
    // Where the bar is drawn, in the area's coordinates.
    QRectF barRect() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    explicit ScrollIndicator(QAbstractScrollArea* area);
    void place();
    void scrolled();
    void setOpacity(double opacity);

    QAbstractScrollArea* area_;
    double opacity_ = 0;
    double lastInput_ = -1;
    MainQueue::TimerId hideTimer_ = 0;
    QVariantAnimation* fade_;
};
