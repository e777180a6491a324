/*
 * Sign-in form for a returning user: the number and password fields share one pointer, and the
 * button or the return key in the password field runs oldUserLogin. That validates the number,
 * then the password, and copies both into the public fields. checkForLogin then sends the copies
 * through a ProgressAttempt tied to the button. Success puts the main screen at the root, while
 * failure or timeout only shows a message; back returns the root to the shared splash screen.
 */
#include "screens/account/OldUserLoginViewController.h"

#include "api/AccountRequests.h"
#include "platform/Analytics.h"
#include "screens/account/AccountInput.h"
#include "screens/account/SplashViewController.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "toolkit/controls/FieldPointer.h"
#include "toolkit/controls/PillButton.h"
#include "toolkit/controls/TextField.h"
#include "toolkit/navigation/BackButton.h"
#include "toolkit/overlays/ProgressAttempt.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {
// Every validation message goes through the hub's alert.
void alert(const QString& message) {
    LogicManager::sharedInstance().showAlertWithMessage(message);
}
}  // namespace

OldUserLoginViewController::OldUserLoginViewController() {
    setObjectName(QStringLiteral("OldUserLoginViewController"));
}

void OldUserLoginViewController::viewDidLoad() {
    setBackgroundColor(QColor(0xFF, 0xF5, 0xF8));
    navigationItem().setTitleString(QStringLiteral("已有账号登陆"));
    setNavBackButton(this, [this] { oldGoToBack(); });

    phoneNum_ = new TextField(QStringLiteral("phoneNum"), QStringLiteral("手机号码"),
                              TextField::Numeric, this);
    phoneNum_->setGeometry(30, 30, 260, 44);
    secretNum_ = new TextField(QStringLiteral("secretNum"), QStringLiteral("6位数字密码"),
                               TextField::Secure | TextField::Numeric, this);
    secretNum_->setGeometry(30, 90, 260, 44);
    connect(secretNum_, &QLineEdit::returnPressed, this, &OldUserLoginViewController::oldUserLogin);

    arrowImg_ = new FieldPointer(QStringLiteral("arrowImg"), 26, this);
    arrowImg_->move(FieldPointer::kMarginX, phoneNum_->y() + 13);
    arrowImg_->follow(phoneNum_);
    arrowImg_->follow(secretNum_);

    loginBtn_ = new PillButton(QStringLiteral("登录"), PillButton::Style::Filled, this);
    loginBtn_->setObjectName(QStringLiteral("loginBtn"));
    loginBtn_->setGeometry(30, 160, 260, 44);
    connect(loginBtn_, &QPushButton::clicked, this, &OldUserLoginViewController::oldUserLogin);

    phoneNum_->setFocus();
    attempt_ = new ProgressAttempt(this, loginBtn_);
}

void OldUserLoginViewController::oldGoToBack() {
    // The splash screen installs this form as a new root, so going back installs the splash
    // singleton again instead of popping.
    LogicManager::sharedInstance().setRootViewContrller(&SplashViewController::sharedInstance());
}

bool OldUserLoginViewController::checkPhoneNumber() {
    return AccountInput::accept(AccountInput::checkNumber(phoneNum_->text()),
                                {QStringLiteral("手机号码不能为空,请输入手机号码"),
                                 QStringLiteral("手机号码格式不正确,请输入真实的手机号码")},
                                [this](const QString& message) {
                                    // The pointer is moved beside the number field before the
                                    // alert, whichever message it is.
                                    arrowImg_->moveBeside(phoneNum_);  // the field it is about
                                    alert(message);
                                });
}

bool OldUserLoginViewController::isSecretNum(const QString& text) {
    // The same rule as checkSecretNumber, for any text, without moving the pointer or alerting.
    return AccountInput::checkPassword(text) == AccountInput::Problem::None;
}

bool OldUserLoginViewController::checkSecretNumber() {
    return AccountInput::accept(AccountInput::checkPassword(secretNum_->text()),
                                {QStringLiteral("密码不能为空,请输入秘密"),
                                 QStringLiteral("密码位数不对，请重新输入6位数字密码")},
                                [this](const QString& message) {
                                    arrowImg_->moveBeside(secretNum_);
                                    alert(message);
                                });
}

void OldUserLoginViewController::oldUserLogin() {
    // Logged on every attempt before validation, so taps rejected by the checks are counted too.
    Analytics::shared().event(QStringLiteral("login_id"));
    phoneNum_->clearFocus();
    secretNum_->clearFocus();
    // The || stops at the first failure, so an invalid number hides any password problem until the
    // number is fixed.
    if (!checkPhoneNumber() || !checkSecretNumber()) return;
    rightPhoneNum = phoneNum_->text();
    rightPassword = secretNum_->text();
    checkForLogin();
}

void OldUserLoginViewController::checkForLogin() {
    // The return key still reaches here while a try waits.
    if (attempt_->isWaiting()) return;
    RequestDone done = attempt_->begin(
        QStringLiteral("登录中..."), kTimeout,
        [](ProgressHud& hud) {
            // A timeout keeps the hud's mode and hides it after 0.5 s.
            hud.setLabelText(QStringLiteral("登陆超时，请重新登陆"));
            hud.hide(true, 0.5, {});
        },
        [](const RequestResult& result, ProgressHud& hud) {
            if (result.ok) {
                hud.setLabelText(QStringLiteral("登陆成功"));
                // The main screen becomes root only after the hud has hidden, 0.5 s later; a
                // refusal stays up for 1 s.
                hud.hide(true, 0.5, [] { MainViewController::showAsRoot(); });
            } else {
                hud.setLabelText(QStringLiteral("登陆失败"));
                hud.hide(true, 1.0, {});
            }
        });
    // Sends the copies taken in oldUserLogin, not the live field texts.
    AccountRequests::login(rightPhoneNum, rightPassword, std::move(done), attempt_);
}
