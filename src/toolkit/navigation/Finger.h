#pragma once

#include <QEvent>
#include <QPoint>
#include <QPointer>
#include <QWidget>

// One finger on a widget, as a touch would land: pressed where it is made, moved in even steps,
// lifted. Mouse events go straight to the widget. On the manual clock each step first moves
// the clock on by its share of the time, so speeds (a flick, a swipe) are what the test says;
// on the real clock the steps follow one another at once.
class Finger {
  public:
    Finger(QWidget* target, QPoint at);
    // Lifts the finger where it is, if still down.
    ~Finger();
    Finger(const Finger&) = delete;
    Finger& operator=(const Finger&) = delete;

    void moveTo(QPoint to, int steps = 1, double seconds = 0);
    void lift();
    QPoint position() const { return at_; }

    // The whole gesture: down at `from`, to `to` in `steps` steps over `seconds`, up.
    static void drag(QWidget* target, QPoint from, QPoint to, int steps = 1, double seconds = 0);

  private:
    void send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons);

    QPointer<QWidget> target_;
    QPoint at_;
    bool down_ = true;
};
