/*
 * Lets the user write one piece of feedback and send it. viewDidLoad builds the intro label, text
 * area, send button and HUD, and the button runs sendSuggest. sendSuggest keeps the text in
 * rightSuggest and hands it to AccountRequests::suggestForUs, whose reply comes back to
 * suggestSent. On success the HUD flashes a message, and once the flash is over suggestBack pops
 * the screen.
 */
#include "screens/account/SuggestViewController.h"

#include <QLabel>

#include "api/AccountRequests.h"
#include "platform/Analytics.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/controls/BalancedLabel.h"
#include "toolkit/controls/PillButton.h"
#include "toolkit/controls/TextArea.h"
#include "toolkit/navigation/BackButton.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/ProgressHud.h"

SuggestViewController::SuggestViewController() {
    setObjectName(QStringLiteral("SuggestViewController"));
}

void SuggestViewController::viewDidLoad() {
    setBackgroundColor(QColor(0xFF, 0xF5, 0xF8));
    navigationItem().setTitleString(QStringLiteral("意见反馈"));
    setNavBackButton(this, [this] { suggestBack(); });

    auto* intro = new BalancedLabel(this);
    intro->setText(QStringLiteral("有什么想对我们说的？每一条我们都会认真看。"));
    intro->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    intro->setFont(getFontWith(false, 13));
    intro->setStyleSheet(QStringLiteral("color: #707070;"));  // 4.5:1 on the page
    intro->setGeometry(30, 12, 260, 40);                      // two lines

    suggestField_ =
        new TextArea(QStringLiteral("suggestField"), QStringLiteral("写下你的意见"), this);
    suggestField_->setGeometry(30, 58, 260, 120);

    sendBtn_ = new PillButton(QStringLiteral("发送"), PillButton::Style::Filled, this);
    sendBtn_->setObjectName(QStringLiteral("sendBtn"));
    sendBtn_->setGeometry(30, 194, 260, 44);
    connect(sendBtn_, &QPushButton::clicked, this, &SuggestViewController::sendSuggest);

    hud_ = new ProgressHud(this);
}

// Only presses that land on the controller itself, outside its child widgets, reach here; they
// take focus from the text area.
void SuggestViewController::mousePressEvent(QMouseEvent*) {
    suggestField_->clearFocus();
}

void SuggestViewController::suggestBack() {
    if (NavigationController* stack = navigationController())
        stack->popViewControllerAnimated(true);
}

void SuggestViewController::sendSuggest() {
    // Empty text sends nothing and records no analytics event, but text made only of spaces is not
    // empty and is sent.
    if (suggestField_->text().isEmpty()) return;
    Analytics::shared().event(QStringLiteral("feed_back_request"));
    rightSuggest = suggestField_->text();
    AccountRequests::suggestForUs(
        rightSuggest, [this](const RequestResult& result) { suggestSent(result); }, this);
}

void SuggestViewController::suggestSent(const RequestResult& result) {
    // An unanswered request shows nothing, and failures with any code other than -3 leave the
    // screen as it is.
    if (!result.answered) return;
    if (result.ok) {
        // The back step is passed as the flash's completion, so the screen pops only after the
        // message has been shown.
        hud_->flash(ProgressHud::Mode::Text, QStringLiteral("反馈成功，我们会尽快处理"), 1.0,
                    [this] { suggestBack(); });
    } else if (result.code == -3) {
        hud_->setMode(ProgressHud::Mode::Indeterminate);
        hud_->setLabelText(QStringLiteral("未授权，请重新登录"));
        hud_->show(true);
        hud_->hide(true);
    }
}
