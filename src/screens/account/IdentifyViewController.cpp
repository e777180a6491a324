/*
 * Second sign-up step: shows the number the code was sent to, takes the code and sends it with the
 * number and password that the caller placed in the public fields before the view loaded. A
 * ProgressAttempt tied to the button drives the wait. Its begin returns the completion handed to
 * the request, with one callback for the timeout and one for the answer. A correct code replaces
 * the root with the friends introduction screen, and the back button pops this screen off the
 * navigation stack.
 */
#include "screens/account/IdentifyViewController.h"

#include <QLabel>

#include "api/AccountRequests.h"
#include "platform/Analytics.h"
#include "screens/account/PhoneIntroViewController.h"
#include "services/LogicManager.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/controls/FieldPointer.h"
#include "toolkit/controls/PillButton.h"
#include "toolkit/controls/TextField.h"
#include "toolkit/navigation/BackButton.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/ProgressAttempt.h"
#include "toolkit/overlays/ProgressHud.h"

IdentifyViewController::IdentifyViewController() {
    setObjectName(QStringLiteral("IdentifyViewController"));
}

void IdentifyViewController::viewDidLoad() {
    setBackgroundColor(QColor(0xFF, 0xF5, 0xF8));
    navigationItem().setTitleString(QStringLiteral("输入验证码"));
    setNavBackButton(this, [this] { IdentifyGoToBack(); });

    auto* sent = new QLabel(QStringLiteral("验证码已通过短信发送到"), this);
    sent->setFont(getFontWith(false, 13));
    sent->setStyleSheet(QStringLiteral("color: #707070;"));  // 4.5:1 on the page
    sent->setAlignment(Qt::AlignCenter);
    sent->setGeometry(30, 20, 260, 20);
    // phoneNum is read here, so it must be set before the view loads; a later change does not
    // update the label.
    phoneNumLabel_ = new QLabel(phoneNum, this);
    phoneNumLabel_->setObjectName(QStringLiteral("phoneNumLabel"));
    phoneNumLabel_->setFont(getFontWith(true, 20));
    phoneNumLabel_->setStyleSheet(QStringLiteral("color: #F88BB4;"));
    phoneNumLabel_->setAlignment(Qt::AlignCenter);
    phoneNumLabel_->setGeometry(30, 42, 260, 30);

    identifyTextField_ = new TextField(QStringLiteral("identifyTextField"),
                                       QStringLiteral("4位验证码"), TextField::Numeric, this);
    identifyTextField_->setGeometry(30, 90, 260, 44);
    connect(identifyTextField_, &QLineEdit::returnPressed, this,
            &IdentifyViewController::identifyCode);
    identifyArrow_ = new FieldPointer(QStringLiteral("identifyArrow"), 26, this);
    identifyArrow_->move(FieldPointer::kMarginX, identifyTextField_->y() + 13);

    identifyBtn_ = new PillButton(QStringLiteral("验证"), PillButton::Style::Filled, this);
    identifyBtn_->setObjectName(QStringLiteral("identifyBtn"));
    identifyBtn_->setGeometry(30, 160, 260, 44);
    connect(identifyBtn_, &QPushButton::clicked, this, &IdentifyViewController::identifyCode);
    attempt_ = new ProgressAttempt(this, identifyBtn_);
    identifyTextField_->setFocus();
}

void IdentifyViewController::IdentifyGoToBack() {
    if (NavigationController* stack = navigationController())
        stack->popViewControllerAnimated(true);
}

// Checks run in order and stop at the first alert: an empty field, then a length other than four,
// so "123" and "12345" both get the digit-count alert. Only after both pass is a try that is still
// waiting ignored.
void IdentifyViewController::identifyCode() {
    const QString code = identifyTextField_->text();
    LogicManager& hub = LogicManager::sharedInstance();
    if (code.isEmpty()) {
        hub.showAlertWithMessage(QStringLiteral("验证码不能为空"));
        return;
    }
    if (code.size() != 4) {
        hub.showAlertWithMessage(QStringLiteral("验证码位数不对"));
        return;
    }
    // The return key still reaches here while a try waits.
    if (attempt_->isWaiting()) return;
    Analytics::shared().event(QStringLiteral("ver_code"));
    identifyTextField_->clearFocus();
    RequestDone done = attempt_->begin(
        QStringLiteral("验证中..."), kTimeout,
        [](ProgressHud& hud) {
            // On timeout the hud turns to text, asks for the code again and hides after 1.5 s.
            hud.setMode(ProgressHud::Mode::Text);
            hud.setLabelText(QStringLiteral("请重新输入验证码"));
            hud.hide(true, 1.5, {});
        },
        [](const RequestResult& result, ProgressHud& hud) {
            if (!result.ok) {
                // A wrong code only shows a message for 1.5 s; success shows for 2 s and only then
                // replaces the root.
                hud.flash(ProgressHud::Mode::Text, QStringLiteral("验证码错误"), 1.5);
                return;
            }
            hud.flash(ProgressHud::Mode::Indeterminate, QStringLiteral("验证成功"), 2.0, [] {
                LogicManager::sharedInstance().setRootViewContrller(new PhoneIntroViewController);
            });
        });
    AccountRequests::verifyCode(phoneNum, code, password, std::move(done), attempt_);
}
