#pragma once

#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

class QEvent;

// A gesture on a view and everything inside it, recognised from touches and from a mouse
// alike (a drag is a finger, the wheel a pinch). Recognisers watch events without taking
// them, so the views under the finger still get their presses. Like the phone's, a
// recogniser that is not simultaneous lets a more recently made one (usually on a view
// further in) have an input event to itself.
class GestureRecognizer : public QObject {
    Q_OBJECT
  public:
    enum class State { Possible, Began, Changed, Ended, Cancelled };

    ~GestureRecognizer() override;

    QWidget* view() const { return view_; }
    State state() const { return state_; }
    // Where the gesture is, in the coordinates of the view (or another widget).
    QPointF locationInView(const QWidget* widget = nullptr) const;
    // The touches down now, in the view's coordinates (the mouse counts as one).
    const std::vector<QPointF>& touches() const { return touches_; }

    bool enabled = true;
    bool simultaneous = false;
    std::function<void(GestureRecognizer&)> action;

  protected:
    explicit GestureRecognizer(QWidget* view);

    // Input in the view's coordinates.
    virtual void pressed(const QPointF&) {}
    virtual void moved(const QPointF&) {}
    virtual void released(const QPointF&) {}
    virtual void wheeled(const QPointF&, double) {}
    // The touch points, in the view's coordinates; none when the last finger lifted.
    virtual void touched(const std::vector<QPointF>&) {}
    // Native zoom of a touch pad: begin, steps of relative growth, end.
    virtual void zoomed(const QPointF&, double, int) {}

    // Reports a state to the action; false when another recogniser owns the event.
    bool report(State state);
    void setLocation(const QPointF& location) { location_ = location; }

    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QPointer<QWidget> view_;
    State state_ = State::Possible;
    QPointF location_;
    std::vector<QPointF> touches_;
    const QEvent* event_ = nullptr;
    bool ongoing_ = false;
};
