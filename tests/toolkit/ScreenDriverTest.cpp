/*
 * Checks ScreenDriver, which drives the window's top screen by object name and reads its overlay
 * and alerts. A small FormScreen pairs a named field with a named button whose click flashes the
 * field's text on a ProgressHud. The driver types into the field, clicks the button and reads the
 * flash until it fades on the manual clock. The second test routes alerts from the shared
 * LogicManager to a WidgetAlertPresenter on the window or, with no presenter set, to the recording
 * presenter, and checks which list each alert lands in.
 */
#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPushButton>

#include "core/MainQueue.h"
#include "services/LogicManager.h"
#include "services/RecordingAlertPresenter.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/navigation/ScreenDriver.h"
#include "toolkit/overlays/ProgressHud.h"
#include "toolkit/overlays/WidgetAlertPresenter.h"

namespace {

// A field and a button that copies the field into the overlay.
class FormScreen : public ViewController {
    Q_OBJECT
  public:
    // The object names are how the driver finds the widgets; the flash lasts 1 s.
    void viewDidLoad() override {
        field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("nameField"));
        auto* send = new QPushButton(QStringLiteral("发送"), this);
        send->setObjectName(QStringLiteral("sendBtn"));
        hud = new ProgressHud(this);
        connect(send, &QPushButton::clicked, this,
                [this] { hud->flash(ProgressHud::Mode::Text, field->text(), 1.0); });
    }
    QLineEdit* field = nullptr;
    ProgressHud* hud = nullptr;
};

class ScreenDriverTest : public testing::Test {
  protected:
    void SetUp() override {
        MainQueue::shared().useManualClock();
        window.show();
    }
    PhoneWindow window;
    ScreenDriver driver{&window};
};

}  // namespace

TEST_F(ScreenDriverTest, TypesClicksAndReadsTheOverlayOfTheTopScreen) {
    auto* form = new FormScreen;
    window.setRootViewController(form, true);
    // Half a second of manual clock lets the animated presentation of the root screen finish.
    MainQueue::shared().advance(0.5);
    EXPECT_EQ(driver.screen(), form);
    EXPECT_TRUE(driver.onScreen("FormScreen"));
    EXPECT_FALSE(driver.onScreen("NavigationController"));
    // For names that no widget carries, type and click return false instead of acting.
    EXPECT_FALSE(driver.type(QStringLiteral("noField"), QStringLiteral("x")));
    EXPECT_FALSE(driver.click(QStringLiteral("noButton")));

    ASSERT_TRUE(driver.type(QStringLiteral("nameField"), QStringLiteral("小红")));
    EXPECT_EQ(form->field->text(), QStringLiteral("小红"));
    EXPECT_EQ(driver.hudText(), QString());
    ASSERT_TRUE(driver.click(QStringLiteral("sendBtn")));
    EXPECT_EQ(driver.hudText(), QStringLiteral("小红"));
    EXPECT_TRUE(driver.hudShows(QStringLiteral("小红")));
    // At 1.31 s, past the 1-second flash, the text no longer shows.
    MainQueue::shared().advance(1.31);
    EXPECT_FALSE(driver.hudShows(QStringLiteral("小红")));
}

TEST_F(ScreenDriverTest, SeesAnswersAndDismissesTheAlertsShowingAndReadsTheRecordedOnes) {
    WidgetAlertPresenter presenter(&window);
    LogicManager& hub = LogicManager::sharedInstance();
    hub.setAlertPresenter(&presenter);
    // Clears what earlier tests recorded, since the hub is shared.
    hub.recordingAlertPresenter().clear();
    hub.showAlertWithMessage(QStringLiteral("第一"));
    hub.showAlertWithMessage(QStringLiteral("第二"));
    // With the presenter gone, later alerts go only to the recording presenter; the two already on
    // the window stay up.
    hub.setAlertPresenter(nullptr);
    EXPECT_EQ(driver.alertsShowing(), (QStringList{"第一", "第二"}));
    EXPECT_TRUE(driver.alertShows(QStringLiteral("第二")));
    driver.pressAlertButtons();
    EXPECT_TRUE(driver.alertsShowing().isEmpty());
    EXPECT_TRUE(ScreenDriver::alertsRecorded().isEmpty()) << "the window showed them";
    hub.showAlertWithMessage(QStringLiteral("无窗口"));
    EXPECT_EQ(ScreenDriver::alertsRecorded(), QStringList{"无窗口"});
    EXPECT_TRUE(driver.alertsShowing().isEmpty());

    // An alert put up through the presenter directly, not through the hub, is still closed by
    // dismissAlerts.
    presenter.showAlert(QString(), QStringLiteral("第三"), QStringLiteral("确定"));
    driver.dismissAlerts();
    EXPECT_FALSE(driver.alertShows(QStringLiteral("第三")));
}

#include "ScreenDriverTest.moc"
