// The settings menu of the messages screen: its entries, the invitation by text message, the
// review page, and the sign-out and clear-traces dialogs.
#include <QUrl>

#include "api/AccountRequests.h"
#include "core/ServerConfig.h"
#include "model/UserInfo.h"
#include "panels/ClearMarkView.h"
#include "panels/InviteFriends.h"
#include "panels/LogoutView.h"
#include "panels/NavSettingAppearView.h"
#include "panels/ShareBlurView.h"
#include "platform/Analytics.h"
#include "platform/UrlOpener.h"
#include "screens/account/ChangepwViewController.h"
#include "screens/account/FrequentQuestionViewController.h"
#include "screens/account/SplashViewController.h"
#include "screens/account/SuggestViewController.h"
#include "screens/messages/MessageViewController.h"
#include "screens/messages/TraceCleaner.h"
#include "services/LogicManager.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"

namespace {

const QString kCannotSendText = QStringLiteral("这台设备不能发送短信");

// Overlays live in the navigation controller: a new root (sign-out) takes them away with it.
void putInto(NavigationController* stack, ShareBlurView* overlay) {
    overlay->setParent(stack);
    overlay->setGeometry(stack->rect());
    overlay->show();
    overlay->raise();
}

}  // namespace

void MessageViewController::messageSetting() {
    Analytics::shared().event(QStringLiteral("app_setting"));
    NavigationController* stack = navigationController();
    if (!stack) return;
    ShareBlurView* overlay = ShareBlurView::show(screenshot(), ShareBlurView::kNavSetting);
    menuOverlay_ = overlay;
    if (NavSettingAppearView* menu = overlay->navSettingAppear()) {
        menu->handleInviteBtnBlock = [this] { inviteFriends(); };
        menu->handleFrequentQuestionsBlock = [this] { showFrequentQuestions(); };
        menu->handleSuggestForUsBlock = [this] { showSuggestForUs(); };
        menu->handleChangePWBlock = [this] { showChangePassword(); };
        menu->handleRateMeBlock = [this] { rateMe(); };
        menu->handleLogoutBlcok = [this] { showLogoutDialog(); };
        menu->handleClearMarkBlock = [this] { showClearMarkDialog(); };
    }
    putInto(stack, overlay);
}

void MessageViewController::inviteFriends() {
    NavigationController* stack = navigationController();
    if (!stack) return;
    ShareBlurView* overlay = ShareBlurView::show(screenshot(), ShareBlurView::kInviteFriends);
    if (InviteFriends* panel = overlay->inviteNavSetting()) {
        panel->handleInviteFriendMessageBlock = [this] {
            if (!MessageComposeViewController::canSendText()) {
                LogicManager::sharedInstance().showAlertWithMessage(kCannotSendText);
                return;
            }
            auto* composer = new MessageComposeViewController;
            composer->setBody(InviteFriends::messageInvitation());
            composer->messageComposeDelegate = [this](MessageComposeViewController& controller,
                                                      MessageComposeViewController::Result result) {
                messageComposeViewController(controller, result);
            };
            messageViewCtl_ = composer;
            presentViewController(composer, true);
        };
    }
    putInto(stack, overlay);
}

void MessageViewController::messageComposeViewController(MessageComposeViewController&,
                                                         MessageComposeViewController::Result) {
    dismissViewControllerAnimated(true);
}

void MessageViewController::pushOverMenu(ViewController* screen) {
    NavigationController* stack = navigationController();
    if (!stack) {
        delete screen;
        return;
    }
    stack->pushViewController(screen, true);
    // The menu slides away over the new screen, not under it.
    if (menuOverlay_) menuOverlay_->raise();
}

void MessageViewController::showFrequentQuestions() {
    pushOverMenu(new FrequentQuestionViewController);
}

void MessageViewController::showSuggestForUs() {
    pushOverMenu(new SuggestViewController);
}

void MessageViewController::showChangePassword() {
    Analytics::shared().event(QStringLiteral("change_password"));
    pushOverMenu(new ChangepwViewController);
}

void MessageViewController::rateMe() {
    // Without a store application the page does not open, and nothing is said.
    UrlOpener::openURL(QUrl(ServerConfig::current().reviewPageUrl()));
}

ShareBlurView* MessageViewController::overlayOnMenu(int32_t type) {
    QWidget* host = menuOverlay_ ? static_cast<QWidget*>(menuOverlay_.data())
                                 : static_cast<QWidget*>(navigationController());
    if (!host) return nullptr;
    const int height = window() ? window()->height() : PhoneWindow::kHeight;
    auto* overlay = new ShareBlurView(QRect(0, 0, PhoneWindow::kWidth, height), host);
    overlay->shareBlurWithImage(screenshot(), type);
    overlay->show();
    overlay->raise();
    return overlay;
}

void MessageViewController::showLogoutDialog() {
    ShareBlurView* overlay = overlayOnMenu(ShareBlurView::kLogout);
    if (!overlay) return;
    if (LogoutView* dialog = overlay->logout()) dialog->handleLogoutYesBlock = [this] { logout(); };
}

void MessageViewController::showClearMarkDialog() {
    Analytics::shared().event(QStringLiteral("change_password_request"));
    ShareBlurView* overlay = overlayOnMenu(ShareBlurView::kClearMark);
    if (!overlay) return;
    if (ClearMarkView* dialog = overlay->clearMark())
        dialog->handleClearTracesBlock = [this] { return clearTraces(); };
}

void MessageViewController::logout() {
    // Built now, with the user's id and key, before she is forgotten; its reply is ignored.
    const QString token = UserInfo::myselfInstance().userAPNsToken;
    if (!token.isEmpty()) AccountRequests::withdrawPushToken(token);
    UserInfo::signOutMyself();
    // What the application's login does without "USERID": the splash pages become the root,
    // and this stack with the menu and the dialog goes with the old root.
    LogicManager::sharedInstance().setRootViewContrller(&SplashViewController::sharedInstance());
}

bool MessageViewController::clearTraces() {
    if (!TraceCleaner::clearSignedInUserTraces()) return false;
    // The grid starts again from the server, as after a first start.
    messageFetchDataFromDB();
    messageFetchDataFromNetWork();
    return true;
}
