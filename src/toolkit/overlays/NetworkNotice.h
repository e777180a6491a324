#pragma once

#include <QString>

#include "api/RequestResult.h"

class ProgressHud;
class QWidget;

// Says briefly that something could not reach the server: a short text in the progress
// overlay over the window, which taps go through and which hides by itself. Never a stack of
// alerts: a notice showing, or shown a moment ago, is not shown again.
class NetworkNotice {
  public:
    static inline const QString kRefreshFailed = QStringLiteral("刷新失败，请检查网络");
    static inline const QString kActionFailed = QStringLiteral("操作失败，请检查网络");
    static constexpr double kShowSeconds = 1.5;
    // The same text again within this time after it was shown is left out: the requests of
    // one refresh, or of one lost connection, end together.
    static constexpr double kQuietSeconds = 3.0;

    // Over the window of `near`; nothing when it is not shown.
    static void show(QWidget* near, const QString& text);
    // `done`, preceded by the notice when the request ended without a reply.
    static RequestDone whenUnreachable(QWidget* near, const QString& text, RequestDone done = {});
    // The window's notice overlay, if one was ever shown there.
    static ProgressHud* overlay(QWidget* window);
};
