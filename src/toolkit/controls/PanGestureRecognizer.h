#pragma once

#include "toolkit/controls/GestureRecognizer.h"

// A drag: begins once the finger (or the pressed mouse) moved kSlop points, then reports every
// move until it lifts. The translation adds up until the action sets it back.
class PanGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
  public:
    static constexpr double kSlop = 10;

    explicit PanGestureRecognizer(QWidget* view) : GestureRecognizer(view) {}

    QPointF translation() const { return translation_; }
    void setTranslation(const QPointF& translation) { translation_ = translation; }

  protected:
    void pressed(const QPointF& at) override;
    void moved(const QPointF& at) override;
    void released(const QPointF& at) override;
    void touched(const std::vector<QPointF>& points) override;

  private:
    QPointF start_, last_;
    QPointF translation_;
    bool down_ = false;
    bool panning_ = false;
    std::size_t fingers_ = 0;
};
