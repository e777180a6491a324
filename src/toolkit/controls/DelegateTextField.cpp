#include "toolkit/controls/DelegateTextField.h"

#include <QKeyEvent>
#include <algorithm>

DelegateTextField::DelegateTextField(QWidget* parent) : QLineEdit(parent) {}

void DelegateTextField::updateEditability() {
    setFocusPolicy(mayBegin() ? Qt::StrongFocus : Qt::NoFocus);
    if (!mayBegin() && hasFocus()) clearFocus();
}

void DelegateTextField::focusInEvent(QFocusEvent* event) {
    // The policy keeps clicks out; this catches focus given in code.
    if (!mayBegin()) {
        clearFocus();
        return;
    }
    QLineEdit::focusInEvent(event);
}

DelegateTextField::Before DelegateTextField::snapshot() const {
    return {text(), cursorPosition(), hasSelectedText() ? selectionStart() : -1,
            static_cast<int>(selectedText().size())};
}

void DelegateTextField::guarded(const std::function<void()>& edit) {
    const Before before = snapshot();
    edit();
    const QString after = text();
    if (after == before.text || !shouldChangeCharactersInRange) return;
    // Where the change began: the selection it replaced, else the cursor before an insertion
    // or after a deletion (backspace moves it back to where the deleted text began).
    const bool replacedSelection = before.selectionStart >= 0;
    const int location =
        replacedSelection ? before.selectionStart : std::min(before.cursor, cursorPosition());
    const int removed = replacedSelection
                            ? before.selectionLength
                            : std::max<int>(0, static_cast<int>(before.text.size() - after.size()));
    const int inserted = static_cast<int>(after.size() - (before.text.size() - removed));
    const QString replacement = after.mid(location, std::max(0, inserted));
    if (shouldChangeCharactersInRange(location, removed, replacement)) return;
    setText(before.text);
    if (replacedSelection)
        setSelection(before.selectionStart, before.selectionLength);
    else
        setCursorPosition(before.cursor);
}

void DelegateTextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (shouldReturn) shouldReturn();
        emit returnPressed();
        return;
    }
    guarded([this, event] { QLineEdit::keyPressEvent(event); });
}

void DelegateTextField::inputMethodEvent(QInputMethodEvent* event) {
    guarded([this, event] { QLineEdit::inputMethodEvent(event); });
}

void DelegateTextField::dropEvent(QDropEvent* event) {
    guarded([this, event] { QLineEdit::dropEvent(event); });
}

void DelegateTextField::mouseReleaseEvent(QMouseEvent* event) {
    // A middle click pastes the selection where the desktop has one.
    guarded([this, event] { QLineEdit::mouseReleaseEvent(event); });
}

void DelegateTextField::contextMenuEvent(QContextMenuEvent* event) {
    // The menu's paste, cut and delete act while it is open.
    guarded([this, event] { QLineEdit::contextMenuEvent(event); });
}
