#pragma once

class NavigationController;
class ViewController;

// Told by a navigation controller about the screens it is about to show and has shown: a
// screen that hides the bar while it is on top shows it again for whatever comes next.
class NavigationControllerDelegate {
  public:
    virtual ~NavigationControllerDelegate() = default;
    // Before any appearance method of the change runs.
    virtual void willShowViewController(NavigationController& navigation,
                                        ViewController* controller, bool animated) {
        (void)navigation, (void)controller, (void)animated;
    }
    virtual void didShowViewController(NavigationController& navigation, ViewController* controller,
                                       bool animated) {
        (void)navigation, (void)controller, (void)animated;
    }
};
