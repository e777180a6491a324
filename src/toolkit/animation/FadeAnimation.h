#pragma once

#include <functional>

class QWidget;

// A view's alpha, as the phone animates it: the widget is drawn through an opacity effect, and
// fades run on the one clock. A new fade of the same view replaces the one running.
void fadeTo(QWidget* view, double alpha, int millis, int delayMillis = 0,
            std::function<void()> finished = {});
// Sets the alpha at once (stopping a fade).
void setAlpha(QWidget* view, double alpha);
double alphaOf(const QWidget* view);
