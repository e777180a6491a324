/*
 * Drives the old-user sign-in screen through the ScreenTest fixture's typing, clicking, virtual
 * clock and recorded server requests, and checks what the screen shows and sends. Each test starts
 * with the login screen as root inside a navigation bar. signIn fills the phone and password
 * fields by object name and then presses the login button. Invalid input must raise one alert per
 * press and send nothing. A valid press sends one Login package, disables the button and shows an
 * overlay until a reply arrives or 15 s pass. Success replies carry a result code, a 64-bit user
 * id and a key string.
 */
#include "model/UserInfo.h"
#include "screens/ScreenTest.h"
#include "screens/account/OldUserLoginViewController.h"
#include "screens/account/SplashViewController.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/RecordingAlertPresenter.h"

namespace {

// Eleven digits, as every valid case uses; the seven-digit case below fails the format check.
const QString kPhone = QStringLiteral("13812345678");

class SignInTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // Runs after the base SetUp so the fixture's window exists; the back-button test relies on
        // the navigation bar this call adds.
        LogicManager::sharedInstance().setRootViewContrllerWithNavigationBar(
            new OldUserLoginViewController);
    }
    // Both fields are filled before the click, so validation sees the two values together.
    void signIn(const QString& phone, const QString& password) {
        type(QStringLiteral("phoneNum"), phone);
        type(QStringLiteral("secretNum"), password);
        click(QStringLiteral("loginBtn"));
    }
    // Looked up by object name on every call, so it always finds the widget on the current screen.
    QPushButton* loginBtn() const { return child<QPushButton>(QStringLiteral("loginBtn")); }
    // Compares addresses, because the timeline is one shared instance.
    bool onTimeline() const { return screen() == &MainViewController::sharedInstance(); }
};

}  // namespace

TEST_F(SignInTest, InvalidInputIsReportedOneProblemAtATimeAndNeverSent) {
    struct Case {
        QString phone, password, alert;
    };
    // The cases follow the order of the checks (empty number, bad number, empty password, short
    // password), and each expects exactly one alert, so checking stops at the first problem.
    for (const Case& c : {
             Case{"", "", "手机号码不能为空,请输入手机号码"},
             Case{"1381234", "123456", "手机号码格式不正确,请输入真实的手机号码"},
             Case{kPhone, "", "密码不能为空,请输入秘密"},
             Case{kPhone, "12345", "密码位数不对，请重新输入6位数字密码"},
         }) {
        // Cleared per case so alerts() holds only this press's message.
        LogicManager::sharedInstance().recordingAlertPresenter().clear();
        signIn(c.phone, c.password);
        EXPECT_EQ(alerts(), QStringList{c.alert}) << c.phone.toStdString();
    }
    // The event is recorded on every press, so the four failing cases give 4.
    EXPECT_EQ(events().count(QStringLiteral("login_id")), 4);
    // Lets queued work run first, so a late send would still be counted.
    settle();
    EXPECT_EQ(requestCount(), 0u);
}

TEST_F(SignInTest, SuccessJustBeforeTheTimeOutSwitchesToTheTimeline) {
    signIn(kPhone, QStringLiteral("123456"));
    ASSERT_TRUE(waitForRequests(1));
    // The copy is rewound to the start of its body and read in order: signed 1, the phone number,
    // then the SHA-1 encoded password.
    Package sent = request(0);
    EXPECT_EQ(sent.operation(), Operation::Login);
    sent.reset();
    EXPECT_EQ(sent.readSignedInt32(), 1);
    EXPECT_EQ(sent.readString(), kPhone.toStdString());
    EXPECT_EQ(sent.readString(), LogicManager::encodePasswordWithsha1("123456").toStdString());
    EXPECT_EQ(hudText(), QStringLiteral("登录中..."));
    EXPECT_FALSE(loginBtn()->isEnabled());

    // At 14 s the 15 s time-out has not fired yet, so this reply is handled as a plain success.
    advance(14);
    reply(request(0), [](Package& body) {
        body.appendInt32(0);
        body.appendInt64(42);
        body.appendString("key-42");
    });
    EXPECT_TRUE(loginBtn()->isEnabled());
    EXPECT_EQ(hudText(), QStringLiteral("登陆成功"));
    EXPECT_EQ(UserInfo::myselfInstance().userId, 42u);
    EXPECT_EQ(UserInfo::myselfInstance().userKey, QStringLiteral("key-42"));
    // The timeline appears 0.81 s after a successful reply; here that is at 14.81 s.
    advance(0.5 + 0.31);
    EXPECT_TRUE(onTimeline());
    EXPECT_NE(window->rootWidget(), screen()) << "inside a navigation stack";
    // The clock reaches 15.81 s, past the time-out, which must neither move the screen nor raise
    // an alert.
    advance(1);  // the 15 s timer passes without a trace
    EXPECT_TRUE(onTimeline());
    EXPECT_TRUE(alerts().isEmpty());
}

// A success between 14.5 and 15 s: the time-out must not call it one nor stop the move on.
TEST_F(SignInTest, SuccessInTheLastHalfSecondIsNoTimeOut) {
    signIn(kPhone, QStringLiteral("123456"));
    ASSERT_TRUE(waitForRequests(1));
    // Reply at 14.7 s, so the timeline is due at 15.51 s, after the 15 s time-out has passed.
    advance(14.7);
    reply(request(0), [](Package& body) {
        body.appendInt32(0);
        body.appendInt64(43);
        body.appendString("key-43");
    });
    EXPECT_EQ(hudText(), QStringLiteral("登陆成功"));
    // Exactly 15 s: the success message must still be showing.
    advance(0.3);
    EXPECT_EQ(hudText(), QStringLiteral("登陆成功")) << "at 15 s";
    advance(0.2 + 0.31);
    EXPECT_TRUE(onTimeline());
    EXPECT_EQ(UserInfo::myselfInstance().userId, 43u);
}

TEST_F(SignInTest, NoReplyReenablesTheButtonAfterFifteenSeconds) {
    signIn(kPhone, QStringLiteral("123456"));
    ASSERT_TRUE(waitForRequests(1));
    // At 14.9 s the button stays disabled, and at 15.0 s the time-out re-enables it.
    advance(14.9);
    EXPECT_FALSE(loginBtn()->isEnabled());
    advance(0.1);
    EXPECT_TRUE(loginBtn()->isEnabled());
    EXPECT_EQ(hudText(), QStringLiteral("登陆超时，请重新登陆"));
    // The time-out message is gone 0.81 s later.
    advance(0.5 + 0.31);
    EXPECT_EQ(hudText(), QString());
}

TEST_F(SignInTest, FailuresSayLoginFailedAndOnlyAWrongPasswordAlerts) {
    // Each failing result gives the same overlay text, and only -1 adds an alert.
    for (const auto& [result, alert] :
         {std::pair{-1, QStringList{QStringLiteral("密码错误")}}, std::pair{-2, QStringList{}},
          std::pair{-3, QStringList{}}}) {
        LogicManager::sharedInstance().recordingAlertPresenter().clear();
        // Cleared each round so request(0) is this round's send.
        server().clearRequests();
        signIn(kPhone, QStringLiteral("123456"));
        ASSERT_TRUE(waitForRequests(1));
        reply(request(0),
              [result](Package& body) { body.appendInt32(static_cast<uint32_t>(result)); });
        EXPECT_EQ(hudText(), QStringLiteral("登陆失败")) << result;
        EXPECT_EQ(alerts(), alert) << result;
        EXPECT_TRUE(loginBtn()->isEnabled());
        // The failure message clears after 1 s plus 0.31 s.
        advance(1.0 + 0.31);
        EXPECT_EQ(hudText(), QString());
    }
    // No round succeeded, so the signed-in user id stays 0.
    EXPECT_EQ(UserInfo::myselfInstance().userId, 0u);
}

TEST_F(SignInTest, BackGoesToTheOneSplashInstance) {
    auto* back = window->findChild<QPushButton*>(QStringLiteral("backButton"));
    ASSERT_NE(back, nullptr) << "in the navigation bar";
    back->click();
    // Runs deferred deletions so the popped screen is gone before the checks.
    flushDeletes();
    EXPECT_EQ(screen(), &SplashViewController::sharedInstance());
    EXPECT_EQ(window->rootWidget(), screen());
}
