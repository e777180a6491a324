/*
 * Exercises sign-up across three screens: phone and password entry, code verification, and the
 * address-book intro that leads to the timeline. Registration sends a Regist package with step 1.
 * Verification sends the same operation with step 2 and the code, and readRegist decodes both in
 * field order. openVerification drives a valid registration and then clears the recorded step-1
 * request, so a later request(0) is the step-2 send. The address-book tests sign in as user 5 and
 * make the intro screen root without a navigation bar. They then check the contact upload and the
 * move to the timeline, either on a reply or after 15 s.
 */
#include <QLabel>
#include <QLineEdit>

#include "model/UserInfo.h"
#include "platform/VCardAddressBook.h"
#include "screens/ScreenTest.h"
#include "screens/account/IdentifyViewController.h"
#include "screens/account/PhoneIntroViewController.h"
#include "screens/account/PhoneViewController.h"
#include "screens/account/SplashViewController.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/controls/FieldPointer.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/ActivityIndicator.h"

namespace {

const QString kPhone = QStringLiteral("13812345678");

// Holds the Regist body fields in the order they are read: account type, number, step, code,
// password.
struct RegistFields {
    int32_t accountType;
    std::string number;
    int32_t step;
    std::string code;
    std::string password;
};

// Taken by value, so the rewind and the reads move only this copy's position. A missing string
// reads as "?", so a short body shows up as a mismatch in the comparisons.
RegistFields readRegist(Package request) {
    request.reset();
    RegistFields fields;
    fields.accountType = request.readSignedInt32();
    fields.number = request.readString().value_or("?");
    fields.step = request.readSignedInt32();
    fields.code = request.readString().value_or("?");
    fields.password = request.readString().value_or("?");
    return fields;
}

class SignUpTest : public ScreenTest {
  protected:
    void openRegistration() {
        LogicManager::sharedInstance().setRootViewContrllerWithNavigationBar(
            new PhoneViewController);
        // A failed ASSERT inside a void helper ends only the helper; the calling test keeps
        // running.
        ASSERT_NE(qobject_cast<PhoneViewController*>(screen()), nullptr);
    }
    void openVerification() {
        openRegistration();
        type(QStringLiteral("inputPhone"), kPhone);
        type(QStringLiteral("secretTextField"), QStringLiteral("123456"));
        click(QStringLiteral("registerbtn"));
        // After 0.5 s the verification screen is showing; the step-1 send is then cleared so later
        // tests see only their own requests.
        advance(0.5);
        ASSERT_NE(qobject_cast<IdentifyViewController*>(screen()), nullptr);
        ASSERT_TRUE(waitForRequests(1));
        server().clearRequests();
    }
};

}  // namespace

TEST_F(SignUpTest, RegistrationValidatesNumberThenPasswordAndSendsNothingOnFailure) {
    struct Case {
        QString number, password, message, field;  // the field the message is about
    };
    for (const Case& c : {
             Case{"", "123456", "手机号码不能为空", "inputPhone"},
             Case{"12345", "", "请输入真实手机号码", "inputPhone"},
             Case{kPhone, "", "请输入密码", "secretTextField"},
             Case{kPhone, "12345", "请输入6位密码", "secretTextField"},
             Case{kPhone, "1234567", "请输入6位密码", "secretTextField"},
         }) {
        // Reopened for each case, so every case starts from a fresh registration screen.
        openRegistration();
        child<QLineEdit>(QStringLiteral("secretTextField"))->setFocus();
        type(QStringLiteral("inputPhone"), c.number);
        type(QStringLiteral("secretTextField"), c.password);
        click(QStringLiteral("registerbtn"));
        EXPECT_EQ(hudText(), c.message)
            << c.number.toStdString() << "/" << c.password.toStdString();
        // Waits just past the pointer's move time, so its animation has finished before its y is
        // read.
        advance(FieldPointer::kMoveMillis / 1000.0 + 0.05);
        EXPECT_EQ(child<QWidget>(QStringLiteral("phoneArrow"))->y(),
                  child<QWidget>(c.field)->y() + 13)
            << "the pointer stands beside the field the message is about";
        // Brings the total to 1.31 s after the click, by which time the message must be gone.
        advance(1.0 + 0.31 - FieldPointer::kMoveMillis / 1000.0 - 0.05);
        EXPECT_EQ(hudText(), QString()) << "the message goes after 1 s";
        EXPECT_NE(qobject_cast<PhoneViewController*>(screen()), nullptr);
    }
    settle();
    // Every case failed validation, so nothing may reach the server and no register event may be
    // logged.
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_FALSE(events().contains(QStringLiteral("register")));
}

TEST_F(SignUpTest, JoinSendsStepOneAndMovesOnWithoutWaitingForTheServer) {
    openRegistration();
    type(QStringLiteral("inputPhone"), kPhone);
    type(QStringLiteral("secretTextField"), QStringLiteral("123456"));
    click(QStringLiteral("registerbtn"));
    ASSERT_TRUE(waitForRequests(1));
    const RegistFields step1 = readRegist(request(0));
    EXPECT_EQ(request(0).operation(), Operation::Regist);
    EXPECT_EQ(step1.accountType, 1);
    EXPECT_EQ(step1.number, kPhone.toStdString());
    EXPECT_EQ(step1.step, 1);
    // Step 1 carries an empty code.
    EXPECT_EQ(step1.code, "");
    EXPECT_EQ(step1.password, LogicManager::encodePasswordWithsha1(kPhone).toStdString())
        << "the number stands in for the password";
    EXPECT_TRUE(events().contains(QStringLiteral("register")));

    // The screen moves on 0.5 s after the click with no reply, carrying the typed number and
    // password to the verification screen.
    advance(0.5);
    auto* identify = qobject_cast<IdentifyViewController*>(screen());
    ASSERT_NE(identify, nullptr);
    EXPECT_EQ(identify->phoneNum, kPhone);
    EXPECT_EQ(identify->password, QStringLiteral("123456"));
    EXPECT_EQ(child<QLabel>(QStringLiteral("phoneNumLabel"))->text(), kPhone);

    // A refused step 1 speaks through the hub's alert, over the verification screen.
    reply(request(0), [](Package& body) { body.appendInt32(static_cast<uint32_t>(-2)); });
    // The refusal raises an alert through the shared presenter, and the verification screen stays.
    EXPECT_EQ(alerts(), QStringList{QStringLiteral("请求参数错误")});
    EXPECT_NE(qobject_cast<IdentifyViewController*>(screen()), nullptr);
}

TEST_F(SignUpTest, VerificationChecksTheCodeLength) {
    openVerification();
    // Empty, 3- and 5-character codes are refused; the sending tests use 4 characters.
    for (const auto& [code, message] :
         {std::pair{QString(), QStringLiteral("验证码不能为空")},
          std::pair{QStringLiteral("123"), QStringLiteral("验证码位数不对")},
          std::pair{QStringLiteral("12345"), QStringLiteral("验证码位数不对")}}) {
        // Cleared each round so only this press's alert is compared.
        LogicManager::sharedInstance().recordingAlertPresenter().clear();
        type(QStringLiteral("identifyTextField"), code);
        click(QStringLiteral("identifyBtn"));
        EXPECT_EQ(alerts(), QStringList{message});
    }
    settle();
    // None of the refused codes may cause a send.
    EXPECT_EQ(requestCount(), 0u);
}

TEST_F(SignUpTest, VerificationTimesOutAfterTenSeconds) {
    openVerification();
    type(QStringLiteral("identifyTextField"), QStringLiteral("1234"));
    click(QStringLiteral("identifyBtn"));
    ASSERT_TRUE(waitForRequests(1));
    const RegistFields step2 = readRegist(request(0));
    EXPECT_EQ(step2.step, 2);
    EXPECT_EQ(step2.code, "1234");
    // Unlike step 1, step 2 carries the hash of the typed password.
    EXPECT_EQ(step2.password, LogicManager::encodePasswordWithsha1("123456").toStdString());
    EXPECT_TRUE(events().contains(QStringLiteral("ver_code")));
    auto* button = child<QPushButton>(QStringLiteral("identifyBtn"));
    // The button stays disabled while the request is pending.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(hudText(), QStringLiteral("验证中..."));

    // At 9.9 s it is still waiting, and at 10.0 s the time-out re-enables the button and shows its
    // retry message.
    advance(9.9);
    EXPECT_FALSE(button->isEnabled());
    advance(0.1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(hudText(), QStringLiteral("请重新输入验证码"));
    // The retry message lasts 1.5 s plus 0.31 s.
    advance(1.5 + 0.31);
    EXPECT_EQ(hudText(), QString());
}

TEST_F(SignUpTest, WrongCodeLetsTheUserTryAgain) {
    openVerification();
    type(QStringLiteral("identifyTextField"), QStringLiteral("9999"));
    click(QStringLiteral("identifyBtn"));
    ASSERT_TRUE(waitForRequests(1));
    // A result of -1 is a wrong code: an overlay message, no alert, no stored user, and the button
    // usable again.
    reply(request(0), [](Package& body) { body.appendInt32(static_cast<uint32_t>(-1)); });
    EXPECT_TRUE(child<QPushButton>(QStringLiteral("identifyBtn"))->isEnabled());
    EXPECT_EQ(hudText(), QStringLiteral("验证码错误"));
    EXPECT_EQ(UserInfo::myselfInstance().userId, 0u);
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(SignUpTest, VerifiedUserIsStoredBeforeTheAddressBookScreenShows) {
    openVerification();
    type(QStringLiteral("identifyTextField"), QStringLiteral("1234"));
    click(QStringLiteral("identifyBtn"));
    ASSERT_TRUE(waitForRequests(1));
    reply(request(0), [](Package& body) {
        body.appendInt32(0);
        body.appendInt64(77);
        body.appendString("new-key");
    });
    EXPECT_EQ(hudText(), QStringLiteral("验证成功"));
    EXPECT_EQ(UserInfo::myselfInstance().userId, 77u);
    EXPECT_EQ(UserInfo::myselfInstance().userKey, QStringLiteral("new-key"));
    // The id is persisted as a string under USERID when the reply arrives, while the verification
    // screen is still showing.
    EXPECT_EQ(LogicManager::sharedInstance().getPersistenceStringWithKey(SettingsKeys::USERID),
              QStringLiteral("77"));
    EXPECT_NE(qobject_cast<IdentifyViewController*>(screen()), nullptr);

    // The intro screen replaces the root 2.31 s after a successful reply.
    advance(2.0 + 0.31);
    EXPECT_NE(qobject_cast<PhoneIntroViewController*>(screen()), nullptr);
    EXPECT_EQ(window->rootWidget(), screen()) << "without a navigation stack";
    // The time-out that was never cancelled has nothing left to speak through.
    advance(10);
    EXPECT_NE(qobject_cast<PhoneIntroViewController*>(screen()), nullptr);
}

// A success between 8 and 10 s: the 10 s time-out must not replace the pending move on with its
// own message.
TEST_F(SignUpTest, SuccessJustBeforeTheTimeOutStillMovesOn) {
    openVerification();
    type(QStringLiteral("identifyTextField"), QStringLiteral("1234"));
    click(QStringLiteral("identifyBtn"));
    ASSERT_TRUE(waitForRequests(1));
    // The reply comes at 8.5 s, the time-out passes at 10 s, and the move follows 2.31 s after the
    // reply, at 10.81 s.
    advance(8.5);
    reply(request(0), [](Package& body) {
        body.appendInt32(0);
        body.appendInt64(78);
        body.appendString("late-key");
    });
    EXPECT_EQ(hudText(), QStringLiteral("验证成功"));
    advance(1.5);
    EXPECT_EQ(hudText(), QStringLiteral("验证成功")) << "the time-out is silent once answered";
    advance(0.5 + 0.31);
    EXPECT_NE(qobject_cast<PhoneIntroViewController*>(screen()), nullptr);
    EXPECT_EQ(UserInfo::myselfInstance().userId, 78u);
}

// A reply after the time-out is still heard, through the same overlay.
TEST_F(SignUpTest, ReplyAfterTheTimeOutIsStillHeard) {
    openVerification();
    type(QStringLiteral("identifyTextField"), QStringLiteral("1234"));
    click(QStringLiteral("identifyBtn"));
    ASSERT_TRUE(waitForRequests(1));
    // At 11.81 s the time-out message has been shown and cleared.
    advance(10 + 1.5 + 0.31);
    EXPECT_EQ(hudText(), QString());
    // A success reply arriving this late still shows its message and moves on 2.31 s later.
    reply(request(0), [](Package& body) {
        body.appendInt32(0);
        body.appendInt64(79);
        body.appendString("later-key");
    });
    EXPECT_EQ(hudText(), QStringLiteral("验证成功"));
    advance(2.0 + 0.31);
    EXPECT_NE(qobject_cast<PhoneIntroViewController*>(screen()), nullptr);
}

namespace {

// open signs in first so the upload carries user 5 and key "k5", then installs the intro screen as
// root with no navigation bar.
class AddressBookScreenTest : public ScreenTest {
  protected:
    PhoneIntroViewController* open() {
        signInAs(5, QStringLiteral("k5"));
        auto* intro = new PhoneIntroViewController;
        LogicManager::sharedInstance().setRootViewContrller(intro);
        return intro;
    }
    bool onTimeline() const { return screen() == &MainViewController::sharedInstance(); }
};

}  // namespace

TEST_F(AddressBookScreenTest, NoAddressBookRecordsTheRefusalAndOpensTheTimelineAtOnce) {
    open();
    click(QStringLiteral("phoneFriendsBtn"));
    // Runs deferred deletions so the replaced intro screen is gone.
    flushDeletes();
    EXPECT_TRUE(onTimeline());
    // With no address book set, the press stores 2 under PhoneBook.
    EXPECT_EQ(LogicManager::sharedInstance().getPersistenceIntegerWithKey(SettingsKeys::PhoneBook),
              2);
    settle();
    EXPECT_TRUE(requestsFor(Operation::UpdateContractList).empty()) << "no contact upload";
}

TEST_F(AddressBookScreenTest, UploadOpensTheTimelineOnSuccessAndEndsTheWait) {
    // A vCard fixture serves as the address book; with no second argument, access is not refused.
    LogicManager::sharedInstance().setAddressBook(
        std::make_unique<VCardAddressBook>(QStringLiteral(XJ_FIXTURES_DIR "/iphone-3.0.vcf")));
    PhoneIntroViewController* intro = open();
    click(QStringLiteral("phoneFriendsBtn"));
    // While the upload runs, the intro shows a loading label and a spinning indicator.
    EXPECT_EQ(intro->indicatorLabel()->text(), QStringLiteral("加载「星笺」中..."));
    EXPECT_TRUE(intro->indicator()->isAnimating());
    flushDeletes();
    EXPECT_EQ(child<QPushButton>(QStringLiteral("phoneFriendsBtn")), nullptr);
    ASSERT_TRUE(waitForRequests(1));
    Package upload = request(0);
    EXPECT_EQ(upload.operation(), Operation::UpdateContractList);
    upload.reset();
    // The upload body is the 64-bit user id, the key, then a JSON string of contacts whose first
    // entry has a "phone" field.
    EXPECT_EQ(upload.readInt64(), 5u);
    EXPECT_EQ(upload.readString(), "k5");
    const QVariant contacts = LogicManager::sharedInstance().jsonStringTOObject(
        QString::fromStdString(*upload.readString()));
    ASSERT_FALSE(contacts.toList().isEmpty());
    EXPECT_TRUE(contacts.toList().first().toMap().contains(QStringLiteral("phone")));

    // 3 s with no reply still leaves the intro screen.
    advance(3);
    EXPECT_FALSE(onTimeline());
    // A zero result opens the timeline once deferred deletions run.
    reply(request(0), [](Package& body) { body.appendInt32(0); });
    flushDeletes();
    EXPECT_TRUE(onTimeline());
    // Signed out within the 15 s: nothing puts the timeline back over the splash.
    QWidget* firstStack = window->rootWidget();
    // The clock is now 14.9 s after the press. Signing out moves the root to the splash, and
    // passing 15 s must not bring the timeline back.
    advance(11.9);
    EXPECT_EQ(window->rootWidget(), firstStack);
    LogicManager::sharedInstance().setRootViewContrller(&SplashViewController::sharedInstance());
    advance(0.2);
    EXPECT_EQ(screen(), &SplashViewController::sharedInstance());
}

TEST_F(AddressBookScreenTest, FailedUploadStillOpensTheTimelineAfterFifteenSeconds) {
    LogicManager::sharedInstance().setAddressBook(
        std::make_unique<VCardAddressBook>(QStringLiteral(XJ_FIXTURES_DIR "/iphone-3.0.vcf")));
    open();
    click(QStringLiteral("phoneFriendsBtn"));
    ASSERT_TRUE(waitForRequests(1));
    // After a -3 result the timeline arrives only when the 15 s wait ends, between 14.9 and 15.1
    // s.
    reply(request(0), [](Package& body) { body.appendInt32(static_cast<uint32_t>(-3)); });
    advance(14.9);
    EXPECT_FALSE(onTimeline());
    advance(0.2);
    EXPECT_TRUE(onTimeline());
}

TEST_F(AddressBookScreenTest, RefusedAccessUploadsAnEmptyList) {
    LogicManager::sharedInstance().setAddressBook(std::make_unique<VCardAddressBook>(
        QStringLiteral(XJ_FIXTURES_DIR "/iphone-3.0.vcf"),
        [](std::function<void(bool)> answer) { answer(false); }));
    open();
    click(QStringLiteral("phoneFriendsBtn"));
    ASSERT_TRUE(waitForRequests(1));
    Package upload = request(0);
    upload.reset();
    // Skips the user id and key to reach the contact list.
    upload.readInt64();
    upload.readString();
    const QVariant contacts = LogicManager::sharedInstance().jsonStringTOObject(
        QString::fromStdString(upload.readString().value_or("?")));
    // The refused address book must still send JSON that decodes to an empty list.
    EXPECT_TRUE(contacts.canConvert<QVariantList>() && contacts.toList().isEmpty());
}
