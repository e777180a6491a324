#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QString>
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/Comment.h"
#include "model/Feed.h"

inline void prepareForSeeding(SQLite::Database& db) {
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA synchronous=NORMAL");
}

// Cached secrets for one user (the timeline's "FEED", or "FEEDCOLLECT"), written straight
// into the database file with one prepared insert in one transaction: a million rows in
// seconds. The table and its index are created first by the app's own registration, as on a
// device.
inline void seedCachedSecrets(const QString& databasePath, uint64_t owner, int64_t count,
                              int64_t firstId = 1, const char* table = "FEED") {
    Feed::registTable(QString::fromLatin1(table));
    SQLite::Database db(databasePath.toStdString(), SQLite::OPEN_READWRITE);
    prepareForSeeding(db);
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db, std::string("insert or replace into ") + table +
                                     " (DBUid, feedId, contentJson, likeNum, commentNum, "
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

// The cached comments of one secret, floors 1 … count, every text different, the same way.
inline void seedCachedComments(const QString& databasePath, uint64_t owner, uint64_t feedId,
                               int64_t count) {
    Comment::registTable();
    SQLite::Database db(databasePath.toStdString(), SQLite::OPEN_READWRITE);
    prepareForSeeding(db);
    SQLite::Transaction transaction(db);
    SQLite::Statement insert(db,
                             "insert or replace into COMMENT (DBUid, feedId, commentId, comment, "
                             "avatarId, createTime, likeNum, floorNum, isOwnZanComment) "
                             "values (?, ?, ?, ?, ?, ?, ?, ?, 0)");
    static const char* const texts[] = {
        "抱抱你",
        "我也是这样，慢慢就好了",
        "楼主加油！一切都会过去的，相信自己，明天会更好",
        "哈哈哈哈哈哈笑死我了",
        "其实我也一直想说同样的话，但是一直没有勇气。看到你说出来，感觉心里轻松了很多，谢谢你",
    };
    char text[256];
    for (int64_t floor = 1; floor <= count; ++floor) {
        std::snprintf(text, sizeof text, "%s #%lld", texts[floor % 5],
                      static_cast<long long>(floor));
        insert.bind(1, static_cast<int64_t>(owner));
        insert.bind(2, static_cast<int64_t>(feedId));
        insert.bind(3, floor);
        insert.bind(4, text);
        insert.bind(5, static_cast<int>(floor % 21));
        insert.bind(6, static_cast<int64_t>(1'800'000'000 - floor * 60));
        insert.bind(7, static_cast<int>(floor % 9));
        insert.bind(8, static_cast<int>(floor));
        insert.exec();
        insert.reset();
    }
    transaction.commit();
    db.exec("PRAGMA wal_checkpoint(TRUNCATE)");
}
