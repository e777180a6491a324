/*
 * Drives the compose screen through the ComposeScreenTest fixture and checks several things: its
 * built layout and events, the background index changed by button and by swipe, and the swipe tip
 * shown once. It also checks the 140-character edit rule, the placeholder, the bar lifted by the
 * keyboard, and the centring of the text. Publish tests press send, advance twice for the position
 * fix and the geocoder, capture the PublishSecret request, decode it with publishFields and answer
 * it with answerPublish. Success leads to a CollectFeed request and a pop to the root. A failed or
 * unanswered publish shows a message at kPublishTimeout and keeps the text.
 */
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "core/MainQueue.h"
#include "panels/ShareBlurView.h"
#include "panels/WhoSeeSecretAlertView.h"
#include "platform/LocationManager.h"
#include "screens/ComposeScreenTest.h"
#include "screens/compose/PublishSecretViewController.h"
#include "screens/compose/SecretPublisher.h"
#include "services/LogicManager.h"
#include "toolkit/animation/FadeAnimation.h"
#include "toolkit/controls/TextView.h"
#include "toolkit/navigation/NavigationController.h"

namespace {

using ComposeTest = ComposeScreenTest;

// A swipe across the picture with the mouse, as a finger would.
void swipe(QWidget* view, int fromX, int toX) {
    // Press, one move at the midpoint and release, all with no time passing between them. That
    // makes it fast enough to count as a swipe, unlike the 0.6 s hold further down.
    const int y = 160;
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(fromX, y));
    QTest::mouseMove(view, QPoint((fromX + toX) / 2, y));
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(toX, y));
}

}  // namespace

TEST_F(ComposeTest, TheScreenAsBuilt) {
    ASSERT_NE(compose(), nullptr);
    EXPECT_EQ(compose()->navigationItem().title, "星笺");
    EXPECT_TRUE(rightItemIsSendButton());
    EXPECT_GE(compose()->index(), 0);
    EXPECT_LT(compose()->index(), 12);
    EXPECT_FALSE(compose()->ownImage());
    EXPECT_EQ(child<QLabel>("placeHolderLabel")->text(), "匿名发布秘密");
    EXPECT_EQ(child<QWidget>("bottonView")->geometry(), QRect(0, 270, 320, 50));
    EXPECT_EQ(child<QPushButton>("whoSeeBtn")->text(), "谁会看这个秘密?");
    // Building the screen logs move_change_bg exactly once.
    EXPECT_EQ(events().count("move_change_bg"), 1);
    for (const char* name : {"photoBtn", "changeBtn", "whoSeeBtn", "sendBtn"})
        EXPECT_FALSE(window->findChild<QPushButton*>(name)->accessibleName().isEmpty()) << name;
}

TEST_F(ComposeTest, TheBackgroundCycleSkipsZeroOnceLeft) {
    struct Case {
        int start;
        std::vector<int> next;
    };
    // The cycle runs 1 … 11 and wraps to 1, so 0 only ever appears as a start: 10 → 11 → 1, and 5
    // runs up to 11 and then 1.
    for (const Case& c : {Case{0, {1, 2, 3}}, Case{10, {11, 1, 2}}, Case{11, {1, 2}},
                          Case{5, {6, 7, 8, 9, 10, 11, 1}}}) {
        compose()->setIndex(c.start);
        for (int expected : c.next) {
            click("changeBtn");
            EXPECT_EQ(compose()->index(), expected) << "from " << c.start;
        }
    }
}

TEST_F(ComposeTest, ASwipeEitherWayShowsTheNextBackgroundOnce) {
    QWidget* cell = child<QWidget>("contentCell");
    ASSERT_NE(cell, nullptr);
    compose()->setIndex(4);
    // Two recognisers see this one swipe, yet the index must move by one only, from 4 to 5.
    swipe(cell, 40, 260);  // right, over the picture: the row's recogniser and the screen's
    EXPECT_EQ(compose()->index(), 5);
    advance(1);
    swipe(cell, 260, 40);  // left
    EXPECT_EQ(compose()->index(), 6);
    advance(1);
    // Too slow to be a swipe.
    QTest::mousePress(cell, Qt::LeftButton, {}, QPoint(40, 160));
    // Held for 0.6 s before the release, the gesture is too slow to be a swipe, so the index stays
    // 6.
    advance(0.6);
    QTest::mouseRelease(cell, Qt::LeftButton, {}, QPoint(260, 160));
    EXPECT_EQ(compose()->index(), 6);
}

TEST_F(ComposeTest, TheSwipeTipShowsOnceByItselfOnAFreshInstallation) {
    auto* tip = child<QLabel>("swipImg");
    ASSERT_NE(tip, nullptr);
    // The tip is fully shown here, and the stored key stays 0 while it shows. 2.1 s later it is
    // removed and the key reads 2, which keeps it from the next compose screen.
    advance(1.0);  // 1.5 s since the screen was built
    EXPECT_NEAR(alphaOf(tip), 1.0, 0.05);
    EXPECT_EQ(LogicManager::sharedInstance().getPersistenceIntegerWithKey("publishChangeBG"), 0);
    advance(2.1);
    flushDeletes();
    EXPECT_EQ(child<QLabel>("swipImg"), nullptr);
    EXPECT_EQ(LogicManager::sharedInstance().getPersistenceIntegerWithKey("publishChangeBG"), 2);

    // The next compose screen shows no tip.
    root->navigationController()->pushViewController(new PublishSecretViewController, false);
    advance(4);
    auto* again = child<QLabel>("swipImg");
    // Either no tip widget at all or one that is fully transparent passes.
    EXPECT_TRUE(!again || alphaOf(again) == 0.0);
}

TEST_F(ComposeTest, EditsMayStartOnlyBefore140) {
    TextView* text = textView();
    ASSERT_NE(text, nullptr);
    struct Case {
        const char* name;
        QString before;
        std::function<void(TextView*)> edit;
        int expectedLength;
    };
    // The rule checks where an edit starts, not the length it makes. A paste at 139 is kept whole
    // (139 + 5 = 144), while anything starting at 140 is refused. Typing at position 10 of 140 is
    // allowed and gives 141.
    const QString full(140, QChar(u'秘'));
    const QString almost(139, QChar(u'秘'));
    auto typeAtEnd = [](TextView* view) {
        view->setSelectedRange(static_cast<int>(view->text().size()), 0);
        QTest::keyClicks(view, "a");
    };
    auto backspaceAtEnd = [](TextView* view) {
        view->setSelectedRange(static_cast<int>(view->text().size()), 0);
        QTest::keyClick(view, Qt::Key_Backspace);
    };
    auto pasteAt = [](int position, QString pasted) {
        return [position, pasted](TextView* view) {
            view->setSelectedRange(position, 0);
            QGuiApplication::clipboard()->setText(pasted);
            view->paste();
        };
    };
    for (const Case& c : {
             Case{"typing at 139", almost, typeAtEnd, 140},
             Case{"typing at 140", full, typeAtEnd, 140},
             Case{"deleting the last of 140", full, backspaceAtEnd, 139},
             Case{"a paste starting at 139 is taken whole", almost, pasteAt(139, "一二三四五"),
                  144},
             Case{"a paste at 140", full, pasteAt(140, "一二"), 140},
             Case{"typing in the middle of 140", full,
                  [](TextView* view) {
                      view->setSelectedRange(10, 0);
                      QTest::keyClicks(view, "b");
                  },
                  141},
         }) {
        text->setText(c.before);
        text->setFocus();
        c.edit(text);
        // The resulting length is compared after each case's edit on a fresh text.
        EXPECT_EQ(text->text().size(), c.expectedLength) << c.name;
    }
}

TEST_F(ComposeTest, AnEmptyTextIsAnAlertAndNothingIsSent) {
    press("sendBtn");
    EXPECT_EQ(alerts(), QStringList{"内容不能为空"});
    EXPECT_EQ(events().count("publish_button"), 1);
    EXPECT_EQ(events().count("publish"), 0);
    // Twelve seconds pass, so no publish request was merely delayed. The send button is still in
    // place.
    advance(12);
    EXPECT_TRUE(requestsFor(Operation::PublishSecret).empty());
    EXPECT_TRUE(rightItemIsSendButton());
}

TEST_F(ComposeTest, ABackgroundSecretIsPublishedWithItsPlaceAndCollected) {
    compose()->setIndex(7);
    // Set in code; the empty check refuses only an empty string, so two spaces are sent as they
    // are.
    textView()->setText(QStringLiteral("  "));  // spaces pass the check, as typed
    press("sendBtn");
    // The send item leaves the bar while the publish is running, and it is back after a failure.
    EXPECT_FALSE(rightItemIsSendButton());
    EXPECT_EQ(events().count("publish"), 1);
    advance(0);  // the fix, then the geocoder
    advance(0);
    const Package request = waitForRequest(Operation::PublishSecret);
    ASSERT_TRUE(request.operation());
    const auto [location, content] = publishFields(request);
    EXPECT_EQ(json(content).value("content").toString(), "  ");
    // Background index 7 goes into the request as img "id:7" and is also kept in imgStr.
    EXPECT_EQ(json(content).value("img").toString(), "id:7");
    EXPECT_EQ(compose()->imgStr, "id:7");
    const QJsonObject place = json(location);
    // The fixed Shenzhen position resolves to 深圳, and its coordinates are sent unchanged.
    EXPECT_EQ(place.value("city").toString(), "深圳");
    EXPECT_NEAR(place.value("latitude").toDouble(), 22.5431, 1e-9);
    EXPECT_NEAR(place.value("longitude").toDouble(), 114.0579, 1e-9);

    answerPublish(request, 0, 4242);
    EXPECT_EQ(windowHud(), "发表成功,审核中...");
    EXPECT_TRUE(compose()->hubSuccess());
    EXPECT_TRUE(textView()->text().isEmpty());
    const Package collect = waitForRequest(Operation::CollectFeed);
    Package body = collect;
    body.reset();
    body.readInt64();
    body.readString();
    // The CollectFeed request has the same int64-and-string start, followed by the new feed's id,
    // 4242.
    EXPECT_EQ(body.readInt64(), 4242u);
    advance(1.0 + 0.7);  // the text for 1 s, its fade, then the pop
    EXPECT_EQ(screen(), root);
    advance(10);
    // Ten seconds after success, no timeout text shows up.
    EXPECT_EQ(windowHud(), QString());  // no late failure text
}

TEST_F(ComposeTest, WithoutLocationServicesTheAlertShowsAndTheSecretGoesWithoutAPlace) {
    LocationManager::useNoSource();
    textView()->setText(QStringLiteral("没有定位"));
    press("sendBtn");
    EXPECT_EQ(alerts(), QStringList{"请开启定位服务"});
    // With no position source the publish waits kLocationWait. At 0.1 s before it nothing has been
    // sent; at kLocationWait the request goes out with an empty location.
    advance(SecretPublisher::kLocationWait - 0.1);
    EXPECT_TRUE(requestsFor(Operation::PublishSecret).empty());
    advance(0.1);
    const Package request = waitForRequest(Operation::PublishSecret);
    EXPECT_EQ(publishFields(request).first, "");
}

TEST_F(ComposeTest, AFailedLookupSendsAnEmptyPlaceAndALateSecondAnswerSendsNothingMore) {
    LocationManager::useFixedPosition(48.8566, 2.3522);  // far from every city of the table
    textView()->setText(QStringLiteral("巴黎"));
    press("sendBtn");
    advance(0);
    advance(0);
    const Package request = waitForRequest(Operation::PublishSecret);
    EXPECT_EQ(publishFields(request).first, "");
    // The stored callback answers again (a late geocoder reply): still one request.
    LogicManager::sharedInstance().locationManagerDidFailWithError("late");
    settle();
    EXPECT_EQ(requestsFor(Operation::PublishSecret).size(), 1u);
}

TEST_F(ComposeTest, WithoutSuccessTheTimeOutSaysSoAndTheTextStays) {
    textView()->setText(QStringLiteral("再试一次"));
    press("sendBtn");
    advance(0);
    advance(0);
    const Package request = waitForRequest(Operation::PublishSecret);
    // Code -1 shows nothing at once: the failure text appears only once kPublishTimeout has passed
    // (−0.1 s still blank, +0.1 s shown).
    answerPublish(request, -1);
    EXPECT_EQ(windowHud(), QString());
    advance(SecretPublisher::kPublishTimeout - 0.1);
    EXPECT_EQ(windowHud(), QString());
    EXPECT_FALSE(rightItemIsSendButton());
    advance(0.2);
    EXPECT_EQ(windowHud(), "发布秘密失败");
    EXPECT_TRUE(rightItemIsSendButton());
    EXPECT_EQ(textView()->text(), "再试一次");
    EXPECT_EQ(screen(), compose());
    // A failed publish sends no CollectFeed request.
    EXPECT_TRUE(requestsFor(Operation::CollectFeed).empty());

    // A new attempt sends a new request.
    advance(2);
    press("sendBtn");
    advance(0);
    advance(0);
    // The second press must send a second PublishSecret request, not reuse the first.
    waitUntil([&] { return requestsFor(Operation::PublishSecret).size() == 2; }, 5000);
    EXPECT_EQ(requestsFor(Operation::PublishSecret).size(), 2u);
}

TEST_F(ComposeTest, ClosingWhileSendingDoesNotStopThePublish) {
    textView()->setText(QStringLiteral("关掉也发"));
    press("sendBtn");
    // Closing right after send logs publish_close and pops within 0.5 s. The request still goes
    // out, and the timeout text shows over the root screen.
    press("closeBtn");
    EXPECT_EQ(events().count("publish_close"), 1);
    advance(0.5);
    EXPECT_EQ(screen(), root);
    const Package request = waitForRequest(Operation::PublishSecret);
    ASSERT_TRUE(request.operation());
    advance(SecretPublisher::kPublishTimeout);
    EXPECT_EQ(windowHud(), "发布秘密失败");  // over the screen below
}

TEST_F(ComposeTest, TheWhoSeesPanelExplainsAndItsButtonClosesTheOverlayAtOnce) {
    click("whoSeeBtn");
    auto* overlay = window->findChild<ShareBlurView*>("shareBlurView");
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->blurType(), ShareBlurView::kWhoSeeSecret);
    auto* panel = qobject_cast<WhoSeeSecretAlertView*>(overlay->panel());
    ASSERT_NE(panel, nullptr);
    // The panel sits at 15,190 and measures 290 × 195 inside the overlay.
    EXPECT_EQ(panel->geometry(), QRect(15, 190, 290, 195));
    EXPECT_EQ(panel->findChild<QLabel*>("titleLabel")->text(), "谁会看到这个秘密?");
    EXPECT_EQ(panel->findChild<QLabel*>("bodyLabel")->text(), WhoSeeSecretAlertView::kBody);
    panel->findChild<QPushButton*>("okBtn")->click();
    // Deferred deletes are flushed so the overlay closed by OK is really gone when looked up.
    flushDeletes();
    EXPECT_EQ(window->findChild<ShareBlurView*>("shareBlurView"), nullptr);
}

TEST_F(ComposeTest, TheKeyboardLiftsTheBarAndItsHidingBringsItBack) {
    compose()->keyBoardShow(216);
    advance(1.2);
    // 568 − 216 − 50 − 64 = 238, the bar's y with a 216-point keyboard.
    EXPECT_EQ(child<QWidget>("bottonView")->pos(), QPoint(0, 568 - 216 - 50 - 64));
    // Nothing of the picture shows below the lifted bar (where the phone's keyboard is).
    auto* picture = child<QWidget>("bottomImage");
    auto pictureBottom = [&] {
        return picture->mapTo(compose(), picture->mask().boundingRect().bottomLeft()).y();
    };
    // The picture's mask, mapped into the screen, must end at or above the bar's bottom edge.
    EXPECT_LE(pictureBottom(), child<QWidget>("bottonView")->geometry().bottom());
    compose()->keyBoardHidden();
    advance(0.3);
    EXPECT_EQ(child<QWidget>("bottonView")->pos(), QPoint(0, 270));
    EXPECT_EQ(picture->mask().boundingRect(), picture->rect()) << "all of it again";
    // Gone while the slow lift still runs: the bar comes down and stays down.
    compose()->keyBoardShow(216);
    advance(0.3);
    compose()->keyBoardHidden();
    advance(1.2);
    EXPECT_EQ(child<QWidget>("bottonView")->pos(), QPoint(0, 270));
    EXPECT_EQ(picture->mask().boundingRect(), picture->rect());
}

TEST_F(ComposeTest, ThePlaceholderFollowsTheText) {
    auto* placeholder = child<QLabel>("placeHolderLabel");
    textView()->setFocus();
    QTest::keyClicks(textView(), "x");
    advance(1.1);
    EXPECT_NEAR(alphaOf(placeholder), 0, 0.01);
    // With text, the end of editing and the keyboard's going leave it hidden.
    textView()->clearFocus();
    compose()->keyBoardHidden();
    advance(1.1);
    EXPECT_NEAR(alphaOf(placeholder), 0, 0.01);
    // The text is cleared in code and the keyboard hidden, so the placeholder fades back to full
    // alpha.
    textView()->setText(QString());
    compose()->keyBoardHidden();
    advance(1.1);
    EXPECT_NEAR(alphaOf(placeholder), 1, 0.01);
}

TEST_F(ComposeTest, ThePlaceholderShowsOnlyOverAnEmptyTextNotBeingEdited) {
    auto* placeholder = child<QLabel>("placeHolderLabel");
    TextView* text = textView();
    EXPECT_NEAR(alphaOf(placeholder), 1, 0.01);
    // Without an active window the focus call would not take.
    QApplication::setActiveWindow(window.get());  // so the text really takes the focus
    text->setFocus();
    ASSERT_TRUE(text->hasFocus());
    QTest::keyClicks(text, "x");
    EXPECT_EQ(alphaOf(placeholder), 0.0) << "gone with the first character, not fading";
    // Cleared by keys while editing: the caret is where the placeholder would be.
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Backspace);
    ASSERT_TRUE(text->text().isEmpty());
    advance(1.1);
    // Empty but still being edited, the placeholder stays hidden.
    EXPECT_NEAR(alphaOf(placeholder), 0, 0.01);
    text->clearFocus();
    advance(1.1);
    EXPECT_NEAR(alphaOf(placeholder), 1, 0.01) << "back once the empty text is left";
    // Text set in code hides it at once; cleared in code, it comes back.
    text->setText(QStringLiteral("一句话"));
    EXPECT_EQ(alphaOf(placeholder), 0.0);
    text->setText(QString());
    advance(1.1);
    EXPECT_NEAR(alphaOf(placeholder), 1, 0.01);
}

TEST_F(ComposeTest, TheTextSitsInTheMiddleOfThePictureAboveTheBar) {
    TextView* text = textView();
    QWidget* picture = child<QWidget>("bottomImage");
    QWidget* bar = child<QWidget>("bottonView");
    ASSERT_TRUE(text && picture && bar);
    // The part of the square the bar leaves.
    const QRect square(picture->mapTo(compose(), QPoint(0, 0)), picture->size());
    // The middle of the picture's visible part, between its top and the bar's top.
    const double visibleMiddle = (square.top() + bar->y()) / 2.0;
    // Texts of 2, 40, 140 and 1 characters, each committed as input-method text after clearing.
    // Each must sit centred in that visible middle, stay between the picture's top and the bar,
    // use at least a 13 px font and keep the caret inside the view.
    for (const QString& typed : {QStringLiteral("今天"), QString(40, QChar(u'秘')),
                                 QString(140, QChar(u'秘')), QStringLiteral("好")}) {
        text->selectAll();
        QTest::keyClick(text, Qt::Key_Backspace);
        QInputMethodEvent commit;
        commit.setCommitString(typed);
        QApplication::sendEvent(text, &commit);
        ASSERT_EQ(text->text(), typed);
        const QRect block(text->mapTo(compose(), text->textBlockRect().topLeft()),
                          text->textBlockRect().size());
        EXPECT_NEAR(block.center().y(), visibleMiddle, 2) << typed.size();
        EXPECT_NEAR(block.center().x(), square.center().x(), 1) << typed.size();
        // Each line, the short last one too, is centred in the block.
        const QTextLayout* lines = text->document()->lastBlock().layout();
        const QRectF last = lines->lineAt(lines->lineCount() - 1).naturalTextRect();
        EXPECT_NEAR(lines->position().x() + last.center().x(), text->document()->textWidth() / 2,
                    1.5)
            << typed.size();
        EXPECT_GE(block.top(), square.top()) << typed.size();
        EXPECT_LE(block.bottom(), bar->y()) << typed.size();
        EXPECT_GE(text->document()->defaultFont().pixelSize(), 13) << typed.size();
        const QRect caret = text->cursorRect().translated(text->viewport()->pos());
        EXPECT_TRUE(text->rect().contains(caret)) << typed.size();
    }
    // The count reflects the last text typed, "好".
    EXPECT_EQ(child<QLabel>("countLabel")->text(), "1/140");
}
