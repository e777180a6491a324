#pragma once

#include <QPlainTextEdit>

// The app's text field for several lines (a feedback text): white, rounded, with the same
// light-pink border as TextField, turning to the accent while it is edited; it wraps its
// lines and scrolls with the phone's thin indicator.
class TextArea : public QPlainTextEdit {
    Q_OBJECT
  public:
    TextArea(const QString& objectName, const QString& placeholder, QWidget* parent);

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }
};
