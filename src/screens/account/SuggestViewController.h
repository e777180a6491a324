#pragma once

#include "api/RequestResult.h"
#include "toolkit/navigation/ViewController.h"

class PillButton;
class ProgressHud;
class TextArea;

// Feedback to the team: one text, sent with the send button or the return key.
class SuggestViewController : public ViewController {
    Q_OBJECT
  public:
    SuggestViewController();

    void viewDidLoad() override;
    void sendSuggest();
    void suggestBack();

    QString rightSuggest;

  protected:
    void mousePressEvent(QMouseEvent* event) override;

  private:
    void suggestSent(const RequestResult& result);

    TextArea* suggestField_ = nullptr;
    PillButton* sendBtn_ = nullptr;
    ProgressHud* hud_ = nullptr;
};
