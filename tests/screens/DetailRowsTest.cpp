// The detail screen's rows, liking comments, the header and top bar, the keyboard and the
// screen's appearance.
#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "core/MainQueue.h"
#include "platform/StatusBar.h"
#include "screens/DetailScreenTest.h"
#include "screens/feed/DetailInputView.h"
#include "services/LogicManager.h"
#include "store/IdCondition.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/art/ColorWithHex.h"
#include "toolkit/controls/Common.h"
#include "toolkit/controls/DelegateTextField.h"
#include "toolkit/controls/KeyboardEmulator.h"
#include "toolkit/controls/RemoteImageView.h"
#include "toolkit/lists/ParallaxHeaderView.h"

namespace {

// Adds helpers that read back how a row was drawn, and that measure text the same way the screen
// sizes its rows.
class DetailRowsTest : public DetailScreenTest {
  protected:
    // The colour the label's text is drawn in: its most saturated or darkest pixel on the row.
    static QColor textColour(const QLabel* label) {
        // Grabs the label's rectangle from its parent, so the row background is included. Starting
        // from white, it keeps the pixel with the lowest lightness. An area with nothing darker
        // than white yields white.
        const QImage drawn = label->parentWidget()->grab(label->geometry()).toImage();
        QColor ink = Qt::white;
        for (int y = 0; y < drawn.height(); ++y)
            for (int x = 0; x < drawn.width(); ++x) {
                const QColor pixel = drawn.pixelColor(x, y);
                if (pixel.lightness() < ink.lightness()) ink = pixel;
            }
        return ink;
    }
    // Red must exceed green by more than 80. For example, (230, 100, 150) passes and any grey
    // fails.
    static bool isPink(const QColor& ink) { return ink.red() > ink.green() + 80; }
    // Red and green within 8 of each other, with red strictly between 60 and 160; blue is not
    // looked at. For example, (120, 118, 130) counts as grey.
    static bool isGrey(const QColor& ink) {
        return std::abs(ink.red() - ink.green()) < 8 && ink.red() > 60 && ink.red() < 160;
    }
    // Uses the system general font at 14 pixels, bounded by 200 by 200, through
    // LogicManager::calculateCGSizeWith. The row height the tests expect is this height plus 50.
    static double measured(const QString& text) {
        QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        system.setPixelSize(14);
        return LogicManager::calculateCGSizeWith(text, 200, 200, system).height();
    }
    // Ten stored comments, the screen open and answered with them.
    void openWithComments(int count, int32_t canComment = 1) {
        // Comment i has id 100 + i and floor i. For a count of 10, the ids are 101 to 110 on
        // floors 1 to 10.
        std::vector<Item> items;
        for (int i = 1; i <= count; ++i)
            items.push_back({static_cast<uint64_t>(100 + i), QStringLiteral("第%1条评论").arg(i),
                             static_cast<uint32_t>(i)});
        storeComments(items);
        open(secret());
        // The server's answer repeats the stored items, so the cache and the reply agree on every
        // row.
        answerDetail(canComment, items);
    }
};

}  // namespace

TEST_F(DetailRowsTest, RowsAreTheMeasuredTextPlusFiftyAndShowFloorAgeAvatarAndAuthor) {
    // Item fields are id, text, floor, avatar, liked, created. The ages are 30 s, two hours and
    // 200000 s. Only the first comment has avatar 0, the author's.
    const uint32_t now = static_cast<uint32_t>(MainQueue::shared().currentTimeSeconds());
    // Four hundred wide characters measure taller than 200 points, so this row takes the capped
    // height.
    const QString longText(400, QChar(u'长'));
    storeComments({{1, QStringLiteral("楼主先来"), 1, 0, 0, now - 30},
                   {2, longText, 2, 5, 0, now - 7200},
                   {3, QStringLiteral("第十二楼"), 12, 3, 0, now - 200000}});
    open(secret());
    TableView* table = detail()->detailTableView();
    // A short text's row is its measured height plus 50.
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 0}).height(),
                     measured(QStringLiteral("楼主先来")) + 50);
    EXPECT_DOUBLE_EQ(table->rectForRowAtIndexPath({0, 1}).height(), 250) << "capped at 200 + 50";

    // Scrolled to the maximum offset, so all three rows have cells for row() to return.
    table->setContentOffset(table->maxContentOffset());
    for (int i = 0; i < 3; ++i) {
        DetailViewCell* cell = row(i);
        ASSERT_NE(cell, nullptr) << i;
        const Comment& comment = *cell->comment();
        auto* text = cell->findChild<QLabel*>(QStringLiteral("detailContentLabel"));
        auto* floor = cell->findChild<QLabel*>(QStringLiteral("floorLabel"));
        auto* time = cell->findChild<QLabel*>(QStringLiteral("timeLabel"));
        auto* tag = cell->findChild<QLabel*>(QStringLiteral("masterFloorTagLabel"));
        auto* avatar = cell->findChild<QLabel*>(QStringLiteral("avatorImageView"));
        auto* separator = cell->findChild<QWidget*>(QStringLiteral("commentSepImg"));
        const QColor ink = textColour(text);
        // Only floor 1, the author's comment, is drawn pink. The other floors are grey.
        EXPECT_TRUE(comment.floorNum == 1 ? isPink(ink) : isGrey(ink)) << ink.name().toStdString();
        EXPECT_EQ(floor->text(), QStringLiteral("%1楼  ·  ").arg(comment.floorNum));
        EXPECT_EQ(time->text(), Common::timeIntervalStringFromTime(comment.createTime));
        // The floor-host tag shows exactly when avatarId is 0, which here means only the first
        // row.
        EXPECT_EQ(tag->isVisibleTo(cell), comment.avatarId == 0);
        EXPECT_FALSE(avatar->pixmap().isNull());
        // The layout from the text's size.
        EXPECT_EQ(floor->pos(), QPoint(text->x(), text->geometry().bottom() + 1));
        // The time label starts 15 points before the floor label's right edge ends.
        EXPECT_EQ(time->x(), floor->geometry().right() + 1 - 15);
        // The separator runs 10 points under the time label, at x 30, 290 wide and 1 high.
        EXPECT_EQ(separator->geometry(), QRect(30, time->geometry().bottom() + 1 + 10, 290, 1));
        // The tag is 30 by 20, starts 15 points inside the time label's right edge and sits 1
        // point below its top.
        EXPECT_EQ(tag->geometry(), QRect(time->geometry().right() + 1 - 15, time->y() + 1, 30, 20));
    }
    // The 200000-second-old comment on floor 12 gets whatever Common::timeIntervalStringFromTime
    // gives for that time.
    EXPECT_EQ(row(2)->findChild<QLabel*>(QStringLiteral("timeLabel"))->text(),
              Common::timeIntervalStringFromTime(now - 200000));

    // Redrawn, the rows come back in other cells: colours and tags follow the comment.
    detail()->feedDetailDataFromDB();
    // Scrolling to the end again gives the reloaded rows cells before they are checked.
    table->setContentOffset(table->maxContentOffset());
    for (int i = 0; i < 3; ++i) {
        DetailViewCell* cell = row(i);
        const QColor ink =
            textColour(cell->findChild<QLabel*>(QStringLiteral("detailContentLabel")));
        EXPECT_TRUE(cell->comment()->floorNum == 1 ? isPink(ink) : isGrey(ink))
            << ink.name().toStdString();
        EXPECT_EQ(
            cell->findChild<QLabel*>(QStringLiteral("masterFloorTagLabel"))->isVisibleTo(cell),
            cell->comment()->avatarId == 0);
    }
}

TEST_F(DetailRowsTest, LikingACommentFollowsTheLikeStateTable) {
    // state is the stored like state, and after is the value expected right after the tap.
    // operation is the code sent, if any, and event is the analytics name. image is the like
    // button's image, and alert is the expected message.
    struct Case {
        int32_t state;
        int32_t after;
        std::optional<int32_t> operation;
        QString event;
        QString image;
        QString alert;
    };
    // Each case takes a new secret id, so the first case uses secret 51 with comment 351 and no
    // case sees another's rows.
    uint64_t secretId = 50;
    for (const Case& c : {
             Case{0, 1, 6, QStringLiteral("some_praise"), QStringLiteral("btn_support_yes"), {}},
             Case{1, 0, 7, QStringLiteral("cancel_praise"), QStringLiteral("btn_comment_like"), {}},
             Case{-1,
                  -1,
                  std::nullopt,
                  {},
                  QStringLiteral("btn_comment_like"),
                  QStringLiteral("不能赞自己...")},
             Case{5, 5, std::nullopt, {}, QStringLiteral("btn_comment_like"), {}},
         }) {
        SCOPED_TRACE(c.state);
        const uint64_t commentId = 300 + ++secretId;
        // The comment is on floor 2, has avatar 4 and is stored with the case's like state.
        storeComments({{commentId, QStringLiteral("一条评论"), 2, 4, c.state}}, secretId);
        open(secret(true, secretId));
        // Settling first and then clearing requests and alerts leaves only what the tap itself
        // causes.
        settle();
        server().clearRequests();
        LogicManager::sharedInstance().recordingAlertPresenter().clear();
        DetailViewCell* cell = row(0);
        ASSERT_NE(cell, nullptr);
        cell->findChild<QPushButton*>(QStringLiteral("detailLikeBtn"))->click();
        // The row changes at once, before any server reply.
        EXPECT_EQ(static_cast<int32_t>(detail()->dataArray()[0]->isOwnZanComment), c.after);
        EXPECT_EQ(cell->findChild<QPushButton*>(QStringLiteral("detailLikeBtn"))
                      ->property("imageName")
                      .toString(),
                  c.image);
        // An event is recorded only for the cases that name one. A case with none expects the
        // event list not to contain an empty name.
        EXPECT_EQ(events().contains(c.event), !c.event.isEmpty());
        EXPECT_EQ(alerts(), c.alert.isEmpty() ? QStringList() : QStringList{c.alert});
        settle();
        // States 0 and 1 send exactly one request, and states -1 and 5 send none.
        const std::vector<Package> likes = requestsFor(Operation::SupportOrComment);
        ASSERT_EQ(likes.size(), c.operation ? 1u : 0u);
        if (!c.operation) continue;
        // The user id and key come first and are skipped. Then come the secret, the comment, the
        // operation and an empty text, in the same order as a comment request.
        Package sent = body(likes[0]);
        sent.readInt64();
        sent.readString();
        EXPECT_EQ(sent.readInt64(), secretId);
        EXPECT_EQ(sent.readInt64(), commentId);
        EXPECT_EQ(sent.readSignedInt32(), *c.operation);
        EXPECT_EQ(sent.readString(), "");
        // Refused: the standard message, and the row keeps what the user did.
        reply(likes[0], [](Package& body) { writeActionDone(body, -1); });
        EXPECT_EQ(alerts(), QStringList{QStringLiteral("服务不支持")});
        EXPECT_EQ(static_cast<int32_t>(cell->comment()->isOwnZanComment), c.after);
        const std::vector<Comment> kept =
            UserDataBaseManager::sharedInstance().queryWithClass<Comment>(
                QString(), whereIdEquals(QStringLiteral("commentId"), commentId));
        // The database still holds the original state, because the tap changed only the in-memory
        // row and the refusal wrote nothing.
        EXPECT_EQ(static_cast<int32_t>(kept[0].isOwnZanComment), c.state) << "nothing written";
    }
}

TEST_F(DetailRowsTest, TheTopBarShowsThePictureOnceTheHeaderHasScrolled260Points) {
    // The server answers with ten comments, which gives the table enough height to scroll 260
    // points.
    openWithComments(10);
    TableView* table = detail()->detailTableView();
    ASSERT_FALSE(detail()->shotImgRect().isNull()) << "a background is there at once";
    // At 259 points the top bar still has no picture. At 260 it takes shotImgRect.
    table->setContentOffset(259);
    EXPECT_TRUE(detail()->imgView()->image().isNull());
    table->setContentOffset(260);
    EXPECT_EQ(detail()->pointOffset(), QPointF(0, 260));
    EXPECT_EQ(detail()->imgView()->image(), detail()->shotImgRect());
    // The header's image view moves by half the offset, 130 for 260.
    EXPECT_EQ(detail()->headerView()->imageView()->y(), 130) << "the header was told";
    // Going back under the threshold clears the picture again.
    table->setContentOffset(100);
    EXPECT_TRUE(detail()->imgView()->image().isNull()) << "scrolled back: cleared";
}

TEST_F(DetailRowsTest, NoCommentsFadesTheSofaTextInOverASecondAndAHalf) {
    open(secret());
    EXPECT_EQ(detail()->noCommentLable()->text(), QStringLiteral("没有评论,抢个沙发吧"));
    // The label is 140 by 50 at x 90, with its top 150 points above the bottom of the 568-point
    // screen.
    EXPECT_EQ(detail()->noCommentLable()->geometry(), QRect(90, 568 - 150, 140, 50));
    // Three quarters of a second into the fade the opacity is partway. After 1.75 s it has reached
    // 1.
    advance(0.75);
    EXPECT_GT(detail()->noCommentOpacity(), 0.2);
    EXPECT_LT(detail()->noCommentOpacity(), 0.8);
    advance(1.0);
    EXPECT_EQ(detail()->noCommentOpacity(), 1.0);
    answerDetail(1, {{1, QStringLiteral("沙发"), 1}});
    // The answer's comment replaces the text's fade with 0 at once, without waiting for any
    // animation.
    EXPECT_EQ(detail()->noCommentOpacity(), 0.0) << "comments came: it goes at once";

    // Comments in the cache: it never shows, even while the reply is awaited.
    open(secret());
    // The reply to the previous open stored its comment, so this open finds one in the cache and
    // no server answer is needed to keep the text hidden.
    advance(2);
    EXPECT_EQ(detail()->noCommentOpacity(), 0.0);
}

TEST_F(DetailRowsTest, TheKeyboardLiftsTheBarAndBringsTheNewestCommentIntoSight) {
    // Ten rows, so the newest one starts below the keyboard's top and must be scrolled up.
    openWithComments(10);
    TableView* table = detail()->detailTableView();
    DetailInputView* bar = detail()->inputView();
    // The bar is 49 high across the 320-point width, at the bottom of the 568-point screen.
    EXPECT_EQ(bar->geometry(), QRect(0, 568 - 49, 320, 49));
    bar->commentTextField()->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(KeyboardEmulator::shared().isShowing());
    advance(0.3);
    // The keyboard is 216 high, so the bar's target y is 303. At 0.3 s it is still below that.
    EXPECT_GT(bar->y(), 568 - 216 - 49) << "0.6 s to come up";
    advance(0.4);
    EXPECT_EQ(bar->y(), 568 - 216 - 49);
    // The tenth row is the last. The offset leaves its bottom edge within half a point of y 308 on
    // screen.
    const QRectF last = table->rectForRowAtIndexPath({0, 9});
    EXPECT_NEAR(last.bottom() - table->contentOffset(), 568 - 216 - 44, 0.5)
        << "the newest comment just above the bar";

    // Losing focus hides the keyboard, and 0.3 s later the bar is back at y 519.
    bar->commentTextField()->clearFocus();
    QApplication::processEvents();
    advance(0.3);
    EXPECT_EQ(bar->y(), 568 - 49);
}

TEST_F(DetailRowsTest, WhileShownBarsAreHiddenAndWhateverComesNextShowsThemAgain) {
    // While the detail screen is on top, both bars are hidden. It is also the navigation
    // controller's delegate and fills the whole 320 by 568 screen.
    open(secret());
    NavigationController* stack = navigation();
    EXPECT_TRUE(StatusBar::isHidden());
    EXPECT_TRUE(stack->isNavigationBarHidden());
    EXPECT_EQ(stack->delegate(), detail());
    EXPECT_EQ(detail()->geometry(), QRect(0, 0, 320, 568));

    auto* next = new ViewController;
    // Pushing another screen hands the bars back and removes the delegate. It also leaves no
    // keyboard observer registered.
    stack->pushViewController(next, false);
    EXPECT_FALSE(stack->isNavigationBarHidden()) << "the delegate rule";
    EXPECT_FALSE(StatusBar::isHidden());
    EXPECT_EQ(stack->delegate(), nullptr);
    EXPECT_EQ(NotificationCenter::defaultCenter().observerCount(KeyboardEmulator::kWillShow), 0)
        << "no longer observing the keyboard";

    // Popping back hides the navigation bar again.
    stack->popViewControllerAnimated(false);
    EXPECT_TRUE(stack->isNavigationBarHidden());
    // The back button pops the detail screen; after 0.5 s the root is on top with both bars
    // showing.
    click(QStringLiteral("backBtn"));
    advance(0.5);
    EXPECT_EQ(screen()->objectName(), QStringLiteral("root"));
    EXPECT_FALSE(stack->isNavigationBarHidden());
    EXPECT_FALSE(StatusBar::isHidden());
}

TEST_F(DetailRowsTest, AnotherAccountsCachedCommentsShowNoneOfHerLikesOrOwnMarks) {
    // Both comments are stored with like states that would otherwise show: -1 for her own comment,
    // 1 for one she liked.
    storeComments(
        {{1, QStringLiteral("她写的"), 1, 4, -1}, {2, QStringLiteral("她赞过的"), 2, 4, 1}});
    // Moves every cached comment to account 8 with raw SQL, while the signed-in user is still 7.
    ASSERT_TRUE(UserDataBaseManager::sharedInstance().executeUpdate(
        QStringLiteral("update COMMENT set DBUid = 8")));
    open(secret());
    settle();
    server().clearRequests();
    // Neither row shows her like or own mark. Both have the plain like image.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(row(i)
                      ->findChild<QPushButton*>(QStringLiteral("detailLikeBtn"))
                      ->property("imageName")
                      .toString(),
                  QStringLiteral("btn_comment_like"))
            << i;
    row(0)->findChild<QPushButton*>(QStringLiteral("detailLikeBtn"))->click();
    EXPECT_TRUE(alerts().isEmpty()) << "not her own comment for this user";
    // The tap treats row 0 as an unliked comment of someone else. It turns it to 1 and sends one
    // like, where state -1 would have alerted.
    EXPECT_EQ(detail()->dataArray()[0]->isOwnZanComment, 1u);
    settle();
    EXPECT_EQ(requestsFor(Operation::SupportOrComment).size(), 1u);
    const auto rows = UserDataBaseManager::sharedInstance().executeQuery(
        QStringLiteral("select count(*) from COMMENT where DBUid = 8"));
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->longLongIntForColumn(0), 2) << "her rows stay hers, to clear with her traces";
}
