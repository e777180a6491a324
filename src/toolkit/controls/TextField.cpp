/*
 * Builds the app's single-line field: placeholder, the app font at 16, and a style sheet whose
 * border changes colour on focus. The options are bit flags, so Secure and Numeric may be
 * combined.
 */
#include "toolkit/controls/TextField.h"

#include "toolkit/art/Fonts.h"

TextField::TextField(const QString& objectName, const QString& placeholder, int options,
                     QWidget* parent)
    : QLineEdit(parent) {
    setObjectName(objectName);
    setPlaceholderText(placeholder);
    setFont(getFontWith(false, 16));
    setStyleSheet(QStringLiteral(
        "QLineEdit { background: white; border: 1px solid #F88BB5; border-radius: 6px;"
        " padding: 0 10px; color: #333333; lineedit-password-character: 8226; }"
        "QLineEdit:focus { border: 1px solid #D0246C; }"));
    if (options & Secure) setEchoMode(QLineEdit::Password);
    if (options & Numeric) setInputMethodHints(Qt::ImhDigitsOnly);
}
