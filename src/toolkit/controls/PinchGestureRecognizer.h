#pragma once

#include "core/MainQueue.h"
#include "toolkit/controls/GestureRecognizer.h"

// Two fingers moving apart or together, a touch pad's zoom, or the mouse wheel (each notch
// a step of kWheelStep; the pinch ends kWheelEndSeconds after the last notch). The scale
// multiplies up until the action sets it back.
class PinchGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
  public:
    static constexpr double kWheelStep = 1.2;  // per 120 units (one notch)
    static constexpr double kWheelEndSeconds = 0.25;

    explicit PinchGestureRecognizer(QWidget* view) : GestureRecognizer(view) {}

    double scale() const { return scale_; }
    void setScale(double scale) { scale_ = scale; }

  protected:
    void wheeled(const QPointF& at, double delta) override;
    void touched(const std::vector<QPointF>& points) override;
    void zoomed(const QPointF& at, double value, int type) override;

  private:
    void step(double factor);
    void end();
    double scale_ = 1;
    double lastDistance_ = 0;
    bool pinching_ = false;
    MainQueue::TimerId wheelEnd_ = 0;
};
