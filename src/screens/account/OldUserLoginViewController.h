/*
 * Declares the returning-user sign-in screen and the copies of the number and password it sends.
 */
#pragma once

#include "toolkit/navigation/ViewController.h"

class FieldPointer;
class PillButton;
class ProgressAttempt;
class TextField;

// Sign-in of a returning user with the mobile number and the six-digit password.
class OldUserLoginViewController : public ViewController {
    Q_OBJECT
  public:
    // Seconds the login may take before the timeout message shows.
    static constexpr double kTimeout = 15;

    OldUserLoginViewController();

    void viewDidLoad() override;
    void oldGoToBack();
    void oldUserLogin();
    bool checkPhoneNumber();
    bool checkSecretNumber();
    static bool isSecretNum(const QString& text);
    void checkForLogin();

    // Set only after both checks have passed.
    QString rightPhoneNum;
    QString rightPassword;

  private:
    TextField* phoneNum_ = nullptr;
    TextField* secretNum_ = nullptr;
    FieldPointer* arrowImg_ = nullptr;
    PillButton* loginBtn_ = nullptr;
    ProgressAttempt* attempt_ = nullptr;
};
