#pragma once

#include <QFont>

// The app's two fonts: bold "FZLTZHK--GBK1-0" and regular "HiraKakuProN-W3" where the
// platform has them; otherwise the phone's CJK face, Noto Sans CJK SC, whose Latin digits,
// punctuation and password dots are of the same design; the system's font without it.
QFont getFontWith(bool bold, int size);

// The face that stands in for the two (empty when it is not installed).
QString appFontFamily();
// Makes the stand-in every widget's default font, so fields, pages and toasts that set no
// font of their own use it too.
void useAppFont();
