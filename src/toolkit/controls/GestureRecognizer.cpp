/*
 * Watches every application event through one filter on qApp. It keeps pointer and native-gesture
 * events aimed at the view or a widget inside it, converts their positions to the view's
 * coordinates and passes them to the subclass hooks. Subclasses announce states through report. A
 * Claim shared by all recognisers records the event being filtered, so among non-simultaneous
 * recognisers only the first to begin or end on that event may report it. Only touch events are
 * consumed; mouse, wheel and gesture events go on to the widgets.
 */
#include "toolkit/controls/GestureRecognizer.h"

#include <QApplication>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QTouchEvent>
#include <QWheelEvent>

namespace {

// The input event a recogniser has acted on, so that a non-simultaneous one made earlier
// leaves it alone.
struct Claim {
    // Another event can later reuse the same address, so type and timestamp are compared as well.
    const QEvent* event = nullptr;
    int type = 0;
    quint64 timestamp = 0;
    bool claimed = false;
    // claimed is left out of the comparison, so an event that has been claimed still matches
    // itself.
    bool operator==(const Claim& other) const {
        return event == other.event && type == other.type && timestamp == other.timestamp;
    }
};
// The event every recogniser is looking at now, and whether one has acted on it.
Claim& current() {
    // There is a single record for all recognisers, since every filter runs on the GUI thread.
    static Claim claim;
    return claim;
}

quint64 timestampOf(const QEvent* event) {
    // Events that are not input events get 0.
    if (event && event->isInputEvent()) return static_cast<const QInputEvent*>(event)->timestamp();
    return 0;
}

bool fromTouchScreen(const QInputEvent* event) {
    return event->device() && event->device()->type() == QInputDevice::DeviceType::TouchScreen;
}

}  // namespace

// The view is the parent, so the recogniser goes away with it. The filter on qApp sees every
// object's events before they are delivered.
GestureRecognizer::GestureRecognizer(QWidget* view) : QObject(view), view_(view) {
    view->setAttribute(Qt::WA_AcceptTouchEvents);
    qApp->installEventFilter(this);
}

GestureRecognizer::~GestureRecognizer() = default;

QPointF GestureRecognizer::locationInView(const QWidget* widget) const {
    // With no widget, the view itself, or a view already destroyed, the stored location is
    // returned unchanged.
    if (!widget || !view_ || widget == view_) return location_;
    const QPoint global = view_->mapToGlobal(location_.toPoint());
    // Mapping goes through integer points, so the fraction lost by rounding is added back. For
    // (10.6, 4.2), the point (11, 4) maps to, say, (111, 54), and adding (-0.4, 0.2) gives (110.6,
    // 54.2).
    return QPointF(widget->mapFromGlobal(global)) + (location_ - location_.toPoint());
}

bool GestureRecognizer::report(State state) {
    // The claim is only consulted while an event is being filtered and only for Began or Ended.
    // Changed, Cancelled and reports made from timers always go through.
    if (!simultaneous && event_ && (state == State::Began || state == State::Ended)) {
        // A gesture already under way (Changed) keeps reporting; a new one needs the event.
        if (current().claimed && !ongoing_) return false;
        // The first recogniser to begin or end on this event takes it.
        current().claimed = true;
    }
    ongoing_ = state == State::Began || state == State::Changed;
    state_ = state;
    if (action) action(*this);
    // The action sees Ended or Cancelled; afterwards state() is Possible again.
    if (state == State::Ended || state == State::Cancelled) state_ = State::Possible;
    return true;
}

bool GestureRecognizer::eventFilter(QObject* watched, QEvent* event) {
    // Returning false lets the event carry on to its target untouched.
    if (!enabled || !view_ || !watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (widget != view_ && !view_->isAncestorOf(widget)) return false;
    if (!view_->isVisible()) return false;
    const auto inView = [&](const QPointF& local) {
        return QPointF(widget->mapTo(view_.data(), local.toPoint())) + (local - local.toPoint());
    };
    if (!event->isPointerEvent() && event->type() != QEvent::NativeGesture) return false;
    event_ = event;
    // Only input counts: a repaint sent while an action runs must not look like a new event.
    const Claim seen{event, static_cast<int>(event->type()), timestampOf(event), false};
    // Replacing the record only for a new event keeps the claimed flag while the other recognisers
    // filter the same event. The first filter to see a new event resets the flag.
    if (!(seen == current())) current() = seen;
    switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (fromTouchScreen(mouse)) break;  // the touch events carry it
            // Hover moves without the left button are ignored.
            if (mouse->type() == QEvent::MouseMove && !(mouse->buttons() & Qt::LeftButton)) break;
            // Presses and releases of other buttons are ignored too.
            if (mouse->button() != Qt::LeftButton && mouse->type() != QEvent::MouseMove) break;
            const QPointF at = inView(mouse->position());
            location_ = at;
            if (mouse->type() == QEvent::MouseButtonRelease) {
                // Touches are cleared before released, so the subclass already sees no touches
                // there.
                touches_.clear();
                released(at);
            } else {
                touches_ = {at};
                if (mouse->type() == QEvent::MouseMove)
                    moved(at);
                else
                    pressed(at);
            }
            break;
        }
        case QEvent::Wheel: {
            auto* wheel = static_cast<QWheelEvent*>(event);
            location_ = inView(wheel->position());
            // The vertical angle delta is passed on, where a notch is usually 120 units.
            wheeled(location_, wheel->angleDelta().y());
            break;
        }
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel: {
            auto* touch = static_cast<QTouchEvent*>(event);
            std::vector<QPointF> points;
            // On end or cancel the list stays empty, which tells touched that the last finger
            // lifted.
            if (event->type() != QEvent::TouchEnd && event->type() != QEvent::TouchCancel) {
                for (const QEventPoint& point : touch->points())
                    if (point.state() != QEventPoint::Released)
                        points.push_back(inView(point.position()));
            }
            QPointF centre;
            // The centre is the mean of the points: (0, 0) and (10, 20) give (5, 10).
            for (const QPointF& point : points)
                centre += point / static_cast<double>(points.size());
            // With no fingers left, the location keeps the last centre.
            if (!points.empty()) location_ = centre;
            touches_ = points;
            touched(points);
            // Touches inside the view are the recognisers': accepting the first keeps the rest
            // of the sequence coming (the phone's recognisers see every touch too).
            event->accept();
            event_ = nullptr;
            // Returning true stops the touch event here, so widgets inside the view do not receive
            // it.
            return true;
        }
        case QEvent::NativeGesture: {
            auto* gesture = static_cast<QNativeGestureEvent*>(event);
            location_ = inView(gesture->position());
            zoomed(location_, gesture->value(), static_cast<int>(gesture->gestureType()));
            break;
        }
        default:
            break;
    }
    event_ = nullptr;
    return false;
}
