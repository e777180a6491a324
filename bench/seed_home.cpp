// Fills an application home with a signed-in user and N cached timeline secrets, for
// measuring the app's start with a large cache: xj_seed_home DIR N
#include <QCoreApplication>
#include <cstdio>

#include "SeedCache.h"
#include "core/ApplicationHome.h"
#include "model/UserInfo.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "store/UserDataBaseManager.h"

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: xj_seed_home DIR N\n");
        return 2;
    }
    ApplicationHome::setPath(QString::fromLocal8Bit(argv[1]));
    LogicManager::sharedInstance().reloadSettings();
    UserDataBaseManager::sharedInstance().open();
    UserInfo::reloadMyselfInstance();
    UserInfo& myself = UserInfo::myselfInstance();
    myself.userId = 7;
    myself.userKey = QStringLiteral("bench-key");
    myself.synchronize();
    // A device that has fetched before: no first-time window, nothing to upload.
    LogicManager& hub = LogicManager::sharedInstance();
    hub.setPersistenceData(2, SettingsKeys::feedsFirstTime);
    hub.setPersistenceData(2, SettingsKeys::questionFirstTime);
    hub.setPersistenceData(4, SettingsKeys::PhoneBook);
    const long long count = QString::fromLatin1(argv[2]).toLongLong();
    seedCachedSecrets(UserDataBaseManager::sharedInstance().filePath(), 7, count);
    std::printf("seeded %lld secrets for user 7 in %s\n", count, argv[1]);
    return 0;
}
