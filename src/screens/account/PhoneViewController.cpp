/*
 * First sign-up step: number and password fields with a shared pointer, a join button, and a
 * notice whose agreement title opens the agreement screen. The button or the return key in the
 * password field runs resendCode. It checks both fields, asks the server to text a code and pushes
 * the verification screen with the number and password already filled in. A failed check focuses
 * the field, moves the pointer beside it and flashes the message on the hud for 1 s; back puts the
 * splash singleton at the root again.
 */
#include "screens/account/PhoneViewController.h"

#include <QLabel>
#include <QMouseEvent>

#include "api/AccountRequests.h"
#include "platform/Analytics.h"
#include "screens/account/AccountInput.h"
#include "screens/account/AgreementViewController.h"
#include "screens/account/IdentifyViewController.h"
#include "screens/account/SplashViewController.h"
#include "services/LogicManager.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/controls/FieldPointer.h"
#include "toolkit/controls/PillButton.h"
#include "toolkit/controls/TextField.h"
#include "toolkit/navigation/BackButton.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/ProgressHud.h"

PhoneViewController::PhoneViewController() {
    setObjectName(QStringLiteral("PhoneViewController"));
}

void PhoneViewController::viewDidLoad() {
    setBackgroundColor(QColor(0xFF, 0xF5, 0xF8));
    navigationItem().setTitleString(QStringLiteral("加入星笺"));
    setNavBackButton(this, [this] { phoneViewGotoBack(); });

    inputPhone_ = new TextField(QStringLiteral("inputPhone"), QStringLiteral("手机号码"),
                                TextField::Numeric, this);
    inputPhone_->setGeometry(30, 30, 260, 44);
    secretTextField_ =
        new TextField(QStringLiteral("secretTextField"), QStringLiteral("设置6位数字密码"),
                      TextField::Secure | TextField::Numeric, this);
    secretTextField_->setGeometry(30, 90, 260, 44);
    connect(secretTextField_, &QLineEdit::returnPressed, this, &PhoneViewController::resendCode);

    phoneArrow_ = new FieldPointer(QStringLiteral("phoneArrow"), 26, this);
    // In the margin left of the fields, its point reaching their edge at the swing's end.
    phoneArrow_->move(FieldPointer::kMarginX, inputPhone_->y() + 13);
    phoneArrow_->follow(inputPhone_);
    phoneArrow_->follow(secretTextField_);

    registerbtn_ = new PillButton(QStringLiteral("加入"), PillButton::Style::Filled, this);
    registerbtn_->setObjectName(QStringLiteral("registerbtn"));
    registerbtn_->setGeometry(30, 160, 260, 44);
    connect(registerbtn_, &QPushButton::clicked, this, &PhoneViewController::resendCode);

    commitLabel_ = new QLabel(this);
    commitLabel_->setObjectName(QStringLiteral("commitLabel"));
    // Only the bracketed agreement title is tinted: from the opening bracket, mid takes 10
    // characters, exactly 《星笺用户使用协议》, and the text before it stays plain.
    const int mark = kNotice.indexOf(QStringLiteral("《"));
    commitLabel_->setText(kNotice.left(mark) + QStringLiteral("<span style=\"color:#F88BB4\">") +
                          kNotice.mid(mark, 10).toHtmlEscaped() + QStringLiteral("</span>"));
    commitLabel_->setTextFormat(Qt::RichText);
    commitLabel_->setWordWrap(true);
    commitLabel_->setFont(getFontWith(false, 11));
    commitLabel_->setStyleSheet(QStringLiteral("color: #F88BB4;"));
    commitLabel_->setGeometry(30, 216, 260, 40);
    commitLabel_->setCursor(Qt::PointingHandCursor);
    // Clicks on the label reach eventFilter, which treats a release anywhere on it as a tap on the
    // agreement.
    commitLabel_->installEventFilter(this);

    hud_ = new ProgressHud(this);
    inputPhone_->setFocus();
}

bool PhoneViewController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == commitLabel_ && event->type() == QEvent::MouseButtonRelease) {
        tapAgreement();
        // Consumed, so the label does nothing more with the release; all other events go to the
        // base class.
        return true;
    }
    return ViewController::eventFilter(watched, event);
}

void PhoneViewController::phoneViewGotoBack() {
    LogicManager::sharedInstance().setRootViewContrller(&SplashViewController::sharedInstance());
}

void PhoneViewController::tapAgreement() {
    // Pushed on this screen's stack, so going back returns to this form.
    if (NavigationController* stack = navigationController())
        stack->pushViewController(new AgreementViewController, true);
}

void PhoneViewController::flash(const QString& text) {
    hud_->flash(ProgressHud::Mode::Text, text, 1.0);
}

bool PhoneViewController::checkPhoneNumber() {
    return AccountInput::accept(
        AccountInput::checkNumber(inputPhone_->text()),
        {QStringLiteral("手机号码不能为空"), QStringLiteral("请输入真实手机号码")},
        [this](const QString& message) {
            // The pointer moves to the field the message is about.
            inputPhone_->setFocus();
            phoneArrow_->moveBeside(inputPhone_);
            flash(message);
        });
}

bool PhoneViewController::isSecretNum(const QString& text) {
    return AccountInput::checkPassword(text) == AccountInput::Problem::None;
}

bool PhoneViewController::checkSecretNumber() {
    return AccountInput::accept(AccountInput::checkPassword(secretTextField_->text()),
                                {QStringLiteral("请输入密码"), QStringLiteral("请输入6位密码")},
                                [this](const QString& message) {
                                    secretTextField_->setFocus();
                                    phoneArrow_->moveBeside(secretTextField_);
                                    flash(message);
                                });
}

void PhoneViewController::resendCode() {
    // Stops at the first failing check, the number before the password.
    if (!checkPhoneNumber() || !checkSecretNumber()) return;
    Analytics::shared().event(QStringLiteral("register"));
    checkedNumber = inputPhone_->text();
    checkedSecretNumber = secretTextField_->text();
    // The request is fired without waiting for its answer, and the verification screen is pushed
    // right after.
    requestCode();
    auto* identify = new IdentifyViewController;
    identify->phoneNum = checkedNumber;
    identify->password = checkedSecretNumber;
    // Without a navigation stack the new screen has no owner, so it is deleted here.
    if (NavigationController* stack = navigationController())
        stack->pushViewController(identify, true);
    else
        delete identify;
}

void PhoneViewController::requestCode() {
    // Guards direct calls; resendCode only gets here after the number has passed its check.
    if (checkedNumber.isEmpty()) return;
    // The verification screen does not wait for the code: a refusal speaks through the hub.
    AccountRequests::requestCode(checkedNumber);
}
