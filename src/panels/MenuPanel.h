#pragma once

#include <QWidget>

class QPushButton;

// A white panel of pink text buttons one under the other, each 52 points high, with thin
// rules between them: the actions of a secret, the report reasons.
class MenuPanel : public QWidget {
    Q_OBJECT
  public:
    MenuPanel(int width, int buttons, int cornerRadius, QWidget* parent);

  protected:
    QPushButton* addButton(const QString& name, const QString& title, int fontSize);
    void paintEvent(QPaintEvent* event) override;

  private:
    int cornerRadius_;
};
