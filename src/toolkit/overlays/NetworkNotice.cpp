#include "toolkit/overlays/NetworkNotice.h"

#include <QPointer>
#include <QWidget>

#include "core/MainQueue.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {
const char* const kName = "networkNotice";
const char* const kShownAt = "networkNoticeShownAt";
}  // namespace

ProgressHud* NetworkNotice::overlay(QWidget* window) {
    return window
               ? window->findChild<ProgressHud*>(QLatin1String(kName), Qt::FindDirectChildrenOnly)
               : nullptr;
}

void NetworkNotice::show(QWidget* near, const QString& text) {
    QWidget* window = near ? near->window() : nullptr;
    // A screen out of any shown window (the timeline between two windows) has nobody to tell.
    if (!window || !window->isVisible()) return;
    ProgressHud* hud = overlay(window);
    const double now = MainQueue::shared().now();
    if (hud && hud->labelText() == text) {
        const QVariant shownAt = hud->property(kShownAt);
        if (hud->isShowing() || (shownAt.isValid() && now - shownAt.toDouble() < kQuietSeconds))
            return;
    }
    if (!hud) {
        hud = new ProgressHud(window);
        hud->setObjectName(QLatin1String(kName));
        // Unobtrusive: the screen under it keeps working.
        hud->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    hud->setProperty(kShownAt, now);
    hud->flash(ProgressHud::Mode::Text, text, kShowSeconds);
}

RequestDone NetworkNotice::whenUnreachable(QWidget* near, const QString& text, RequestDone done) {
    // The window, not the widget: a panel or row may be gone by the time the request ends.
    return [window = QPointer<QWidget>(near ? near->window() : nullptr), text,
            done = std::move(done)](const RequestResult& result) {
        if (!result.arrived && window) show(window, text);
        if (done) done(result);
    };
}
