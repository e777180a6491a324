#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/Feed.h"

// Cached timeline secrets for one user, written straight into the database file with one
// prepared insert in one transaction: a million rows in seconds. The table and its index
// are created first by the app's own registration, as on a device.
inline void seedCachedSecrets(const QString& databasePath, uint64_t owner, int64_t count,
                              int64_t firstId = 1) {
    Feed::registTable();
    SQLite::Database db(databasePath.toStdString(), SQLite::OPEN_READWRITE);
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA synchronous=NORMAL");
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(
        db,
        "insert or replace into FEED (DBUid, feedId, contentJson, likeNum, commentNum, "
        "addressStr, isOwnZanFeed, canComment, contentStr, imageStr) "
        "values (?, ?, ?, ?, ?, ?, 0, 0, ?, ?)");
    char content[160];
    char text[160];
    char image[64];
    for (int64_t id = firstId; id < firstId + count; ++id) {
        const long long n = id;
        std::snprintf(content, sizeof content, R"({"content":"第%lld条秘密","img":"id:%lld"})", n,
                      n % 12);
        std::snprintf(text, sizeof text, "第%lld条秘密：今天终于鼓起勇气和她说了心里话", n);
        std::snprintf(image, sizeof image, "img_secretCell_background_%lld", n % 12);
        insert.bind(1, static_cast<int64_t>(owner));
        insert.bind(2, id);
        insert.bind(3, content);
        insert.bind(4, static_cast<int>(id % 40));
        insert.bind(5, static_cast<int>(id % 7));
        insert.bind(6, id % 3 ? "朋友圈" : "热门");
        insert.bind(7, text);
        insert.bind(8, image);
        insert.exec();
        insert.reset();
    }
    transaction.commit();
    // Into the database file itself: a home copied with a large log would start slower.
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}
