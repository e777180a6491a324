/*
 * Base for screens: a widget that fills its own background, with a navigation item, a one-time
 * viewDidLoad step and modal presentation. presentViewController() wraps the presented screen in a
 * new NavigationController laid over the whole window, and links presenter and presented screen
 * both ways. dismissViewControllerAnimated() clears that link and disposes of the wrapping stack,
 * sliding it down first when animated.
 */
#include "toolkit/navigation/ViewController.h"

#include <QPropertyAnimation>

#include "toolkit/navigation/NavigationController.h"

ViewController::ViewController(QWidget* parent) : QWidget(parent) {
    // Needed so the palette colour from setBackgroundColor() is painted behind the child widgets.
    setAutoFillBackground(true);
}

void ViewController::setBackgroundColor(const QColor& colour) {
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
}

void ViewController::setTitle(const QString& title) {
    navigationItem_.title = title;
    // A NavigationController holding this screen listens for this signal and refreshes the bar
    // while the screen is on top.
    emit navigationItemChanged();
}

NavigationController* ViewController::navigationController() const {
    // Walks up the widget parents, so a screen nested inside another widget still finds its stack.
    for (QWidget* parent = parentWidget(); parent; parent = parent->parentWidget())
        if (auto* navigation = qobject_cast<NavigationController*>(parent)) return navigation;
    return nullptr;
}

void ViewController::loadViewIfNeeded() {
    if (loaded_) return;
    loaded_ = true;
    viewDidLoad();
}

void ViewController::presentViewController(ViewController* controller, bool animated) {
    QWidget* host = window();
    // Only one presentation at a time: a second call while one is up is ignored.
    if (!controller || !host || presented_) return;
    auto* stack = new NavigationController(controller, host);
    presented_ = controller;
    presentedStack_ = stack;
    controller->presenting_ = this;
    const QRect frame = host->rect();
    // When animated, the stack starts one window height below and slides up to (0, 0); otherwise
    // it covers the window at once.
    stack->setGeometry(frame.translated(0, animated ? frame.height() : 0));
    stack->show();
    stack->raise();
    if (!animated) return;
    auto* slide = new QPropertyAnimation(stack, "pos", stack);
    slide->setDuration(kPresentMillis);
    slide->setEasingCurve(QEasingCurve::OutCubic);
    slide->setEndValue(QPoint(0, 0));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ViewController::dismissViewControllerAnimated(bool animated) {
    // Called on the presented screen itself: its presenter does it.
    if (!presented_ && presenting_) {
        presenting_->dismissViewControllerAnimated(animated);
        return;
    }
    QPointer<NavigationController> stack = presentedStack_;
    // The state is cleared before the slide, so a new presentation can start while the old stack
    // is still leaving.
    presented_ = nullptr;
    presentedStack_ = nullptr;
    if (!stack) return;
    if (!animated) {
        stack->hide();
        stack->deleteLater();
        return;
    }
    auto* slide = new QPropertyAnimation(stack, "pos", stack);
    slide->setDuration(kPresentMillis);
    slide->setEasingCurve(QEasingCurve::InCubic);
    slide->setEndValue(QPoint(0, stack->height()));
    connect(slide, &QAbstractAnimation::finished, stack, [stack] {
        // Deleting the stack deletes the presented screen with it, unless that screen is shared.
        if (stack) stack->deleteLater();
    });
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}
