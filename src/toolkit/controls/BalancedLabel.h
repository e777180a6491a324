#pragma once

#include <QColor>
#include <QLabel>

// A label for a secret's text: the lines are balanced (TextLayout) and centred as the label
// aligns them, with an optional soft shadow under the glyphs. text() stays the text as given.
class BalancedLabel : public QLabel {
    Q_OBJECT
  public:
    explicit BalancedLabel(QWidget* parent = nullptr);

    // No shadow when the colour is invalid (the default).
    void setTextShadow(const QColor& colour) {
        shadow_ = colour;
        update();
    }
    // The lines as drawn at the label's width.
    QStringList lines() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QColor shadow_;
};
