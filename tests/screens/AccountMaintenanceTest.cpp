/*
 * Screen tests for the account screens pushed over the timeline: password change, feedback and two
 * help pages. The fixture signs in as user 9 with key "old-key" and shows the timeline as root. It
 * lets the timeline's start-up requests finish, then clears the server's log, so request(0) is the
 * pushed screen's first request. Tests type into fields and click buttons found by object name,
 * then answer requests with hand-built reply bodies. They check the HUD text, recorded alerts,
 * stored key, recorded events and whether the screen popped, advancing the manual clock through
 * the timed parts.
 */
#include <QTextBrowser>

#include "model/UserInfo.h"
#include "net/InvocationManager.h"
#include "screens/ScreenTest.h"
#include "screens/account/AgreementViewController.h"
#include "screens/account/ChangepwViewController.h"
#include "screens/account/FrequentQuestionViewController.h"
#include "screens/account/OldUserLoginViewController.h"
#include "screens/account/SuggestViewController.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/controls/FieldPointer.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/NetworkNotice.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {

// A signed-in user on the timeline with one screen pushed over it.
class AccountMaintenanceTest : public ScreenTest {
  protected:
    // Each call signs in again and resets the timeline as root, so a loop may push a fresh screen
    // after the previous one ended elsewhere.
    void push(ViewController* pushed) {
        signInAs(9, QStringLiteral("old-key"));
        MainViewController::showAsRoot();
        // The timeline asks for its lists and cards; this test is about the screen on top.
        settle();
        server().clearRequests();
        // A push without animation makes the pushed screen current at once, which the assertion
        // below relies on.
        stack()->pushViewController(pushed, false);
        ASSERT_EQ(screen(), pushed);
    }
    NavigationController* stack() const { return screen()->navigationController(); }
    // Popping is detected as the timeline being the current screen again.
    bool popped() const { return screen() == &MainViewController::sharedInstance(); }
    void fillPasswords(const QString& current, const QString& fresh, const QString& again) {
        type(QStringLiteral("currentPWtextFiled"), current);
        type(QStringLiteral("newPWTextField"), fresh);
        type(QStringLiteral("againPWTextFiled"), again);
        click(QStringLiteral("changeBtn"));
    }
};

}  // namespace

TEST_F(AccountMaintenanceTest, PasswordChangeReportsEveryBadFieldAndSendsNothing) {
    push(new ChangepwViewController);
    // Each case lists every alert raised by one press, in order, and the field the pointer must
    // end beside.
    struct Case {
        QString current, fresh, again;
        QStringList alerts;
        QString pointedAt;  // the first field to mend
    };
    for (const Case& c : {
             Case{"",
                  "",
                  "",
                  {"密码不能空", "密码不能空", "密码不能空", "两次输入密码不同"},
                  "currentPWtextFiled"},
             Case{"12345", "654321", "654321", {"密码位数不对"}, "currentPWtextFiled"},
             Case{"123456", "654321", "654320", {"两次输入密码不同"}, "againPWTextFiled"},
             Case{"123456",
                  "65432",
                  "65432",
                  {"密码位数不对", "密码位数不对", "两次输入密码不同"},
                  "newPWTextField"},
         }) {
        // Alerts from the previous case are cleared so each case compares only its own.
        LogicManager::sharedInstance().recordingAlertPresenter().clear();
        fillPasswords(c.current, c.fresh, c.again);
        EXPECT_EQ(alerts(), c.alerts) << c.current.toStdString() << "/" << c.fresh.toStdString();
        // kMoveMillis is in milliseconds; 0.1 s more lets the pointer's move finish.
        advance(FieldPointer::kMoveMillis / 1000.0 + 0.1);
        const auto* field = screen()->findChild<QWidget*>(c.pointedAt);
        // The pointer rests 13 pixels below the top of the field it points at.
        EXPECT_EQ(screen()->findChild<FieldPointer*>(QStringLiteral("changPWArrowImg"))->y(),
                  field->y() + 13)
            << c.pointedAt.toStdString();
    }
    settle();
    // None of the rejected inputs reaches the server.
    EXPECT_EQ(requestCount(), 0u);
}

TEST_F(AccountMaintenanceTest, SuccessfulChangeReplacesTheKeyAndGoesBack) {
    push(new ChangepwViewController);
    fillPasswords(QStringLiteral("123456"), QStringLiteral("654321"), QStringLiteral("654321"));
    ASSERT_TRUE(waitForRequests(1));
    Package sent = request(0);
    EXPECT_EQ(sent.operation(), Operation::ChangePassword);
    // Rewinding puts the read position at the body: id 9, the old key, then the SHA-1 encodings of
    // the old and new passwords.
    sent.reset();
    EXPECT_EQ(sent.readInt64(), 9u);
    EXPECT_EQ(sent.readString(), "old-key");
    EXPECT_EQ(sent.readString(), LogicManager::encodePasswordWithsha1("123456").toStdString());
    EXPECT_EQ(sent.readString(), LogicManager::encodePasswordWithsha1("654321").toStdString());
    EXPECT_TRUE(events().contains(QStringLiteral("change_password_request")));

    reply(request(0), [](Package& body) {
        body.appendInt32(0);
        body.appendString("new-key");
    });
    EXPECT_EQ(hudText(), QStringLiteral("修改密码成功"));
    EXPECT_EQ(UserInfo::myselfInstance().userKey, QStringLiteral("new-key"));
    UserInfo::reloadMyselfInstance();
    // Reloading from storage shows the new key was persisted, not only held in memory.
    EXPECT_EQ(UserInfo::myselfInstance().userKey, QStringLiteral("new-key")) << "saved";
    // 1.66 s in total lets the success HUD and the pop finish.
    advance(1.0 + 0.31 + 0.35);
    EXPECT_TRUE(popped());
    EXPECT_TRUE(events().contains(QStringLiteral("change_password_close")));
}

TEST_F(AccountMaintenanceTest, PasswordChangeFailures) {
    push(new ChangepwViewController);
    // -1 gives a HUD message, -3 an alert, and -2 neither; in every case the screen stays and the
    // key is unchanged.
    for (const auto& [result, hud, alert] :
         {std::tuple{-1, QStringLiteral("旧密码不正确"), QStringList{}},
          std::tuple{-3, QString(), QStringList{QStringLiteral("授权过期，请重新登录")}},
          std::tuple{-2, QString(), QStringList{}}}) {
        LogicManager::sharedInstance().recordingAlertPresenter().clear();
        server().clearRequests();
        fillPasswords(QStringLiteral("123456"), QStringLiteral("654321"), QStringLiteral("654321"));
        ASSERT_TRUE(waitForRequests(1));
        reply(request(0),
              [result](Package& body) { body.appendInt32(static_cast<uint32_t>(result)); });
        EXPECT_EQ(hudText(), hud) << result;
        EXPECT_EQ(alerts(), alert) << result;
        advance(1.31);
        EXPECT_FALSE(popped());
        EXPECT_EQ(UserInfo::myselfInstance().userKey, QStringLiteral("old-key"));
    }
}

// A change on its way takes no second press (it would carry the key the first revokes); one
// that ends without a reply says so and can be tried again.
TEST_F(AccountMaintenanceTest, OneChangeAtATime) {
    push(new ChangepwViewController);
    fillPasswords(QStringLiteral("123456"), QStringLiteral("654321"), QStringLiteral("654321"));
    // A second press while the first request is pending sends nothing.
    click(QStringLiteral("changeBtn"));
    settle();
    EXPECT_EQ(requestCount(), 1u);

    // Failing every pending request makes the network notice overlay show kActionFailed.
    InvocationManager::shareInstance().failAll();
    ProgressHud* notice = NetworkNotice::overlay(screen()->window());
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->labelText(), NetworkNotice::kActionFailed);
    EXPECT_FALSE(popped());

    server().clearRequests();
    click(QStringLiteral("changeBtn"));
    ASSERT_TRUE(waitForRequests(1));
    reply(request(0), [](Package& body) {
        body.appendInt32(0);
        body.appendString("new-key");
    });
    // The log was cleared before this request, so a count of 1 afterwards means the press during
    // the success HUD sent nothing.
    click(QStringLiteral("changeBtn"));  // while "修改密码成功" shows
    settle();
    EXPECT_EQ(requestCount(), 1u);
}

// The change revoked the old key: a success without a whole new key is no success, and the
// user signs in again with the new password.
TEST_F(AccountMaintenanceTest, ChangeWithoutTheNewKeyAsksToSignInAgain) {
    for (const auto& [name, body] :
         std::vector<std::pair<std::string, std::function<void(Package&)>>>{
             {"no key", [](Package& body) { body.appendInt32(0); }},
             {"cut key",
              [](Package& body) {
                  body.appendInt32(0);
                  // The string length claims 20 bytes, but only 3 follow, so the key cannot be
                  // read whole.
                  body.appendInt32(20);
                  body.appendData(std::vector<uint8_t>{'n', 'e', 'w'});
              }},
         }) {
        LogicManager::sharedInstance().recordingAlertPresenter().clear();
        push(new ChangepwViewController);
        fillPasswords(QStringLiteral("123456"), QStringLiteral("654321"), QStringLiteral("654321"));
        ASSERT_TRUE(waitForRequests(1)) << name;
        reply(request(0), body);
        // Flushing deletes removes the replaced screens before screen() is checked for the login
        // screen.
        flushDeletes();
        EXPECT_EQ(alerts(), QStringList{QStringLiteral("授权过期，请重新登录")}) << name;
        EXPECT_NE(qobject_cast<OldUserLoginViewController*>(screen()), nullptr) << name;
        EXPECT_NE(hudText(), QStringLiteral("修改密码成功")) << name;
        EXPECT_TRUE(LogicManager::sharedInstance()
                        .getPersistenceStringWithKey(SettingsKeys::USERID)
                        .isEmpty())
            << name << ": the next start shows the splash";
        advance(1.31);
        EXPECT_NE(qobject_cast<OldUserLoginViewController*>(screen()), nullptr) << name;
    }
}

TEST_F(AccountMaintenanceTest, FeedbackSendsTheTextAndGoesBackOnSuccess) {
    push(new SuggestViewController);
    click(QStringLiteral("sendBtn"));
    settle();
    EXPECT_EQ(requestCount(), 0u) << "an empty field does nothing";
    EXPECT_FALSE(events().contains(QStringLiteral("feed_back_request")));

    type(QStringLiteral("suggestField"), QStringLiteral("多一些背景"));
    click(QStringLiteral("sendBtn"));
    ASSERT_TRUE(waitForRequests(1));
    Package sent = request(0);
    sent.reset();
    // The user id and key are skipped to reach the feedback text.
    sent.readInt64();
    sent.readString();
    EXPECT_EQ(sent.readString(), std::string("多一些背景"));
    reply(request(0), [](Package& body) { body.appendInt32(0); });
    EXPECT_EQ(hudText(), QStringLiteral("反馈成功，我们会尽快处理"));
    advance(1.0 + 0.31 + 0.35);
    EXPECT_TRUE(popped());
}

TEST_F(AccountMaintenanceTest, FeedbackWithAnExpiredKeyFlashesAndStays) {
    push(new SuggestViewController);
    type(QStringLiteral("suggestField"), QStringLiteral("你好"));
    click(QStringLiteral("sendBtn"));
    ASSERT_TRUE(waitForRequests(1));
    // The result -3 is the same one that raised an alert on the password screen; here no HUD or
    // alert appears.
    reply(request(0), [](Package& body) { body.appendInt32(static_cast<uint32_t>(-3)); });
    advance(1);
    EXPECT_EQ(hudText(), QString());
    EXPECT_FALSE(popped());
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(AccountMaintenanceTest, HelpPagesShowTheirOwnHtml) {
    struct Case {
        ViewController* screen;
        QString browser, title, phrase;
    };
    for (const Case& c :
         {Case{new FrequentQuestionViewController, "frequentWeb", "常见问题", "为什么要读取通讯录"},
          Case{new AgreementViewController, "agreementWeb", "星笺用户协议", "内容规范"}}) {
        push(c.screen);
        auto* browser = child<QTextBrowser>(c.browser);
        ASSERT_NE(browser, nullptr);
        EXPECT_TRUE(browser->toPlainText().contains(c.phrase)) << c.browser.toStdString();
        // Links are followed neither inside the browser nor outside it.
        EXPECT_FALSE(browser->openExternalLinks());
        EXPECT_FALSE(browser->openLinks());
        stack()->popViewControllerAnimated(false);
        // Popping and flushing deletes returns to the timeline before the next page is pushed.
        flushDeletes();
    }
}
