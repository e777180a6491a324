/*
 * Base fixture for the detail-screen tests: it signs in a fixed user, stores Feed and Comment
 * records, opens the detail screen over a fresh root, and encodes the scripted server's replies. A
 * test usually stores comments, calls open(), then answerDetail(), which waits for the screen's
 * detail request and replies to the newest one, and inspects the screen through detail() and
 * row(). writeDetail and writeActionDone lay out replies field by field, so their order must match
 * the order in which the screen reads them.
 */
#pragma once

#include <QApplication>
#include <QTest>
#include <memory>
#include <vector>

#include "model/Comment.h"
#include "model/Feed.h"
#include "model/UserInfo.h"
#include "screens/ScreenTest.h"
#include "screens/feed/DetailSecretViewController.h"
#include "screens/feed/DetailViewCell.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/NavigationController.h"

// A signed-in user and the detail screen of one secret, pushed over a plain screen.
class DetailScreenTest : public ScreenTest {
  protected:
    // The defaults for the signed-in user and for the secret that secret() and storeComments()
    // use.
    static constexpr uint64_t kUser = 7;
    static constexpr uint64_t kSecret = 42;

    // One comment row, used both for the local store and for detail replies. The defaults are
    // avatar 1, not liked (0) and created at time 0; avatar 0 marks the author's comment.
    struct Item {
        uint64_t id;
        QString text;
        uint32_t floor;
        uint32_t avatar = 1;
        int32_t liked = 0;
        uint32_t created = 0;
    };

    void SetUp() override {
        ScreenTest::SetUp();
        signInAs(kUser, QStringLiteral("k7"));
        QApplication::setActiveWindow(window.get());
    }

    // The secret as the timeline holds it; stored in "FEED" unless said otherwise.
    static std::shared_ptr<Feed> secret(bool cached = true, uint64_t id = kSecret) {
        // The feed is owned by the signed-in user.
        auto feed = std::make_shared<Feed>();
        feed->DBUid = kUser;
        feed->feedId = id;
        feed->contentStr = QStringLiteral("其实我一直偷偷喜欢隔壁班的她");
        feed->imageStr = QStringLiteral("img_secretCell_background_3");
        feed->addressStr = QStringLiteral("朋友圈");
        feed->likeNum = 2;
        feed->commentNum = 3;
        // With cached false the feed never reaches the store. Tests use this for a secret the
        // timeline never saved.
        if (cached) feed->synchronize();
        return feed;
    }
    // Each item is written with its own synchronize(). A liked value of -1 is stored as an
    // unsigned 4294967295, which the tests cast back to -1.
    static void storeComments(const std::vector<Item>& items, uint64_t secretId = kSecret) {
        for (const Item& item : items) {
            Comment comment;
            comment.feedId = secretId;
            comment.commentId = item.id;
            comment.comment = item.text;
            comment.floorNum = item.floor;
            comment.avatarId = item.avatar;
            comment.isOwnZanComment = static_cast<uint32_t>(item.liked);
            comment.createTime = item.created;
            comment.synchronize();
        }
    }

    DetailSecretViewController* open(std::shared_ptr<Feed> feed) {
        // A new root replaces any earlier one, so each call starts from an empty stack.
        auto* root = new ViewController;
        root->setObjectName(QStringLiteral("root"));
        window->setRootViewController(root, true);
        auto* detail = new DetailSecretViewController;
        // The shared pointer is handed over, so later count updates land in the caller's own
        // object.
        detail->setSignalFeed(std::move(feed));
        // Pushed without animation, so the detail screen is on top as soon as open() returns.
        root->navigationController()->pushViewController(detail, false);
        return detail;
    }
    DetailSecretViewController* detail() const {
        // qobject_cast gives null when the top screen is not a detail screen.
        return qobject_cast<DetailSecretViewController*>(screen());
    }
    NavigationController* navigation() const {
        return qobject_cast<NavigationController*>(window->rootWidget());
    }

    // The code comes first, and any non-zero code ends the body. On success come a like count of
    // 9, liked-by-user 1, the permission and the comment count. Then each comment follows as
    // secret, id, text, floor, avatar, a zero, like state and creation time.
    static void writeDetail(Package& body, int32_t canComment, const std::vector<Item>& items,
                            int32_t code = 0, uint64_t secretId = kSecret) {
        body.appendInt32(static_cast<uint32_t>(code));
        if (code != 0) return;
        body.appendInt32(9);  // likes
        body.appendInt32(1);  // liked by the user
        body.appendInt32(static_cast<uint32_t>(canComment));
        body.appendInt32(static_cast<uint32_t>(items.size()));
        for (const Item& item : items) {
            body.appendInt64(secretId);
            body.appendInt64(item.id);
            body.appendString(item.text.toStdString());
            body.appendInt32(item.floor);
            body.appendInt32(item.avatar);
            body.appendInt32(0);
            body.appendInt32(static_cast<uint32_t>(item.liked));
            body.appendInt32(item.created);
        }
    }
    // Answers the newest detail request that came in.
    void answerDetail(int32_t canComment, const std::vector<Item>& items = {}, int32_t code = 0) {
        // The wait covers a reply to a screen that has not asked yet. Answering the last request
        // makes a reopened screen's newest request the one answered.
        waitForRequest(Operation::FeedDetailInfo);
        const std::vector<Package> asked = requestsFor(Operation::FeedDetailInfo);
        reply(asked.back(), [&](Package& body) { writeDetail(body, canComment, items, code); });
    }
    // On success it appends the secret and comment id 900, the id that later detail replies give
    // the sent comment.
    static void writeActionDone(Package& body, int32_t code = 0) {
        body.appendInt32(static_cast<uint32_t>(code));
        if (code != 0) return;
        body.appendInt64(kSecret);
        body.appendInt64(900);
    }

    DetailViewCell* row(int index) const {
        // cellForRowAtIndexPath returns null for rows without a cell, so callers scroll before
        // reading rows near the end.
        TableView* table = detail()->detailTableView();
        return qobject_cast<DetailViewCell*>(table->cellForRowAtIndexPath({0, index}));
    }
    // Typed key by key, as a keyboard would (any characters, not only ASCII).
    static void typeKeys(QWidget* field, const QString& text) {
        // Each character is its own Key_unknown click carrying that character as its text.
        for (const QChar character : text)
            QTest::sendKeyEvent(QTest::Click, field, Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
    }
    static Package body(Package request) {
        // The copy is reset before it is returned, and the tests then read its fields from the
        // first onwards.
        request.reset();
        return request;
    }
};
