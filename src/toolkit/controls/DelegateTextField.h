#pragma once

#include <QLineEdit>
#include <functional>

// A one-line text field whose owner decides, as the phone's text-field delegate does, whether
// editing may begin, whether each change the user makes (typing, deleting, pasting, dropping)
// is taken, and what the return key does. Changes made in code are not asked about.
class DelegateTextField : public QLineEdit {
    Q_OBJECT
  public:
    explicit DelegateTextField(QWidget* parent = nullptr);

    // Asked when the field would take the focus; false keeps it out (no keyboard).
    std::function<bool()> shouldBeginEditing;
    // The change replaces `length` characters (UTF-16) at `location` with `replacement`;
    // false undoes it.
    std::function<bool(int location, int length, const QString& replacement)>
        shouldChangeCharactersInRange;
    std::function<bool()> shouldReturn;

    // The focus policy follows shouldBeginEditing (call when its answer may have changed).
    void updateEditability();

  protected:
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    struct Before {
        QString text;
        int cursor;
        int selectionStart;
        int selectionLength;
    };
    Before snapshot() const;
    // Runs the edit, then asks about the change it made and undoes it when refused.
    void guarded(const std::function<void()>& edit);
    bool mayBegin() const { return !shouldBeginEditing || shouldBeginEditing(); }
};
