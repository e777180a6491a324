/*
 * Puts the account screens' back button into a screen's navigation item and tells the screen that
 * its item changed. The one-argument form wires the tap to pop the screen off its navigation
 * stack, animated.
 */
#include "toolkit/navigation/BackButton.h"

#include "toolkit/navigation/BarButtonItem.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/ViewController.h"

BarButtonItem* setNavBackButton(ViewController* screen, std::function<void()> action) {
    BarButtonItem* button = screen->navigationItem().setLeftBarButtonItem(
        QStringLiteral("btn_navBack_n"), QStringLiteral("btn_navBack_h"), QString(),
        QMargins(-10, 0, 10, 0), std::move(action));
    button->setObjectName(QStringLiteral("backButton"));
    screen->navigationItemDidChange();
    return button;
}

BarButtonItem* setNavBackButton(ViewController* screen) {
    // The screen is captured as a raw pointer. A tap does nothing when the screen is on no
    // navigation stack.
    return setNavBackButton(screen, [screen] {
        if (NavigationController* stack = screen->navigationController())
            stack->popViewControllerAnimated(true);
    });
}
