/*
 * Builds the change-password screen and runs at most one password change at a time. changePW
 * checks all three fields and points the arrow at the first one to correct. It sends the request
 * only when the current password passes its check and both new entries pass theirs and match.
 * passwordChanged then reacts to the server's answer. The changing_ flag blocks further requests
 * while one is in flight and after a success.
 */
#include "screens/account/ChangepwViewController.h"

#include "api/AccountRequests.h"
#include "platform/Analytics.h"
#include "screens/account/AccountInput.h"
#include "screens/account/OldUserLoginViewController.h"
#include "services/LogicManager.h"
#include "toolkit/controls/FieldPointer.h"
#include "toolkit/controls/PillButton.h"
#include "toolkit/controls/TextField.h"
#include "toolkit/navigation/BackButton.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/NetworkNotice.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {
// Shows a message through the app-wide LogicManager; it is also passed to AccountInput::accept to
// report validation messages.
void alert(const QString& message) {
    LogicManager::sharedInstance().showAlertWithMessage(message);
}
}  // namespace

ChangepwViewController::ChangepwViewController() {
    setObjectName(QStringLiteral("ChangepwViewController"));
}

void ChangepwViewController::viewDidLoad() {
    setBackgroundColor(QColor(0xFF, 0xF5, 0xF8));
    navigationItem().setTitleString(QStringLiteral("修改密码"));
    setNavBackButton(this, [this] { changePWBack(); });

    // All three fields are masked and numeric.
    const int secure = TextField::Secure | TextField::Numeric;
    currentPWtextFiled_ = new TextField(QStringLiteral("currentPWtextFiled"),
                                        QStringLiteral("当前密码"), secure, this);
    currentPWtextFiled_->setGeometry(30, 30, 260, 44);
    newPWTextField_ = new TextField(QStringLiteral("newPWTextField"),
                                    QStringLiteral("新的6位数字密码"), secure, this);
    newPWTextField_->setGeometry(30, 90, 260, 44);
    againPWTextFiled_ = new TextField(QStringLiteral("againPWTextFiled"),
                                      QStringLiteral("再输入一次新密码"), secure, this);
    againPWTextFiled_->setGeometry(30, 150, 260, 44);
    connect(againPWTextFiled_, &QLineEdit::returnPressed, this, &ChangepwViewController::changePW);

    changPWArrowImg_ = new FieldPointer(QStringLiteral("changPWArrowImg"), 26, this);
    changPWArrowImg_->move(FieldPointer::kMarginX, currentPWtextFiled_->y() + 13);
    for (TextField* field : {currentPWtextFiled_, newPWTextField_, againPWTextFiled_})
        changPWArrowImg_->follow(field);

    changeBtn_ = new PillButton(QStringLiteral("确认修改"), PillButton::Style::Filled, this);
    changeBtn_->setObjectName(QStringLiteral("changeBtn"));
    changeBtn_->setGeometry(30, 220, 260, 44);
    connect(changeBtn_, &QPushButton::clicked, this, &ChangepwViewController::changePW);

    currentPWtextFiled_->setFocus();
    hud_ = new ProgressHud(this);
}

void ChangepwViewController::changePWBack() {
    Analytics::shared().event(QStringLiteral("change_password_close"));
    if (NavigationController* stack = navigationController())
        stack->popViewControllerAnimated(true);
}

// Returns the text only when AccountInput accepts it, and nullopt otherwise; the two messages
// passed cover an empty password and one with the wrong number of digits.
std::optional<QString> ChangepwViewController::checkForPasswordAvailability(
    const TextField* field) {
    if (!AccountInput::accept(AccountInput::checkPassword(field->text()),
                              {QStringLiteral("密码不能空"), QStringLiteral("密码位数不对")},
                              alert))
        return std::nullopt;
    return field->text();
}

bool ChangepwViewController::checkForPasswordLogic(const std::optional<QString>& again,
                                                   const std::optional<QString>& newPW) {
    // A missing value on either side counts as a mismatch, so an invalid new or repeated password
    // also raises the mismatch alert.
    if (again && newPW && *again == *newPW) return true;
    alert(QStringLiteral("两次输入密码不同"));
    return false;
}

void ChangepwViewController::changePW() {
    for (TextField* field : {currentPWtextFiled_, newPWTextField_, againPWTextFiled_})
        field->clearFocus();
    // All three checks run even when an earlier one fails.
    const std::optional<QString> current = checkForPasswordAvailability(currentPWtextFiled_);
    const std::optional<QString> newPW = checkForPasswordAvailability(newPWTextField_);
    const std::optional<QString> again = checkForPasswordAvailability(againPWTextFiled_);
    const bool same = checkForPasswordLogic(again, newPW);
    // The pointer shows the first field to mend (the focus has just left them all).
    if (!current)
        changPWArrowImg_->moveBeside(currentPWtextFiled_);
    else if (!newPW)
        changPWArrowImg_->moveBeside(newPWTextField_);
    else if (!same)
        changPWArrowImg_->moveBeside(againPWTextFiled_);
    // When same is true, both newPW and again hold equal values, so *newPW below has a value.
    if (!same || !current) return;
    // A second change would carry the key the first one revokes.
    if (changing_) return;
    changing_ = true;
    Analytics::shared().event(QStringLiteral("change_password_request"));
    AccountRequests::changePassword(
        *current, *newPW,
        NetworkNotice::whenUnreachable(
            this, NetworkNotice::kActionFailed,
            [this](const RequestResult& result) { passwordChanged(result); }),
        this);
}

void ChangepwViewController::passwordChanged(const RequestResult& result) {
    // After a success the screen is leaving and the old key is gone: stay closed to changes.
    changing_ = result.ok;
    // When there is no answer, nothing is shown; the flag has already been set from ok.
    if (!result.answered) return;
    if (result.ok) {
        // The flash's completion callback pops the screen through changePWBack, which also records
        // the close event.
        hud_->flash(ProgressHud::Mode::Text, QStringLiteral("修改密码成功"), 1.0,
                    [this] { changePWBack(); });
        return;
    }
    // Codes other than 0, -1 and -3 show nothing, and the cleared flag lets the user retry.
    switch (result.code) {
        case 0:
            // Changed, but the new key never came and the old one is revoked: the user has to
            // sign in again with the new password.
            alert(QStringLiteral("授权过期，请重新登录"));
            // Replaces the root with a new login screen, which ends this flow.
            LogicManager::sharedInstance().setRootViewContrllerWithNavigationBar(
                new OldUserLoginViewController);
            break;
        case -1:
            // A wrong old password leaves the flag cleared, so the user can correct it and try
            // again.
            hud_->flash(ProgressHud::Mode::Text, QStringLiteral("旧密码不正确"), 1.0);
            break;
        case -3:
            // Unlike code 0, this only alerts and leaves the user on this screen.
            alert(QStringLiteral("授权过期，请重新登录"));
            break;
        default:
            break;
    }
}
