/*
 * Implements a plain-text editor whose user edits pass a filter and whose font shrinks to fit.
 * Every user edit path runs through filtered, which snapshots the text and selection, lets the
 * base class edit, derives the replaced range with changeBetween and asks shouldChangeTextInRange.
 * A refusal restores the snapshot. Every document change, typed or set in code, runs fitText,
 * which steps the pixel size down until the text fits or reaches the minimum, then pads the top to
 * centre it. Undo and the context menu are off, so no edit reaches the text without the filter.
 */
#include "toolkit/controls/TextView.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

namespace {

// The range an edit replaced, from the text before and after it and the selection before it.
struct Change {
    int location;
    int length;
    QString text;
};

Change changeBetween(const QString& before, int selStart, int selEnd, const QString& after) {
    const int removed = static_cast<int>(before.size()) - static_cast<int>(after.size());
    if (selEnd > selStart) {
        // A selection is replaced whole, whatever comes in its place.
        const int inserted = static_cast<int>(after.size()) -
                             (static_cast<int>(before.size()) - (selEnd - selStart));
        // Example: 'hello' with 'ell' selected (1 to 4), typing 'a' gives 'hao': inserted = 3 - (5
        // - 3) = 1, so the change is {1, 3, 'a'}.
        return {selStart, selEnd - selStart, after.mid(selStart, std::max(0, inserted))};
    }
    // With no selection and no shrinking, the edit is an insertion at the caret: typing 'x' at 2
    // in 'abc' gives {2, 0, 'x'}.
    if (removed <= 0) return {selStart, 0, after.mid(selStart, -removed)};
    // A deletion before the caret (backspace) or after it (delete).
    if (selStart >= removed && before.left(selStart - removed) + before.mid(selStart) == after)
        return {selStart - removed, removed, QString()};
    return {selStart, removed, QString()};
}

}  // namespace

TextView::TextView(QWidget* parent) : QTextEdit(parent) {
    setAcceptRichText(false);
    setUndoRedoEnabled(false);  // an undo would step around the filter
    setFrameStyle(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setContextMenuPolicy(Qt::NoContextMenu);  // its cut would step around the filter
    // Every change, typed or set in code.
    connect(document(), &QTextDocument::contentsChanged, this, &TextView::fitText);
}

void TextView::setCentresVertically(bool centred) {
    centred_ = centred;
    fitText();
}

void TextView::setFittingFont(const QFont& font, int minimumPixelSize) {
    fittingFont_ = font;
    minimumPixelSize_ = std::max(1, minimumPixelSize);
    setFont(font);
    fitText();
}

QRect TextView::textBlockRect() const {
    const QSizeF size = document()->size();
    const QPoint origin = viewport()->geometry().topLeft();
    return QRect(origin, QSize(viewport()->width(), static_cast<int>(std::ceil(size.height()))));
}

void TextView::fitText() {
    // The flag drops nested calls that the font and margin changes below may set off.
    if (fitting_) return;
    fitting_ = true;
    // Zero until setFittingFont: no shrinking, only centring.
    if (minimumPixelSize_ > 0) {
        QFont font = fittingFont_;
        // A font set in points reports a pixel size of -1, so the search then starts at the
        // minimum.
        const int largest = std::max(fittingFont_.pixelSize(), minimumPixelSize_);
        for (int size = largest;; --size) {
            font.setPixelSize(size);
            // An equal font is not set again, sparing a new layout on each step.
            if (document()->defaultFont() != font) document()->setDefaultFont(font);
            // Example: font 20, minimum 12, and text that fits at 17: sizes 20, 19, 18 and 17 are
            // tried. At 12 the loop stops whether or not the text fits.
            if (size <= minimumPixelSize_ || document()->size().height() <= height()) break;
        }
    }
    const int spare = height() - static_cast<int>(std::ceil(document()->size().height()));
    // Half the spare height goes above the text; when there is no room to spare, or centring is
    // off, the margin is 0.
    setViewportMargins(0, centred_ ? std::max(0, spare / 2) : 0, 0, 0);
    fitting_ = false;
}

void TextView::setText(const QString& text) {
    // The alignment is read before setPlainText and laid on the new blocks after it. The document
    // still changes, so fitText runs, but no filter or change callback does.
    const Qt::Alignment alignment = document()->defaultTextOption().alignment();
    setPlainText(text);
    setTextAlignment(alignment);
}

void TextView::setTextAlignment(Qt::Alignment alignment) {
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
    // Blocks keep their own alignment: the ones already there follow too.
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    QTextBlockFormat format;
    format.setAlignment(alignment);
    // Merging sets only the alignment and keeps each block's other format properties.
    all.mergeBlockFormat(format);
}

void TextView::setSelectedRange(int location, int length) {
    QTextCursor cursor = textCursor();
    const int end = static_cast<int>(toPlainText().size());
    // Positions past either end are clamped, so an out-of-range request selects what exists.
    cursor.setPosition(std::clamp(location, 0, end));
    cursor.setPosition(std::clamp(location + length, 0, end), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

std::pair<int, int> TextView::selectedRange() const {
    const QTextCursor cursor = textCursor();
    return {cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
}

void TextView::filtered(const std::function<void()>& edit) {
    // An edit inside an edit, such as a paste key reaching insertFromMimeData, runs directly; the
    // outer call checks the combined change once.
    if (filtering_) {
        edit();
        return;
    }
    const QString before = toPlainText();
    const QTextCursor cursorBefore = textCursor();
    const int selStart = cursorBefore.selectionStart(), selEnd = cursorBefore.selectionEnd();
    // Anchor and position are kept apart so a restored selection keeps its direction.
    const int anchor = cursorBefore.anchor(), position = cursorBefore.position();
    filtering_ = true;
    edit();
    filtering_ = false;
    const QString after = toPlainText();
    // An event that changed no text, such as a caret move, asks nothing and reports nothing.
    if (after == before) return;
    const Change change = changeBetween(before, selStart, selEnd, after);
    if (shouldChangeTextInRange &&
        !shouldChangeTextInRange(change.location, change.length, change.text)) {
        // The view's own signals stay silent while the old text and selection come back; the
        // document's contentsChanged still reaches fitText.
        const bool blocked = blockSignals(true);
        setText(before);
        setTextCursor([&] {
            QTextCursor cursor(document());
            cursor.setPosition(anchor);
            cursor.setPosition(position, QTextCursor::KeepAnchor);
            return cursor;
        }());
        blockSignals(blocked);
        return;
    }
    // Applied again so that any blocks the edit added follow the view's alignment.
    setTextAlignment(document()->defaultTextOption().alignment());
    if (textViewDidChange) textViewDidChange();
}

void TextView::keyPressEvent(QKeyEvent* event) {
    // The lambda runs before filtered returns, so capturing the event by reference holds.
    filtered([&] { QTextEdit::keyPressEvent(event); });
}

void TextView::inputMethodEvent(QInputMethodEvent* event) {
    // Only what is committed changes the text; the preedit is shown, not stored.
    filtered([&] { QTextEdit::inputMethodEvent(event); });
}

void TextView::insertFromMimeData(const QMimeData* source) {
    filtered([&] { QTextEdit::insertFromMimeData(source); });
}

void TextView::dropEvent(QDropEvent* event) {
    filtered([&] { QTextEdit::dropEvent(event); });
}

void TextView::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    if (textViewDidBeginEditing) textViewDidBeginEditing();
}

void TextView::resizeEvent(QResizeEvent* event) {
    QTextEdit::resizeEvent(event);
    // A new height changes what fits and how much room is spare.
    fitText();
}

void TextView::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    // A new widget font becomes the document's: fitted again from the fitting font.
    if (event->type() == QEvent::FontChange) fitText();
}

void TextView::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    if (textViewDidEndEditing) textViewDidEndEditing();
}
