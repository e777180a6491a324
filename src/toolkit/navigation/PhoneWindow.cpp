/*
 * Creates the fixed-size window that shows one root widget at a time. It registers itself with
 * LogicManager as the root switcher, so services can replace the root. setRootViewController()
 * either wraps the screen in a new NavigationController or hosts it directly, then hides and
 * disposes of the old root. A file-level QPointer remembers the last window constructed, and
 * applicationWindow() returns it until that window is destroyed.
 */
#include "toolkit/navigation/PhoneWindow.h"

#include "platform/Badge.h"
#include "services/LogicManager.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/ViewController.h"

namespace {
QPointer<PhoneWindow> current;
}

PhoneWindow* PhoneWindow::applicationWindow() {
    return current;
}

PhoneWindow::PhoneWindow(QWidget* parent) : QWidget(parent) {
    current = this;
    useAppFont();  // the phone's type in every widget of the window
    setObjectName(QStringLiteral("window"));
    setWindowTitle(QStringLiteral("星笺"));
    setFixedSize(kWidth, kHeight);
    LogicManager::sharedInstance().setRootSwitcher(
        [this](ViewController* controller, bool withNavigationBar) {
            setRootViewController(controller, withNavigationBar);
        });
}

PhoneWindow::~PhoneWindow() {
    // The switcher is removed so LogicManager never calls into a destroyed window.
    LogicManager::sharedInstance().setRootSwitcher(nullptr);
    Badge::setDisplay(nullptr);
    // A shared screen used as the root is detached so it survives the window.
    if (auto* screen = qobject_cast<ViewController*>(root_.data()); screen && screen->isShared())
        screen->setParent(nullptr);
}

void PhoneWindow::setRootViewController(ViewController* controller, bool withNavigationBar) {
    if (!controller) return;
    QWidget* old = root_;
    QWidget* root = withNavigationBar
                        ? static_cast<QWidget*>(new NavigationController(controller, this))
                        : static_cast<QWidget*>(controller);
    // A bare screen is loaded here and gets its appearance calls below. A NavigationController
    // loads its own root and sends those calls on its first show.
    if (!withNavigationBar) {
        controller->setParent(this);
        controller->loadViewIfNeeded();
    }
    root_ = root;
    root->setGeometry(rect());
    root->show();
    if (!withNavigationBar) {
        controller->viewWillAppear(false);
        controller->viewDidAppear(false);
    }
    // Setting the same bare screen again leaves it in place instead of deleting it.
    if (old && old != root) {
        old->hide();
        if (auto* screen = qobject_cast<ViewController*>(old); screen && screen->isShared()) {
            screen->setParent(nullptr);
        } else {
            old->deleteLater();  // a navigation stack lets its shared screens go first
        }
    }
}

ViewController* PhoneWindow::topViewController() const {
    if (auto* stack = qobject_cast<NavigationController*>(root_.data()))
        return stack->topViewController();
    return qobject_cast<ViewController*>(root_.data());
}

void PhoneWindow::resizeEvent(QResizeEvent*) {
    if (root_) root_->setGeometry(rect());
}
