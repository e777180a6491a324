/*
 * Checks ProgressAttempt, which disables a button and shows a waiting overlay while one try is
 * under way, then runs either a time-out handler or a reply handler and enables the button again.
 * Every test runs on the manual clock, so the 10-second time-out and the overlay's flash and hide
 * move only when advance is called. begin hands back a RequestDone callback. The tests call it
 * with a result that arrived, with a default result, or after a newer try or the attempt itself is
 * gone, and count what each handler did.
 */
#include <gtest/gtest.h>
#include <QPushButton>

#include <memory>

#include "core/MainQueue.h"
#include "toolkit/overlays/ProgressAttempt.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {

// A reply that got through: arrived, answered, ok and code 0. Passed to a RequestDone, it counts
// as a reply, unlike a default RequestResult.
RequestResult arrived() {
    RequestResult result;
    result.arrived = true;
    result.answered = true;
    result.code = 0;
    result.ok = true;
    return result;
}

class ProgressAttemptTest : public testing::Test {
  protected:
    // The manual clock is set before the attempt is made, so no timer of the try starts on real
    // time; the button is a child of the window.
    void SetUp() override {
        MainQueue::shared().useManualClock();
        window.resize(320, 568);
        window.show();
        button = new QPushButton(&window);
        attempt = new ProgressAttempt(&window, button);
    }
    // A try of 10 s whose time-out and reply are counted; the reply flashes with a completion.
    RequestDone start() {
        return attempt->begin(
            QStringLiteral("等待中..."), 10,
            [this](ProgressHud& hud) {
                ++timeouts;
                hud.setLabelText(QStringLiteral("超时"));
                hud.hide(true, 0.5, {});
            },
            [this](const RequestResult&, ProgressHud& hud) {
                ++replies;
                hud.flash(ProgressHud::Mode::Text, QStringLiteral("成功"), 2.0,
                          [this] { ++completions; });
            });
    }
    void advance(double seconds) { MainQueue::shared().advance(seconds); }

    QWidget window;
    QPushButton* button = nullptr;
    ProgressAttempt* attempt = nullptr;
    int timeouts = 0, replies = 0, completions = 0;
};

}  // namespace

TEST_F(ProgressAttemptTest, AReplyBeforeTheTimeOutLeavesItNothingToDo) {
    RequestDone done = start();
    EXPECT_TRUE(attempt->isWaiting());
    EXPECT_FALSE(button->isEnabled());
    EXPECT_EQ(attempt->hud()->labelText(), QStringLiteral("等待中..."));
    // Nine seconds in, one short of the time-out, the reply arrives.
    advance(9);
    done(arrived());
    EXPECT_FALSE(attempt->isWaiting());
    EXPECT_TRUE(button->isEnabled());
    button->setEnabled(false);  // a screen that keeps it off once answered
    // 10.5 s in total, past the point where the time-out would have fired at 10 s.
    advance(1.5);
    EXPECT_EQ(timeouts, 0);
    EXPECT_EQ(attempt->hud()->labelText(), QStringLiteral("成功"));
    EXPECT_FALSE(button->isEnabled()) << "the time-out enables nothing";
    // 2.31 s since the reply in all (1.5 + 0.81), longer than its 2-second flash, so the flash's
    // completion has run.
    advance(0.5 + 0.31);
    EXPECT_EQ(completions, 1) << "the reply's completion was not replaced";
}

TEST_F(ProgressAttemptTest, TheTimeOutSpeaksAndALateReplyIsStillHeard) {
    RequestDone done = start();
    RequestResult lost;  // the connection went: no reply
    // A default RequestResult does not count as a reply: the reply handler is not run and the try
    // waits on.
    done(lost);
    EXPECT_TRUE(attempt->isWaiting()) << "left to the time-out";
    advance(10);
    EXPECT_EQ(timeouts, 1);
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(attempt->hud()->labelText(), QStringLiteral("超时"));
    // At 11 s, after the time-out, a reply still reaches the reply handler.
    advance(1);
    done(arrived());
    EXPECT_EQ(replies, 1);
    advance(2.31);
    EXPECT_EQ(completions, 1);
}

TEST_F(ProgressAttemptTest, ANewTryDropsTheRepliesOfTheOneBefore) {
    RequestDone first = start();
    advance(10);
    ProgressHud* firstHud = attempt->hud();
    RequestDone second = start();
    EXPECT_NE(attempt->hud(), firstHud) << "a new overlay for every try";
    EXPECT_FALSE(button->isEnabled());
    // Once the second try has begun, the first try's callback is stale: its reply is dropped and
    // the second try keeps waiting.
    first(arrived());
    EXPECT_EQ(replies, 0);
    EXPECT_TRUE(attempt->isWaiting());
    second(arrived());
    EXPECT_EQ(replies, 1);

    // Once the screen is gone, so are the replies.
    RequestDone third = start();
    // With the attempt deleted, neither the third try's reply nor its time-out runs. The one
    // time-out counted is the first try's, at 10 s.
    delete attempt;
    third(arrived());
    advance(11);
    EXPECT_EQ(replies, 1);
    EXPECT_EQ(timeouts, 1);
}
