/*
 * Builds the app's multi-line field: the placeholder also serves as the accessible name, the app
 * font is used at 16, Tab moves focus instead of typing a tab, a style sheet gives a border that
 * changes colour on focus, and a scroll indicator is attached.
 */
#include "toolkit/controls/TextArea.h"

#include "toolkit/art/Fonts.h"
#include "toolkit/lists/ScrollIndicator.h"

TextArea::TextArea(const QString& objectName, const QString& placeholder, QWidget* parent)
    : QPlainTextEdit(parent) {
    setObjectName(objectName);
    setPlaceholderText(placeholder);
    setAccessibleName(placeholder);
    setFont(getFontWith(false, 16));
    setTabChangesFocus(true);
    setStyleSheet(QStringLiteral(
        "QPlainTextEdit { background: white; border: 1px solid #F88BB5; border-radius: 6px;"
        " padding: 4px 6px; color: #333333; }"
        "QPlainTextEdit:focus { border: 1px solid #D0246C; }"));
    ScrollIndicator::attach(this);
}
