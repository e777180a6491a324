#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;

// The compose screen's white bar: the photo button on the left, the background-change button
// on the right, and between them how much of the text's limit is used.
class ComposeBar : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kHeight = 50;

    ComposeBar(QWidget* parent, int limit, std::function<void()> photoAction,
               std::function<void()> changeAction);
    // "used/limit", in the accent colour once the limit is reached.
    void setUsed(qsizetype used);

  private:
    int limit_;
    QLabel* countLabel_ = nullptr;
};
