#pragma once

#include <QPoint>
#include <QPointer>
#include <QStringList>

#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/navigation/ViewController.h"

class QWidget;

// Works the screens of a phone window as a person would: finds the top screen's widgets by
// field name, types, clicks, drags, and reads the progress overlay and the alerts. The screen
// tests and the app's tour both drive the app through it.
class ScreenDriver {
  public:
    explicit ScreenDriver(PhoneWindow* window) : window_(window) {}

    ViewController* screen() const { return window_ ? window_->topViewController() : nullptr; }
    // The top screen is of that class, shown, and not sliding.
    bool onScreen(const char* className) const;
    template <typename T>
    T* find(const QString& name) const {
        return screen() ? screen()->findChild<T*>(name) : nullptr;
    }

    // Focuses the field and sets its text; false when the screen has no such field.
    bool type(const QString& field, const QString& text) const;
    // Clicks the button; false when the screen has no such button.
    bool click(const QString& button) const;
    // A finger drag across the widget (see Finger).
    static void drag(QWidget* target, QPoint from, QPoint to, int steps = 1, double seconds = 0);

    // The text of the progress overlay showing on the top screen, or none.
    QString hudText() const;
    bool hudShows(const QString& text) const;
    // The messages of the alerts showing over the window, oldest first.
    QStringList alertsShowing() const;
    bool alertShows(const QString& message) const;
    // Presses the button of every alert showing (a prompt's answer), or dismisses them.
    void pressAlertButtons() const;
    void dismissAlerts() const;
    // The alerts the service hub kept while no window showed them (the screen tests).
    static QStringList alertsRecorded();

  private:
    QPointer<PhoneWindow> window_;
};
