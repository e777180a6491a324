#pragma once

#include <QTextEdit>
#include <functional>

// A multi-line plain-text view in the manner of the phone's: every edit the user makes (a key,
// a paste, a cut, an input-method commit, a drop) is first put to shouldChangeTextInRange with
// the range it replaces (in UTF-16 units) and the new text; a refused edit leaves the text as
// it was. The text is drawn with the view's alignment; it may also sit in the middle of the view's
// height and shrink, down to a smallest size, so that a long text still fits.
class TextView : public QTextEdit {
    Q_OBJECT
  public:
    explicit TextView(QWidget* parent = nullptr);

    std::function<bool(int location, int length, const QString& text)> shouldChangeTextInRange;
    std::function<void()> textViewDidChange;
    std::function<void()> textViewDidBeginEditing;
    std::function<void()> textViewDidEndEditing;

    QString text() const { return toPlainText(); }
    // Programmatic: no filter, no change callback.
    void setText(const QString& text);
    void setTextAlignment(Qt::Alignment alignment);
    void setSelectedRange(int location, int length);
    std::pair<int, int> selectedRange() const;
    // The text block sits halfway down the view however many lines it has.
    void setCentresVertically(bool centred);
    // The text is drawn in font, one pixel smaller at a time while it is too tall for the view,
    // never below minimumPixelSize (then it scrolls).
    void setFittingFont(const QFont& font, int minimumPixelSize);
    // Where the text block lies, in the view's coordinates.
    QRect textBlockRect() const;
    void resignFirstResponder() { clearFocus(); }
    bool isFirstResponder() const { return hasFocus(); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    // Runs an edit, then asks whether the change it made may stand.
    void filtered(const std::function<void()>& edit);
    void fitText();
    bool filtering_ = false;
    bool centred_ = false;
    bool fitting_ = false;
    QFont fittingFont_;
    int minimumPixelSize_ = 0;
};
