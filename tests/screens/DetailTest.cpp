/*
 * Checks the detail screen's comment bar against the scripted server. It covers how the detail
 * answer's permission locks or unlocks the bar, and how far typing and pasting may go. It then
 * follows a send: the comment request, then a detail request, and a collect only after the comment
 * succeeds. It also covers how a send ends through timeout, lost connection or refusal, and how
 * the server's counts reach the shown Feed and its stored row. Tests reply to recorded requests by
 * hand, so the order of replies decides what each check sees.
 */
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/MainQueue.h"
#include "net/NetWorkEngine.h"
#include "platform/StatusBar.h"
#include "screens/DetailScreenTest.h"
#include "screens/feed/DetailInputView.h"
#include "store/IdCondition.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/controls/DelegateTextField.h"
#include "toolkit/controls/RemoteImageView.h"
#include "toolkit/lists/ParallaxHeaderView.h"
#include "toolkit/overlays/ActivityIndicator.h"

namespace {

class DetailTest : public DetailScreenTest {
  protected:
    DelegateTextField* field() const { return detail()->inputView()->commentTextField(); }
    QPushButton* sendBtn() const { return detail()->inputView()->sendBtn(); }
    // Sending means the spinner runs and the send button is fully transparent.
    bool sending() const {
        return detail()->inputView()->indicator()->isAnimating() &&
               detail()->inputView()->sendButtonOpacity() == 0.0;
    }
    bool ready() const {
        // Ready needs the spinner stopped, the button fully opaque and the screen no longer
        // flagged as sending. A half-finished transition counts as neither ready nor sending.
        return !detail()->inputView()->indicator()->isAnimating() &&
               detail()->inputView()->sendButtonOpacity() == 1.0 && !detail()->isSendingComment();
    }
    // Opened, answered with permission 1, the text typed and sent; the requests forgotten.
    void openAndSend(const QString& text, std::shared_ptr<Feed> feed = secret()) {
        open(std::move(feed));
        answerDetail(1);
        field()->setText(text);
        // Requests are cleared after the detail answer, so request(0) is the comment and
        // request(1) the detail asked for after it.
        server().clearRequests();
        click(QStringLiteral("sendBtn"));
    }
    static std::optional<Feed> stored(uint64_t id = kSecret) {
        // Looks up the FEED row by feedId and returns nothing when the secret was never stored.
        const std::vector<Feed> rows = UserDataBaseManager::sharedInstance().queryWithClass<Feed>(
            QString(), whereIdEquals(QStringLiteral("feedId"), id));
        if (rows.empty()) return std::nullopt;
        return rows.front();
    }
};

}  // namespace

TEST_F(DetailTest, TheCommentBarFollowsThePermissionTable) {
    struct Case {
        const char* name;
        // canComment reads 0 until the first answer, which is why that case expects value_or(0).
        std::optional<int32_t> answer;  // none: no reply yet
        QString placeholder;
        QRect sendFrame;
        QString title;
        QString image;
        bool enabled;
    };
    const QString locked = QStringLiteral("仅朋友才能评论");
    // The locked send button is shown as the 16 by 18 lock image at (285, 15).
    const QRect lock(285, 15, 16, 18);
    for (const Case& c : {
             // Only permission 1 unlocks the bar: the send frame (270, 0, 49, 49), its title and
             // an enabled button. Before the first reply there is no frame and no image.
             Case{"before the first reply", std::nullopt, locked, QRect(), "", "", false},
             Case{"may comment", 1, QStringLiteral("匿名发表评论"), QRect(270, 0, 49, 49),
                  QStringLiteral("发送"), "", true},
             Case{"outside the circle", 2, locked, lock, "", "btn_comment_lock", false},
             Case{"zero", 0, locked, lock, "", "btn_comment_lock", false},
             Case{"minus one", -1, locked, lock, "", "btn_comment_lock", false},
         }) {
        SCOPED_TRACE(c.name);
        open(secret());
        if (c.answer) answerDetail(*c.answer);
        EXPECT_EQ(detail()->canComment(), static_cast<uint32_t>(c.answer.value_or(0)));
        EXPECT_EQ(field()->placeholderText(), c.placeholder);
        // An empty button size must go with a null expected frame.
        EXPECT_EQ(sendBtn()->geometry().size().isEmpty(), c.sendFrame.isNull());
        if (!c.sendFrame.isNull()) {
            EXPECT_EQ(sendBtn()->geometry(), c.sendFrame);
        }
        EXPECT_EQ(sendBtn()->text(), c.title);
        EXPECT_EQ(sendBtn()->property("imageName").toString(), c.image);
        EXPECT_EQ(sendBtn()->isEnabled(), c.enabled);
        // Editing: the focus, and a character typed.
        field()->setFocus();
        typeKeys(field(), QStringLiteral("嗨"));
        EXPECT_EQ(field()->hasFocus(), c.enabled);
        EXPECT_EQ(field()->text(), c.enabled ? QStringLiteral("嗨") : QString());
        QTest::keyClick(field(), Qt::Key_Return);
        settle();
        EXPECT_EQ(requestsFor(Operation::SupportOrComment).size(), c.enabled ? 1u : 0u)
            << "the return key sends only with permission 1";
        // Focus and requests are reset so each case starts from the same state.
        field()->clearFocus();
        server().clearRequests();
    }
}

TEST_F(DetailTest, TypingStopsAtTheHundredAndFirstCharacterAndAPasteFurtherInIsTaken) {
    open(secret());
    answerDetail(1);
    // The rule is about where a character goes in, not the length that results. An insertion at
    // position 100 or earlier is accepted.
    typeKeys(field(), QString(101, QChar(u'字')));
    EXPECT_EQ(field()->text().size(), 101) << "the 101st character starts at 100: taken";
    typeKeys(field(), QStringLiteral("多"));
    EXPECT_EQ(field()->text().size(), 101) << "the 102nd starts at 101: refused";

    QGuiApplication::clipboard()->setText(QString(30, QChar(u'贴')));
    // Pasting 30 characters at position 100 takes all 30, which gives 131.
    field()->setCursorPosition(100);
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field()->text().size(), 131) << "a paste at 100 is taken whatever its length";
    field()->setCursorPosition(101);
    QTest::keyClick(field(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(field()->text().size(), 131) << "at 101 it is not";
    field()->setCursorPosition(50);
    // Deleting at position 50 is allowed, and it leaves 130.
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_EQ(field()->text().size(), 130) << "deleting within the first 101 characters";
}

TEST_F(DetailTest, ACommentGoesOutThenTheDetailThenOnSuccessTheCollect) {
    openAndSend(QStringLiteral("抱抱你 "));
    ASSERT_TRUE(waitForRequests(2));
    EXPECT_EQ(request(0).operation(), Operation::SupportOrComment);
    EXPECT_EQ(request(1).operation(), Operation::FeedDetailInfo);
    // The comment carries the user id, the key, the secret, comment id 0, operation 4 and the
    // text, trailing space included.
    Package comment = body(request(0));
    EXPECT_EQ(comment.readInt64(), kUser);
    EXPECT_EQ(comment.readString(), "k7");
    EXPECT_EQ(comment.readInt64(), kSecret);
    EXPECT_EQ(comment.readInt64(), 0u) << "comment id 0";
    EXPECT_EQ(comment.readSignedInt32(), 4);
    EXPECT_EQ(comment.readString(), "抱抱你 ") << "exactly as typed";
    // The detail request starts with the same user id and key, and is read past them to the
    // secret.
    Package asked = body(request(1));
    asked.readInt64();
    asked.readString();
    EXPECT_EQ(asked.readInt64(), kSecret);
    EXPECT_TRUE(sending());
    // The screen counts one comment of its own while the send is outstanding.
    EXPECT_EQ(detail()->ownCommentNum(), 1u);
    EXPECT_TRUE(events().contains(QStringLiteral("comment_send")));
    EXPECT_TRUE(requestsFor(Operation::CollectFeed).empty()) << "not before the answer";

    // A successful reply is what triggers the collect. The collect carries the user, the key and
    // the secret.
    reply(request(0), [](Package& body) { writeActionDone(body); });
    Package collect = body(waitForRequest(Operation::CollectFeed));
    collect.readInt64();
    collect.readString();
    EXPECT_EQ(collect.readInt64(), kSecret);
    EXPECT_TRUE(ready());
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_EQ(detail()->noCommentOpacity(), 0.0) << "gone at once";

    // The detail is answered last, and its list replaces the rows with the server's single
    // comment.
    reply(request(1), [](Package& body) {
        writeDetail(body, 1, {{900, QStringLiteral("抱抱你 "), 1, 3, -1}});
    });
    ASSERT_EQ(detail()->dataArray().size(), 1u);
    EXPECT_EQ(detail()->dataArray()[0]->comment, QStringLiteral("抱抱你 "));
    EXPECT_TRUE(alerts().isEmpty());
}

TEST_F(DetailTest, AnEmptyCommentAlertsSendsOnlyTheDetailAndIsReadyAtOnce) {
    // An empty text alerts without sending a comment, but the detail request still goes out.
    openAndSend(QString());
    EXPECT_EQ(alerts(), QStringList{QStringLiteral("评论内容不能为空")});
    EXPECT_TRUE(ready()) << "not waiting for a comment that was never sent";
    waitForRequest(Operation::FeedDetailInfo);
    settle();
    EXPECT_TRUE(requestsFor(Operation::SupportOrComment).empty());
    EXPECT_EQ(detail()->ownCommentNum(), 0u);
    // Once the field has text, the same button sends again.
    field()->setText(QStringLiteral("现在有字了"));
    click(QStringLiteral("sendBtn"));
    waitForRequest(Operation::SupportOrComment);
    EXPECT_EQ(requestsFor(Operation::SupportOrComment).size(), 1u) << "the bar works again";
}

TEST_F(DetailTest, AnUnansweredCommentGivesUpOnTheClockKeepingItsText) {
    openAndSend(QStringLiteral("有人吗"));
    ASSERT_TRUE(waitForRequests(2));
    // While a comment is outstanding, neither the button nor Return sends a second one.
    click(QStringLiteral("sendBtn"));
    field()->setFocus();
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(requestsFor(Operation::SupportOrComment).size(), 1u) << "one comment at a time";
    // Still sending 0.1 s before kCommentTimeoutSeconds. Just after it, the screen is ready again,
    // shows the retry message and keeps the typed text.
    advance(DetailSecretViewController::kCommentTimeoutSeconds - 0.1);
    EXPECT_TRUE(sending());
    advance(0.2);
    EXPECT_TRUE(ready());
    EXPECT_EQ(hudText(), QStringLiteral("评论没有发出去，请再试一次"));
    EXPECT_EQ(field()->text(), QStringLiteral("有人吗"));

    // The answer comes after all: the comment is there, so its unchanged text goes.
    reply(request(0), [](Package& body) { writeActionDone(body); });
    waitForRequest(Operation::CollectFeed);
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_TRUE(waitUntil([this] { return requestsFor(Operation::FeedDetailInfo).size() == 2; }))
        << "the list asked for again";
}

TEST_F(DetailTest, ACommentLostWithTheConnectionEndsAtOnce) {
    openAndSend(QStringLiteral("断线了吗"));
    ASSERT_TRUE(waitForRequests(2));
    // Closing the client connection ends the send at once, with the same message and the text
    // kept.
    server().closeClient();
    waitUntil([this] { return ready(); });
    EXPECT_TRUE(ready());
    EXPECT_EQ(hudText(), QStringLiteral("评论没有发出去，请再试一次"));
    EXPECT_EQ(field()->text(), QStringLiteral("断线了吗"));
    // Advancing by kReconnectInterval lets the engine reconnect. Waiting on both sides leaves the
    // next test connected.
    advance(NetWorkEngine::kReconnectInterval);  // back for the tests that follow
    server().waitForClient();
    waitUntil([] { return NetWorkEngine::shareInstance().isConnected(); });
}

TEST_F(DetailTest, ARefusedCommentShowsTheStandardMessageAndCollectsNothing) {
    openAndSend(QStringLiteral("说点什么"));
    ASSERT_TRUE(waitForRequests(2));
    // Code -1 refuses the comment: the standard alert, an emptied field and no collect.
    reply(request(0), [](Package& body) { writeActionDone(body, -1); });
    EXPECT_EQ(alerts(), QStringList{QStringLiteral("服务不支持")});
    EXPECT_TRUE(ready());
    EXPECT_TRUE(field()->text().isEmpty()) << "emptied anyway";
    settle();
    EXPECT_TRUE(requestsFor(Operation::CollectFeed).empty());
}

TEST_F(DetailTest, TheServersCountsEndUpInTheCallersSecretAndItsStoredRow) {
    const std::vector<Item> three{
        {1, QStringLiteral("一"), 1}, {2, QStringLiteral("二"), 2}, {3, QStringLiteral("三"), 3}};
    std::shared_ptr<Feed> shown = secret();
    // The count is zeroed so the change to 3 can only come from the answer.
    shown->commentNum = 0;
    open(shown);
    answerDetail(1, three);
    EXPECT_EQ(detail()->signalFeed(), shown);
    EXPECT_EQ(shown->commentNum, 3u) << "the caller's own object, changed in place";
    // The stored row takes the answer's counts. writeDetail always sends 9 likes and liked-by-user
    // 1.
    EXPECT_EQ(stored()->commentNum, 3u);
    EXPECT_EQ(stored()->likeNum, 9u);
    EXPECT_EQ(stored()->isOwnZanFeed, 1u);
    EXPECT_EQ(stored()->canComment, 1u);

    field()->setText(QStringLiteral("第四条"));
    server().clearRequests();
    click(QStringLiteral("sendBtn"));
    ASSERT_TRUE(waitForRequests(2));
    reply(request(0), [](Package& body) { writeActionDone(body); });
    // A successful send alone leaves the stored count at 3. Only the following detail answer moves
    // it to 4.
    EXPECT_EQ(stored()->commentNum, 3u)
        << "between the send and the detail: the server's last count, not the comments sent here";
    std::vector<Item> four = three;
    // The fourth comment is on floor 4, has avatar 2 and carries like state -1, the user's own.
    four.push_back({4, QStringLiteral("第四条"), 4, 2, -1});
    reply(request(1), [&four](Package& body) { writeDetail(body, 1, four); });
    EXPECT_EQ(stored()->commentNum, 4u);
    EXPECT_EQ(shown->commentNum, 4u);
    EXPECT_EQ(detail()->dataArray().back()->floorNum, 4u);

    // A secret the timeline never stored is not stored; its comments are.
    server().clearRequests();
    // Secret 77 was never stored; its answer carries permission 2 and one comment for secret 77.
    open(secret(false, 77));
    reply(waitForRequest(Operation::FeedDetailInfo), [](Package& body) {
        writeDetail(body, 2, {{70, QStringLiteral("外面的评论"), 1}}, 0, 77);
    });
    // No FEED row is created for it, yet its comment is listed.
    EXPECT_FALSE(stored(77));
    EXPECT_EQ(detail()->dataArray().size(), 1u);
}

TEST_F(DetailTest, AFailedDetailReplyRedrawsFromTheDatabaseSilentlyAndKeepsTheInputLocked) {
    storeComments({{1, QStringLiteral("旧评论"), 1}, {2, QStringLiteral("又一条"), 2}});
    open(secret());
    // Both cached comments are shown before any answer.
    EXPECT_EQ(detail()->detailTableView()->numberOfRowsInSection(0), 2) << "from the cache at once";
    // Code -3 makes the answer a failure. It raises no alert, keeps the two rows from the database
    // and leaves canComment at 0, so the bar stays locked.
    answerDetail(1, {}, -3);
    EXPECT_TRUE(alerts().isEmpty());
    EXPECT_EQ(detail()->dataArray().size(), 2u);
    EXPECT_EQ(detail()->canComment(), 0u);
    EXPECT_EQ(field()->placeholderText(), QStringLiteral("仅朋友才能评论"));
}
