#pragma once

class QWidget;

// A pressed button jumps: it grows to `scale` times its size about its centre in `stepMillis`
// and shrinks back in as long again, on the one clock; then it is drawn normally.
void jump(QWidget* view, double scale, int stepMillis);
