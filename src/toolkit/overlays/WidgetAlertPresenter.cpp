/*
 * Puts alerts over a window held by a weak pointer, so both methods do nothing once the window is
 * gone.
 */
#include "toolkit/overlays/WidgetAlertPresenter.h"

#include "toolkit/overlays/AlertView.h"

void WidgetAlertPresenter::showAlert(const QString& title, const QString& message,
                                     const QString& actionText) {
    if (!window_) return;
    new AlertView(title, message, actionText,
                  window_);  // owned by the window; deletes itself on close
}

AlertView* WidgetAlertPresenter::currentAlert() const {
    if (!window_) return nullptr;
    const QList<AlertView*> alerts = window_->findChildren<AlertView*>(Qt::FindDirectChildrenOnly);
    // Scans the window's direct alert children from the last one and returns the first that is
    // still visible.
    for (auto it = alerts.rbegin(); it != alerts.rend(); ++it)
        if ((*it)->isVisible()) return *it;
    return nullptr;
}
