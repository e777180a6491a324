/*
 * Each account function reads the signed-in user's id and key from SignedInUser::now() where the
 * operation needs them, and fills a Package for its Operation. It then passes RequestSender::send
 * a decoder that runs on the reply, sets result.ok and sometimes result.number, and stores what
 * the reply carries through LogicManager. RequestSender hands the result to done, and the owner
 * decides whether done still runs. updateContractList alone keeps its own guard, so its stored
 * state is written even when the owner is gone.
 */
#include "api/AccountRequests.h"

#include <QPointer>

#include "api/RequestSender.h"
#include "api/SignedInUser.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"

namespace {

// The account type passed to every Regist and Login request here.
constexpr int32_t kPhoneAccount = 1;
// The last argument of both token requests, registration and withdrawal alike.
constexpr int32_t kSystemCode = 2;
// The reply-code context of the sign-in screen's alerts.
constexpr int32_t kSignInContext = 2;

void sendToken(TokenPhase phase, const QString& token, RequestDone done, const QObject* owner) {
    // The user is read when the request is built, not when the reply arrives.
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::UpdateAPNsToken);
    // The phase enum goes on the wire as its integer value.
    request.updateAPNsTokenWithUserId(user.userId, user.userKey, static_cast<int32_t>(phase),
                                      token.toStdString(), kSystemCode);
    RequestSender::send(request, RequestSender::codeIsZero(), std::move(done), owner);
}

}  // namespace

void AccountRequests::requestCode(const QString& phone, RequestDone done, const QObject* owner) {
    Package request(Operation::Regist);
    const std::string number = phone.toStdString();
    // The first step carries the number where the password goes.
    request.registWithAccountType(kPhoneAccount, number, 1, "", number);
    RequestSender::send(
        request,
        [](Package& reply, RequestResult& result) {
            result.ok = Package::handleRegist(reply, false, 0);
        },
        std::move(done), owner);
}

void AccountRequests::verifyCode(const QString& phone, const QString& code, const QString& password,
                                 RequestDone done, const QObject* owner) {
    Package request(Operation::Regist);
    // Step 2 sends the code and the chosen password for the same account type.
    request.registWithAccountType(kPhoneAccount, phone.toStdString(), 2, code.toStdString(),
                                  password.toStdString());
    RequestSender::send(
        request,
        [](Package& reply, RequestResult& result) {
            // Success without a usable id and key stores nothing, so it is no success.
            result.ok = result.code == 0 && Package::storeSignedInUser(reply);
        },
        std::move(done), owner);
}

void AccountRequests::login(const QString& phone, const QString& password, RequestDone done,
                            const QObject* owner) {
    Package request(Operation::Login);
    request.loginWithAccountType(kPhoneAccount, phone.toStdString(), password.toStdString());
    RequestSender::send(
        request,
        [](Package& reply, RequestResult& result) {
            // handleLogin decides ok and is given the sign-in screen's context for its alerts.
            result.ok = Package::handleLogin(reply, kSignInContext);
        },
        std::move(done), owner);
}

void AccountRequests::changePassword(const QString& oldPassword, const QString& newPassword,
                                     RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::ChangePassword);
    request.changePasswordWithUserId(user.userId, user.userKey, oldPassword.toStdString(),
                                     newPassword.toStdString());
    RequestSender::send(
        request,
        [](Package& reply, RequestResult& result) {
            // A nonzero code returns before decoding, leaving the stored sign-in as it was.
            if (result.code != 0) return;
            result.ok = Package::handleChangePassword(reply);
            // The change revoked the old key; without the new one the sign-in is gone, and
            // the next start must not open the timeline with a dead key.
            if (!result.ok)
                LogicManager::sharedInstance().setPersistenceData(QVariant(), SettingsKeys::USERID);
        },
        std::move(done), owner);
}

void AccountRequests::updateContractList(const QString& phoneBookJson, RequestDone done,
                                         const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::UpdateContractList);
    request.updateContractListWithUserId(user.userId, user.userKey, phoneBookJson.toStdString());
    // Whoever sends it, the state is kept even once the sender is gone: 4 when the server has
    // the book, 2 otherwise, so that the timeline tries again at its next load.
    RequestSender::send(
        request, RequestSender::codeIsZero(),
        [done = std::move(done), hasOwner = owner != nullptr,
         guard = QPointer<const QObject>(owner)](const RequestResult& result) {
            // Any result that is not ok stores 2, whatever its cause.
            LogicManager::sharedInstance().setPersistenceData(result.ok ? 4 : 2,
                                                              SettingsKeys::PhoneBook);
            if (done && (!hasOwner || guard)) done(result);
        },
        nullptr);
}

void AccountRequests::fetchNumberOfFriends(RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::FetchNumberOfFriends);
    request.fetchNumberOfFriendsWithUserId(user.userId, user.userKey);
    RequestSender::send(
        request,
        [](Package& reply, RequestResult& result) {
            const uint32_t number = Package::handleFetchNumberOfFriends(reply, 0);
            // UINT32_MAX is the handler's failure value: nothing is stored and ok stays as it was.
            if (number == UINT32_MAX) return;
            LogicManager::sharedInstance().setPersistenceData(static_cast<qulonglong>(number),
                                                              SettingsKeys::friendNum);
            result.ok = true;
            // number is set only on success, and friendNum is stored before done hears of it.
            result.number = number;
        },
        std::move(done), owner);
}

void AccountRequests::suggestForUs(const QString& text, RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::SuggestForUs);
    request.suggestForUsWithUserId(user.userId, user.userKey, text.toStdString());
    RequestSender::send(request, RequestSender::codeIsZero(), std::move(done), owner);
}

void AccountRequests::registerPushToken(const QString& token, RequestDone done,
                                        const QObject* owner) {
    // The two token calls differ only in the phase they send.
    sendToken(TokenPhase::Register, token, std::move(done), owner);
}

void AccountRequests::withdrawPushToken(const QString& token, RequestDone done,
                                        const QObject* owner) {
    sendToken(TokenPhase::Withdraw, token, std::move(done), owner);
}
