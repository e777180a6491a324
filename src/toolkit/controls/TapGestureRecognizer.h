#pragma once

#include "toolkit/controls/GestureRecognizer.h"

// One or more taps in a row (a click, a double click): recognised when the last one lifts.
class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
  public:
    static constexpr double kTapInterval = 0.35;  // seconds between the taps of a double tap
    static constexpr double kSlop = 10;           // points a finger may move in a tap

    explicit TapGestureRecognizer(QWidget* view, int numberOfTapsRequired = 1);
    int numberOfTapsRequired;

  protected:
    void pressed(const QPointF& at) override;
    void moved(const QPointF& at) override;
    void released(const QPointF& at) override;
    void touched(const std::vector<QPointF>& points) override;

  private:
    QPointF down_, first_;
    double lastTapAt_ = -1;
    int taps_ = 0;
    bool tracking_ = false;
};
