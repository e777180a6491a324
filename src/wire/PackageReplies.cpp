/*
 * Decodes server replies and stores what they carry. succeeded rereads the result code at the end
 * of the header and lets the hub judge it. After that, each handler reads its own fields and
 * changes the signed-in user only when every field arrived whole.
 */
#include "model/UserInfo.h"
#include "services/LogicManager.h"
#include "wire/Package.h"
#include "wire/ReplyText.h"

namespace {

bool succeeded(Package& reply, int32_t errorCode) {
    // A reply too short to hold a code hands over kResultTruncated, whose bits read as 0x80000000
    // when unsigned.
    return LogicManager::sharedInstance().handleSocketResult(
        static_cast<uint32_t>(reply.readResultCode()), errorCode);
}

}  // namespace

bool Package::storeSignedInUser(Package& reply) {
    const uint64_t userId = reply.readInt64();
    const std::optional<QString> userKey = readText(reply);
    if (reply.overrun() || !userKey) return false;
    UserInfo::signInMyself(userId, *userKey);
    return true;
}

bool Package::handleRegist(Package& reply, bool write, int32_t errorCode) {
    if (!succeeded(reply, errorCode)) return false;
    // Without write, a good result code alone counts as success and no user is stored.
    return !write || storeSignedInUser(reply);
}

bool Package::handleLogin(Package& reply, int32_t errorCode) {
    return succeeded(reply, errorCode) && storeSignedInUser(reply);
}

bool Package::handleSupportOrComment(Package& reply, int32_t errorCode) {
    if (!succeeded(reply, errorCode)) return false;
    reply.readInt64();
    reply.readInt64();
    return !reply.overrun();
}

bool Package::handleCollectFeed(Package& reply, int32_t errorCode) {
    return succeeded(reply, errorCode);
}

bool Package::handleReportFeed(Package& reply, int32_t errorCode) {
    return succeeded(reply, errorCode);
}

bool Package::handleDeleteFeedInMainView(Package& reply, int32_t errorCode) {
    return succeeded(reply, errorCode);
}

bool Package::handleChangePassword(Package& reply) {
    reply.reset();
    // The result code word is skipped without being examined; success rests only on the key after
    // it.
    reply.readInt32();
    const std::optional<QString> key = readText(reply);
    if (!key || reply.overrun()) return false;
    UserInfo& myself = UserInfo::myselfInstance();
    myself.userKey = *key;
    myself.synchronize();
    return true;
}

uint32_t Package::handleFetchNumberOfFriends(Package& reply, int32_t errorCode) {
    // UINT32_MAX marks both a failed result code and a count that was cut off.
    if (!succeeded(reply, errorCode)) return UINT32_MAX;
    const uint32_t count = reply.readInt32();
    return reply.overrun() ? UINT32_MAX : count;
}
