/*
 * Checks two kinds of delegate hooks through the UI. One test checks the order of a navigation
 * delegate's callbacks relative to the screens' appearance methods. The other tests check
 * `DelegateTextField`'s hooks that approve user edits, returns and the start of editing. `Screen`
 * and `BarHider` both append to the shared `journal`, which each phase clears first, so an
 * expectation sees only its own phase's events.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QTest>

#include "core/MainQueue.h"
#include "toolkit/controls/DelegateTextField.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/NavigationControllerDelegate.h"
#include "toolkit/navigation/ViewController.h"

namespace {

// Shared by every `Screen` and `BarHider`; not reset between tests except where a test clears it.
std::vector<std::string> journal;

class Screen : public ViewController {
  public:
    explicit Screen(std::string name) : name_(std::move(name)) {}
    void viewWillAppear(bool) override { journal.push_back(name_ + " will appear"); }
    void viewWillDisappear(bool) override { journal.push_back(name_ + " will disappear"); }

  private:
    std::string name_;
};

// Hides the bar for one screen, shows it for any other: the detail screen's rule.
class BarHider : public QObject, public NavigationControllerDelegate {
  public:
    explicit BarHider(ViewController* hiding) : hiding_(hiding) {}
    void willShowViewController(NavigationController& navigation, ViewController* controller,
                                bool animated) override {
        journal.push_back("delegate: will show");
        // Pushing `detail` hides the bar; any other screen coming into view, such as `root` after
        // a pop, shows it.
        navigation.setNavigationBarHidden(controller == hiding_, animated);
    }
    void didShowViewController(NavigationController&, ViewController*, bool) override {
        journal.push_back("delegate: did show");
    }

  private:
    ViewController* hiding_;
};

}  // namespace

TEST(NavigationControllerDelegate, IsToldBeforeTheAppearanceMethodsAndForgottenWhenGone) {
    // A manual clock makes animations and timers move only through `advance`.
    MainQueue::shared().useManualClock();
    journal.clear();
    auto* root = new Screen("root");
    NavigationController navigation(root);
    navigation.resize(320, 568);
    navigation.show();
    auto* detail = new Screen("detail");
    auto hider = std::make_unique<BarHider>(detail);
    navigation.setDelegate(hider.get());
    // Drops the entries from the first `show` so the push's sequence is compared alone.
    journal.clear();

    navigation.pushViewController(detail, false);
    // The delegate's "will show" comes before either screen's appearance calls, and "did show"
    // comes last.
    EXPECT_EQ(journal, (std::vector<std::string>{"delegate: will show", "root will disappear",
                                                 "detail will appear", "delegate: did show"}));
    EXPECT_TRUE(navigation.isNavigationBarHidden());
    // With the bar hidden, the pushed screen gets the full 320×568.
    EXPECT_EQ(detail->geometry(), QRect(0, 0, 320, 568)) << "the whole screen without the bar";

    navigation.popViewControllerAnimated(true);
    // The bar flag changes as soon as the animated pop starts, before any time passes.
    EXPECT_FALSE(navigation.isNavigationBarHidden()) << "shown for the screen that comes back";
    // Runs the clock on so the pop's timed work is done before the next phase.
    MainQueue::shared().advance(0.5);

    // `BarHider` is a `QObject`; the next expectation needs the navigation controller to drop its
    // delegate when that object is destroyed.
    hider.reset();
    EXPECT_EQ(navigation.delegate(), nullptr);
    journal.clear();
    navigation.pushViewController(new Screen("next"), false);
    // With no delegate, the first entry is the outgoing screen's callback.
    EXPECT_EQ(journal.front(), "root will disappear") << "nobody left to tell";
}

namespace {

// A field that keeps what starts at position 3 or earlier, and counts returns.
class DelegateTextFieldTest : public testing::Test {
  protected:
    void SetUp() override {
        // Any change starting at position 3 or earlier is allowed, whatever its length; every
        // change asked about is recorded first.
        field.shouldChangeCharactersInRange = [this](int location, int length,
                                                     const QString& replacement) {
            asked.push_back({location, length, replacement});
            return location <= 3;
        };
        field.shouldReturn = [this] {
            ++returns;
            return true;
        };
        field.show();
    }
    struct Change {
        int location;
        int length;
        QString replacement;
        // The defaulted comparison lets `EXPECT_EQ` compare location, length and replacement
        // together.
        bool operator==(const Change&) const = default;
    };
    DelegateTextField field;
    std::vector<Change> asked;
    int returns = 0;
};

}  // namespace

TEST_F(DelegateTextFieldTest, EachUserChangeIsAskedAboutAndUndoneWhenRefused) {
    QTest::keyClicks(&field, QStringLiteral("abcdef"));
    EXPECT_EQ(field.text(), QStringLiteral("abcd")) << "the 5th character starts at 4";
    EXPECT_EQ(asked.front(), (Change{0, 0, QStringLiteral("a")}));
    // "e" at 4 is refused, so "f" is also asked about at 4.
    EXPECT_EQ(asked.back(), (Change{4, 0, QStringLiteral("f")}));
    EXPECT_EQ(field.cursorPosition(), 4);

    QTest::keyClick(&field, Qt::Key_Backspace);
    // Backspace with the cursor at 4 asks to remove one character at 3, which is allowed.
    EXPECT_EQ(asked.back(), (Change{3, 1, QString()}));
    EXPECT_EQ(field.text(), QStringLiteral("abc"));

    // A paste is one change, however long, judged by where it starts.
    QGuiApplication::clipboard()->setText(QStringLiteral("XYZXYZ"));
    field.setCursorPosition(1);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(asked.back(), (Change{1, 0, QStringLiteral("XYZXYZ")}));
    EXPECT_EQ(field.text(), QStringLiteral("aXYZXYZbc"));
    field.setCursorPosition(8);
    QTest::keyClick(&field, Qt::Key_V, Qt::ControlModifier);
    // A paste at 8 is past 3, so it is refused and nothing changes.
    EXPECT_EQ(field.text(), QStringLiteral("aXYZXYZbc")) << "refused, cursor kept";
    EXPECT_EQ(field.cursorPosition(), 8);

    // Replacing a selection starts where the selection does.
    field.setSelection(2, 5);
    // The selection covers "YZXYZ" (positions 2 to 6) of "aXYZXYZbc"; one change replaces it all.
    QTest::keyClicks(&field, QStringLiteral("-"));
    EXPECT_EQ(asked.back(), (Change{2, 5, QStringLiteral("-")}));
    EXPECT_EQ(field.text(), QStringLiteral("aX-bc"));

    const std::size_t before = asked.size();
    // Text set from code goes around the hook, so `asked` does not grow.
    field.setText(QStringLiteral("set in code, never asked about"));
    EXPECT_EQ(asked.size(), before);

    // Return consults `shouldReturn` once and leaves the text as it was.
    QTest::keyClick(&field, Qt::Key_Return);
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(field.text(), QStringLiteral("set in code, never asked about"));
}

TEST_F(DelegateTextFieldTest, EditingBeginsOnlyWhenAllowed) {
    bool allowed = false;
    field.shouldBeginEditing = [&allowed] { return allowed; };
    // The field reads `shouldBeginEditing` only here; when refused, its focus policy becomes
    // `NoFocus`.
    field.updateEditability();
    // Focus is only taken inside the active window, and `processEvents` delivers the focus change.
    QApplication::setActiveWindow(&field);
    field.setFocus();
    QApplication::processEvents();
    EXPECT_EQ(field.focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(field.hasFocus());

    allowed = true;
    field.updateEditability();
    field.setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(field.hasFocus());
    allowed = false;
    // Refusing editing again also takes focus away from a field that already has it.
    field.updateEditability();
    EXPECT_FALSE(field.hasFocus()) << "the keyboard goes when editing is no longer allowed";
}
