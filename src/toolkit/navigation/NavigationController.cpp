/*
 * Keeps an ordered stack of screens under one NavigationBar, with the last entry as the visible
 * top. Push and the pops change stack_ first, then call transition(). transition() tells the
 * delegate, swaps the bar's item, sends the appearance calls, and either slides the two screens
 * with a property animation or finishes at once. The finishing step hides the old screen, sends
 * the did-appear calls and releases the popped screens. Every push or pop first jumps any running
 * slide to its end, so at most one transition_ exists at a time.
 */
#include "toolkit/navigation/NavigationController.h"

#include <QParallelAnimationGroup>
#include <QPropertyAnimation>

#include "toolkit/navigation/NavigationBar.h"
#include "toolkit/navigation/NavigationControllerDelegate.h"
#include "toolkit/navigation/ViewController.h"

NavigationController::NavigationController(ViewController* root, QWidget* parent)
    : QWidget(parent), bar_(new NavigationBar(this)) {
    setObjectName(QStringLiteral("navigationController"));
    if (root) {
        root->setParent(this);
        root->loadViewIfNeeded();
        stack_.push_back(root);
        showItemOf(root);
    }
}

NavigationController::~NavigationController() {
    if (transition_) transition_->stop();
    bar_->showItem(nullptr, nullptr);          // bar items go back to their screens
    for (ViewController* controller : stack_)  // shared screens live on (maybe in another stack)
        if (controller->isShared() && controller->parent() == this) controller->setParent(nullptr);
}

QRect NavigationController::contentRect() const {
    // With the bar hidden, the screen takes the whole height; otherwise it starts under the bar's
    // 64 points.
    const int top = barHidden_ ? 0 : NavigationBar::kHeight;
    return {0, top, width(), height() - top};
}

void NavigationController::showItemOf(ViewController* controller) {
    bar_->showItem(controller ? &controller->navigationItem() : nullptr, controller);
    if (controller) {
        // The earlier connection is dropped first, so showing the same screen again does not stack
        // up duplicate handlers.
        disconnect(controller, &ViewController::navigationItemChanged, this, nullptr);
        connect(controller, &ViewController::navigationItemChanged, this, [this, controller] {
            // Changes from a screen that is no longer on top are ignored until it is shown again.
            if (topViewController() == controller)
                bar_->showItem(&controller->navigationItem(), controller);
        });
    }
}

void NavigationController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Appearance calls for the top screen run only on the first show; later show events and an
    // empty stack do nothing here.
    if (appeared_ || !topViewController()) return;
    appeared_ = true;
    ViewController* top = topViewController();
    top->setGeometry(contentRect());
    top->viewWillAppear(false);
    top->show();
    top->viewDidAppear(false);
}

void NavigationController::resizeEvent(QResizeEvent*) {
    bar_->setGeometry(0, 0, width(), NavigationBar::kHeight);
    // During a slide, the animation owns the screen's position, so its geometry is left alone.
    if (!isTransitioning() && topViewController()) topViewController()->setGeometry(contentRect());
}

void NavigationController::pushViewController(ViewController* controller, bool animated) {
    // A null screen, or one already in the stack, is ignored.
    if (!controller || std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) return;
    finishTransition();
    ViewController* from = topViewController();
    controller->setParent(this);
    controller->loadViewIfNeeded();
    stack_.push_back(controller);
    transition(from, controller, true, animated, {});
}

ViewController* NavigationController::popViewControllerAnimated(bool animated) {
    finishTransition();
    // The root is never popped: with fewer than two screens, nothing changes and null is returned.
    if (stack_.size() < 2) return nullptr;
    ViewController* removed = stack_.back();
    stack_.pop_back();
    transition(removed, topViewController(), false, animated, {removed});
    return removed;
}

void NavigationController::popToRootViewControllerAnimated(bool animated) {
    finishTransition();
    if (stack_.size() < 2) return;
    ViewController* from = stack_.back();
    // Everything above the root is removed at once; only the current top slides out, and the
    // screens between it and the root are released without being shown.
    std::vector<ViewController*> removed(stack_.begin() + 1, stack_.end());
    stack_.resize(1);
    transition(from, stack_.front(), false, animated, removed);
}

void NavigationController::setDelegate(NavigationControllerDelegate* delegate) {
    delegate_ = delegate;
    auto* object = dynamic_cast<QObject*>(delegate);
    delegateObject_ = object;
    delegateIsObject_ = object != nullptr;
}

NavigationControllerDelegate* NavigationController::delegate() const {
    // A QObject delegate that has been destroyed reads as none; a non-QObject delegate is returned
    // as given.
    if (delegateIsObject_ && delegateObject_.isNull()) return nullptr;
    return delegate_;
}

void NavigationController::transition(ViewController* from, ViewController* to, bool forward,
                                      bool animated, std::vector<ViewController*> removed) {
    const bool visible = isVisible();
    // Before the appearance methods: the leaving screen may stop being the delegate in them.
    if (NavigationControllerDelegate* told = delegate())
        told->willShowViewController(*this, to, animated);
    showItemOf(to);
    const QRect content = contentRect();
    // Appearance calls are sent only while the controller is visible; a hidden change only moves
    // and shows the widgets.
    if (visible) {
        if (from) from->viewWillDisappear(animated);
        to->viewWillAppear(animated);
    }
    to->setGeometry(content);
    to->show();
    to->raise();
    if (!forward && from) from->raise();  // the leaving screen slides out on top
    bar_->raise();

    auto done = [this, from, to, visible, animated, removed] {
        if (from) from->hide();
        if (visible) {
            if (from) from->viewDidDisappear(animated);
            to->viewDidAppear(animated);
        }
        if (NavigationControllerDelegate* told = delegate())
            told->didShowViewController(*this, to, animated);
        for (ViewController* controller : removed)
            release(controller);
    };
    // The change completes at once when it is not animated, when the controller is hidden, or when
    // there is no screen to slide from.
    if (!animated || !visible || !from) {
        done();
        return;
    }
    transition_ = new QParallelAnimationGroup(this);
    auto* incoming = new QPropertyAnimation(to, "pos", transition_);
    auto* outgoing = new QPropertyAnimation(from, "pos", transition_);
    for (QPropertyAnimation* slide : {incoming, outgoing}) {
        slide->setDuration(kTransitionMillis);
        slide->setEasingCurve(QEasingCurve::OutCubic);
    }
    const QPoint origin = content.topLeft();
    const QPoint right = origin + QPoint(width(), 0);
    // The outgoing screen moves only a third of the width. On a 320-wide controller with the bar
    // shown, a push slides the new screen from (320, 64) to (0, 64) while the old one goes to
    // (-106, 64); a pop runs the same points the other way.
    const QPoint left = origin - QPoint(width() / 3, 0);
    incoming->setStartValue(forward ? right : left);
    incoming->setEndValue(origin);
    outgoing->setStartValue(origin);
    outgoing->setEndValue(forward ? left : right);
    // The incoming screen is moved to its start point before the group runs, so it never shows at
    // its final place for a frame.
    to->move(forward ? right : left);
    connect(transition_, &QAbstractAnimation::finished, this, [this, done] {
        // transition_ is cleared before done(), so isTransitioning() is false while the appearance
        // and delegate calls run.
        transition_->deleteLater();
        transition_ = nullptr;
        done();
    });
    transition_->start();
}

void NavigationController::finishTransition() {
    if (!transition_) return;
    // Jump to the end: a new push or pop never waits for the previous slide.
    transition_->setCurrentTime(transition_->duration());
    // If jumping to the end already ran the finished handler, transition_ is null by now.
    // Otherwise the group is stopped and its finished signal is sent by hand, so the completion
    // still runs.
    if (transition_) {
        transition_->stop();
        emit transition_->finished();
    }
}

void NavigationController::release(ViewController* controller) {
    // Shared screens are only hidden and unparented, so they outlive this stack; other screens are
    // deleted once control returns to the event loop.
    if (controller->isShared()) {
        controller->hide();
        controller->setParent(nullptr);
    } else {
        controller->deleteLater();
    }
}

void NavigationController::setNavigationBarHidden(bool hidden, bool animated) {
    (void)animated;  // the bar appears and goes at once
    barHidden_ = hidden;
    bar_->setVisible(!hidden);
    // The top screen's area grows or shrinks with the bar, unless a slide is positioning it.
    if (!isTransitioning() && topViewController()) topViewController()->setGeometry(contentRect());
}
