#pragma once

#include <QPushButton>

// A button that is only its picture: the normal one, and the highlighted one while pressed.
class ImageButton : public QPushButton {
    Q_OBJECT
  public:
    ImageButton(const QString& image, const QString& highlightedImage, QWidget* parent = nullptr);
    // Pictures made in code (a tinted glyph, say).
    ImageButton(const QPixmap& image, const QPixmap& highlightedImage, QWidget* parent = nullptr);

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QPixmap normal_, highlighted_;
};
