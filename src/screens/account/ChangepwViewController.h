#pragma once

#include <optional>

#include "api/RequestResult.h"
#include "toolkit/navigation/ViewController.h"

class FieldPointer;
class PillButton;
class ProgressHud;
class TextField;

// Changing the password: the current one and the new one twice.
class ChangepwViewController : public ViewController {
    Q_OBJECT
  public:
    ChangepwViewController();

    void viewDidLoad() override;
    void changePWBack();
    void changePW();
    // The field's text when it holds a possible password; otherwise its alert, and nothing.
    std::optional<QString> checkForPasswordAvailability(const TextField* field);
    bool checkForPasswordLogic(const std::optional<QString>& again,
                               const std::optional<QString>& newPW);

  private:
    void passwordChanged(const RequestResult& result);

    TextField* currentPWtextFiled_ = nullptr;
    TextField* newPWTextField_ = nullptr;
    TextField* againPWTextFiled_ = nullptr;
    FieldPointer* changPWArrowImg_ = nullptr;
    PillButton* changeBtn_ = nullptr;
    ProgressHud* hud_ = nullptr;
    bool changing_ = false;  // a change is on its way or done
};
