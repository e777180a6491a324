/*
 * Wires the desktop's address book, photo capture and push and URL callbacks into the app. The
 * address book reads a given vCard file or lets the user pick one, and asks for access through
 * askForAccess, which answers at once from a remembered setting or raises an alert and answers
 * when the user taps or the alert goes away. The push and URL callbacks reach the delegate only
 * while it still exists.
 */
#include "app/PlatformSetup.h"

#include <QFileDialog>
#include <QPointer>
#include <memory>
#include <utility>

#include "app/AppDelegate.h"
#include "platform/PushNotifications.h"
#include "platform/UrlOpener.h"
#include "platform/VCardAddressBook.h"
#include "platform/WXApi.h"
#include "screens/compose/ImagePickerFlow.h"
#include "services/LogicManager.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/overlays/AlertView.h"

namespace PlatformSetup {

namespace {

// Asks once; the answer holds for later starts too, as the phone remembers it.
void askForAccess(std::function<void(bool granted)> answer) {
    LogicManager& hub = LogicManager::sharedInstance();
    // 0 means never asked; any other stored value is answered at once, and only 1 counts as
    // allowed.
    const qint64 remembered = hub.getPersistenceIntegerWithKey(kAccessKey);
    if (remembered != 0) {
        answer(remembered == 1);
        return;
    }
    QWidget* window = PhoneWindow::applicationWindow();
    // Without a window there is nowhere to ask: the answer is no, and it is not remembered.
    if (!window) {
        answer(false);
        return;
    }
    auto* prompt = new AlertView(kPromptTitle, kPromptMessage, QStringLiteral("不允许"),
                                 QStringLiteral("好"), window);
    prompt->setObjectName(QStringLiteral("addressBookPrompt"));
    // The flag is shared by the three endings below, so whichever comes first (accept, cancel or
    // destruction) answers and the later ones do nothing.
    auto answered = std::make_shared<bool>(false);
    auto decide = [answer, answered](bool granted) {
        if (std::exchange(*answered, true)) return;
        // The stored 1 or 2 is what the next call finds, so the prompt never shows again.
        LogicManager::sharedInstance().setPersistenceData(granted ? 1 : 2, kAccessKey);
        answer(granted);
    };
    // The prompt is the connections' context, so they end when it is destroyed.
    QObject::connect(prompt, &AlertView::accepted, prompt, [decide] { decide(true); });
    QObject::connect(prompt, &AlertView::cancelled, prompt, [decide] { decide(false); });
    // A prompt that goes away unanswered (its window closed) refuses this once, unremembered:
    // the reader waits for an answer and must get one.
    QObject::connect(prompt, &QObject::destroyed, [answer, answered] {
        if (!std::exchange(*answered, true)) answer(false);
    });
}

QString pickContactsFile() {
    return QFileDialog::getOpenFileName(PhoneWindow::applicationWindow(),
                                        QStringLiteral("选择通讯录"), QString(),
                                        QStringLiteral("通讯录 (*.vcf)"));
}

}  // namespace

void installAddressBook(const QString& contactsFile) {
    // askForAccess is handed over as the book's access check; an empty path makes the user choose
    // the file through the dialog.
    auto book = std::make_unique<VCardAddressBook>(contactsFile, askForAccess);
    if (contactsFile.isEmpty()) book->setPathChooser(pickContactsFile);
    LogicManager::sharedInstance().setAddressBook(std::move(book));
}

void installPhotoCapture() {
    ImagePickerFlow::install();
}

void connectDelegate(AppDelegate& delegate) {
    WXApi::setLinkOpener([](const QUrl& url) { UrlOpener::openURL(url); });
    PushNotifications& push = PushNotifications::shared();
    // A QPointer lets each callback skip the call once the delegate has been destroyed.
    QPointer<AppDelegate> target(&delegate);
    push.didRegisterForRemoteNotificationsWithDeviceToken = [target](const QString& token) {
        if (target) target->didRegisterForRemoteNotificationsWithDeviceToken(token);
    };
    push.didFailToRegisterForRemoteNotificationsWithError = [target](const QString& error) {
        if (target) target->didFailToRegisterForRemoteNotificationsWithError(error);
    };
    push.didReceiveRemoteNotification = [target](const QVariantMap& payload) {
        if (target) target->didReceiveRemoteNotification(payload);
    };
    push.didOpenURL = [target](const QUrl& url) {
        // Whether the URL was handled is not passed back.
        if (target) target->openURL(url);
    };
}

}  // namespace PlatformSetup
