#include "model/UserInfo.h"

#include <QRegularExpression>
#include <QVariant>

#include "core/NotificationCenter.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "store/IdCondition.h"
#include "store/UserDataBaseManager.h"

namespace {

// The saved row of that user, or a fresh record.
std::unique_ptr<UserInfo> savedOrFresh(uint64_t userId) {
    const SqlCondition condition =
        whereIdEquals(QStringLiteral("userId"), userId) + QStringLiteral(" ");
    std::vector<UserInfo> rows =
        UserDataBaseManager::sharedInstance().queryWithClass<UserInfo>(QString(), condition);
    if (!rows.empty()) return std::make_unique<UserInfo>(std::move(rows.front()));
    return std::make_unique<UserInfo>();
}

std::unique_ptr<UserInfo> loadMyself() {
    const QString userId =
        LogicManager::sharedInstance().getPersistenceStringWithKey(SettingsKeys::USERID);
    // Only a decimal number that fits 64 bits names a user.
    static const QRegularExpression decimal(QStringLiteral("^[0-9]{1,20}$"));
    bool fits = false;
    userId.toULongLong(&fits);
    if (decimal.match(userId).hasMatch() && fits) return savedOrFresh(userId.toULongLong());
    return std::make_unique<UserInfo>();
}

}  // namespace

UserInfo::UserInfo()
    : DBUid(static_cast<uint64_t>(
          LogicManager::sharedInstance().getPersistenceIntegerWithKey(SettingsKeys::USERID))) {}

const RecordClass& UserInfo::metaClass() {
    static const RecordClass meta(QStringLiteral("UserInfo"),
                                  {XJ_FIELD(UserInfo, DBUid), XJ_FIELD(UserInfo, userId),
                                   XJ_FIELD(UserInfo, userKey), XJ_FIELD(UserInfo, userAPNsToken)},
                                  QStringLiteral("userId"));
    return meta;
}

UserInfo& UserInfo::loadMyselfInstance() {
    myself_ = loadMyself().release();  // lives for the whole process
    return *myself_;
}

void UserInfo::reloadMyselfInstance() {
    // Kept at the same address: screens and builders may hold the reference.
    if (myself_) {
        *myself_ = *loadMyself();
    } else {
        loadMyselfInstance();
    }
}

void UserInfo::signInMyself(uint64_t userId, const QString& userKey) {
    UserInfo& myself = myselfInstance();
    const bool changed = myself.userId != userId;
    if (changed) myself = *savedOrFresh(userId);
    myself.userId = userId;
    myself.userKey = userKey;
    myself.synchronize();
    if (changed) NotificationCenter::defaultCenter().postNotificationName(kSignedInUserChanged);
}

void UserInfo::signOutMyself() {
    LogicManager& hub = LogicManager::sharedInstance();
    hub.setPersistenceData(QVariant(), SettingsKeys::USERID);
    hub.setPersistenceData(QVariant(), SettingsKeys::apnsToken);
    myselfInstance() = UserInfo();
    // They belong to the user who left: the next one would page on from her cursor (and never
    // see her own older secrets) and read her friend count.
    hub.forgetPageCursors();
    hub.setPersistenceData(QVariant(), SettingsKeys::friendNum);
    NotificationCenter::defaultCenter().postNotificationName(kSignedInUserChanged);
}

bool UserInfo::synchronize(const QString& tableName) {
    if (this != myself_) return Record<UserInfo>::synchronize(tableName);
    DBUid = 0;
    // Signed in at the next start only with a row to sign in with.
    if (!Record<UserInfo>::synchronize(tableName)) return false;
    LogicManager::sharedInstance().setPersistenceData(QVariant::fromValue<qulonglong>(userId),
                                                      SettingsKeys::USERID);
    return true;
}
