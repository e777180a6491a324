/*
 * Drives the top screen of a PhoneWindow the way a user would. Widgets are found by object name
 * among the children of the current top screen, so each lookup follows whatever screen is on top
 * at the moment of the call. Alerts are looked up over the whole window instead. Each action
 * reports false when its widget is missing.
 */
#include "toolkit/navigation/ScreenDriver.h"

#include <QLineEdit>
#include <QPushButton>

#include "services/LogicManager.h"
#include "services/RecordingAlertPresenter.h"
#include "toolkit/navigation/Finger.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/AlertView.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {

QList<AlertView*> showing(QWidget* window) {
    // Only visible AlertView children count, in the order findChildren returns them; a null window
    // gives none.
    QList<AlertView*> alerts;
    if (!window) return alerts;
    for (AlertView* alert : window->findChildren<AlertView*>())
        if (alert->isVisible()) alerts << alert;
    return alerts;
}

}  // namespace

bool ScreenDriver::onScreen(const char* className) const {
    ViewController* top = screen();
    // A screen still sliding in or out of its navigation stack does not count yet.
    return top && top->isVisible() && top->inherits(className) &&
           !(top->navigationController() && top->navigationController()->isTransitioning());
}

bool ScreenDriver::type(const QString& field, const QString& text) const {
    auto* edit = find<QLineEdit>(field);
    if (!edit) return false;
    edit->setFocus();
    // setText changes the text directly, without key events.
    edit->setText(text);
    return true;
}

bool ScreenDriver::click(const QString& button) const {
    auto* target = find<QPushButton>(button);
    if (!target) return false;
    // QPushButton::click runs a full press and release, so the clicked signal fires as it would
    // for a user; a disabled button does nothing.
    target->click();
    return true;
}

void ScreenDriver::drag(QWidget* target, QPoint from, QPoint to, int steps, double seconds) {
    Finger::drag(target, from, to, steps, seconds);
}

QString ScreenDriver::hudText() const {
    if (!screen()) return {};
    // Only the first showing HUD is read.
    for (const ProgressHud* hud : screen()->findChildren<ProgressHud*>())
        if (hud->isShowing()) return hud->labelText();
    return {};
}

bool ScreenDriver::hudShows(const QString& text) const {
    if (!screen()) return false;
    for (const ProgressHud* hud : screen()->findChildren<ProgressHud*>())
        if (hud->isShowing() && hud->labelText() == text) return true;
    return false;
}

QStringList ScreenDriver::alertsShowing() const {
    QStringList messages;
    for (const AlertView* alert : showing(window_))
        messages << alert->message();
    return messages;
}

bool ScreenDriver::alertShows(const QString& message) const {
    return alertsShowing().contains(message);
}

void ScreenDriver::pressAlertButtons() const {
    for (AlertView* alert : showing(window_))
        if (auto* action = alert->findChild<QPushButton*>(QStringLiteral("alertAction")))
            action->click();
}

void ScreenDriver::dismissAlerts() const {
    for (AlertView* alert : showing(window_))
        alert->dismiss();
}

QStringList ScreenDriver::alertsRecorded() {
    // Read from LogicManager's recording presenter, not from the window.
    return LogicManager::sharedInstance().recordingAlertPresenter().messages();
}
