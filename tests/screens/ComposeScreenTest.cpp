/*
 * Sets up the compose-screen fixture. It signs in, fixes the position, installs the image picker
 * and pushes a PublishSecretViewController over a plain root screen, then advances 0.5 s for the
 * push. Helpers find the screen and its text view and read whichever progress overlay is showing.
 * They also decode a publish request's fields and answer one in the package layout the tests
 * expect. TearDown waits for pending main-queue handoffs before resetting the location and the
 * base fixture.
 */
#include "screens/ComposeScreenTest.h"

#include "core/MainQueue.h"
#include "model/UserInfo.h"
#include "platform/LocationManager.h"
#include "screens/compose/ImagePickerFlow.h"
#include "screens/compose/PublishSecretViewController.h"
#include "services/LogicManager.h"
#include "toolkit/controls/TextView.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/ProgressHud.h"

void ComposeScreenTest::SetUp() {
    ScreenTest::SetUp();
    signInAs(9, QStringLiteral("k9"));
    LogicManager::sharedInstance().resetLocation();
    LocationManager::useFixedPosition(22.5431, 114.0579);  // Shenzhen
    ImagePickerFlow::install();
    root = new ViewController;
    window->setRootViewController(root, true);
    root->navigationController()->pushViewController(new PublishSecretViewController, false);
    advance(0.5);
}

void ComposeScreenTest::TearDown() {
    MainQueue::shared().waitForHandoffs();
    LogicManager::sharedInstance().resetLocation();
    ScreenTest::TearDown();
}

PublishSecretViewController* ComposeScreenTest::compose() const {
    return qobject_cast<PublishSecretViewController*>(screen());
}

TextView* ComposeScreenTest::textView() const {
    return child<TextView>(QStringLiteral("pubTextView"));
}

QString ComposeScreenTest::windowHud() const {
    for (const ProgressHud* hud : window->findChildren<ProgressHud*>())
        if (hud->isShowing()) return hud->labelText();
    return {};
}

// The package comes by value, so resetting and reading here leave the caller's read position
// alone. An int64 and a string come before the two fields read here, and a missing string becomes
// empty.
std::pair<QString, QString> ComposeScreenTest::publishFields(Package request) {
    request.reset();
    request.readInt64();
    request.readString();
    const QString location = QString::fromStdString(request.readString().value_or(""));
    const QString content = QString::fromStdString(request.readString().value_or(""));
    return {location, content};
}

void ComposeScreenTest::answerPublish(const Package& request, int32_t code, uint64_t feedId) {
    reply(request, [&](Package& body) {
        body.appendInt32(static_cast<uint32_t>(code));
        // The feed id is appended only when the code is 0; a failure carries the code alone.
        if (code == 0) body.appendInt64(feedId);
    });
}

bool ComposeScreenTest::rightItemIsSendButton() const {
    return compose() && compose()->navigationItem().rightBarButtonItem &&
           compose()->navigationItem().rightBarButtonItem->objectName() == "sendBtn";
}

void ComposeScreenTest::press(const QString& name) {
    for (QPushButton* button : window->findChildren<QPushButton*>(name)) {
        // Several buttons may share a name, so hidden ones are skipped and the first visible one
        // is pressed. If there is none, the test fails instead of dereferencing null.
        if (!button->isVisible()) continue;
        button->click();
        return;
    }
    ADD_FAILURE() << "no visible button " << name.toStdString();
}
