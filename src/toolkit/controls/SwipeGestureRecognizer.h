#pragma once

#include "toolkit/controls/GestureRecognizer.h"

// A quick stroke in one direction: at least kMinimumDistance points within kMaximumDuration,
// mostly along one axis. Recognised when the finger lifts, for the directions it listens to.
class SwipeGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
  public:
    enum Direction { Right = 1, Left = 2, Up = 4, Down = 8 };
    static constexpr double kMinimumDistance = 50;
    static constexpr double kMaximumDuration = 0.5;

    explicit SwipeGestureRecognizer(QWidget* view, int direction = Right);
    int direction;
    // The direction of the swipe last recognised.
    Direction swipedDirection() const { return swiped_; }

  protected:
    void pressed(const QPointF& at) override;
    void released(const QPointF& at) override;
    void touched(const std::vector<QPointF>& points) override;

  private:
    QPointF start_, last_;
    double startedAt_ = 0;
    bool tracking_ = false;
    Direction swiped_ = Right;
};
