/*
 * Removes the signed-in user's rows from every cache table that exists, all in one transaction. It
 * then drops the downloaded pictures that no remaining row of another user shows, resets the
 * paging cursors and posts a notification. The photo links of other users are collected before the
 * delete, so a picture shown by two users' rows stays in the cache.
 */
#include "screens/messages/TraceCleaner.h"

#include <QSet>
#include <QUrl>

#include "core/NotificationCenter.h"
#include "model/UserInfo.h"
#include "services/LogicManager.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/controls/RemoteImageLoader.h"

namespace {

bool tableExists(DataBase& db, const QString& table) {
    const std::unique_ptr<ResultSet> rows = db.executeQuery(
        QStringLiteral("SELECT count(*) AS count FROM sqlite_master WHERE type = 'table' AND "
                       "name = ?"),
        {table});
    // A failed query or a missing result row counts as no table.
    return rows && rows->next() && rows->longLongIntForColumn(QStringLiteral("count")) > 0;
}

// The photos that rows of other users still show.
QSet<QUrl> picturesOfOthers(DataBase& db, const QStringList& tables, int64_t me) {
    QSet<QUrl> kept;
    for (const QString& table : tables) {
        // Rows of COMMENT are not searched for photos.
        if (table == QLatin1String("COMMENT")) continue;
        const std::unique_ptr<ResultSet> rows =
            db.executeQuery(QStringLiteral("SELECT imageStr FROM %1 WHERE DBUid != ? AND "
                                           "imageStr LIKE '%http%'")
                                .arg(table),
                            {me});
        while (rows && rows->next())
            kept.insert(QUrl(rows->stringForColumn(0)));
    }
    return kept;
}

}  // namespace

const QStringList& TraceCleaner::tables() {
    static const QStringList names{QStringLiteral("FEED"), QStringLiteral("QUESTIONFEED"),
                                   QStringLiteral("FEEDCOLLECT"), QStringLiteral("COMMENT")};
    return names;
}

bool TraceCleaner::clearSignedInUserTraces() {
    const uint64_t userId = UserInfo::myselfInstance().userId;
    DataBase& db = UserDataBaseManager::sharedInstance();
    if (userId == 0 || !db.isOpen()) return false;
    const auto me = static_cast<int64_t>(userId);  // ids are stored bit for bit

    QStringList present;
    // Only the tables that exist are cleared, so a table that was never created does not fail the
    // transaction.
    for (const QString& table : tables())
        if (tableExists(db, table)) present << table;
    const QSet<QUrl> kept = picturesOfOthers(db, present, me);

    // All of it or nothing: a half-cleared cache would still be reported as not cleared.
    if (!db.executeUpdate(QStringLiteral("BEGIN"))) return false;
    for (const QString& table : present) {
        if (!db.executeUpdate(QStringLiteral("DELETE FROM %1 WHERE DBUid = ?").arg(table), {me})) {
            // Any failed delete undoes the earlier ones.
            db.executeUpdate(QStringLiteral("ROLLBACK"));
            return false;
        }
    }
    if (!db.executeUpdate(QStringLiteral("COMMIT"))) {
        db.executeUpdate(QStringLiteral("ROLLBACK"));
        return false;
    }

    // The predicate selects what to remove: every cached image whose link is not kept.
    RemoteImageLoader::shared().removeCachedImages(
        [&kept](const QUrl& url) { return !kept.contains(url); });
    // The lists page on from their cursors: without them they fetch their rows again.
    LogicManager::sharedInstance().forgetPageCursors();
    NotificationCenter::defaultCenter().postNotificationName(UserInfo::kSignedInUserTracesCleared);
    return true;
}
