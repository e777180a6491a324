/*
 * Tests the TextView control: each user edit must go through the shouldChangeTextInRange filter,
 * and setting text or layout from code must not. The fixture installs a filter that records every
 * request and answers with the shared allow flag, plus a change hook that counts notifications, so
 * each test can check both the request and its outcome. Edits are driven by simulated keys and the
 * clipboard on a shown view. The last test sizes the view to a measured height and checks that the
 * font shrinks and the text block stays vertically centred.
 */
#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include "toolkit/controls/TextView.h"

namespace {

// One filter request: a range given as a start and length, plus the replacement text.
struct Asked {
    int location, length;
    QString text;
};

class TextViewTest : public testing::Test {
  protected:
    // The hooks are installed before show(), so nothing the view does after it appears goes
    // unrecorded.
    void SetUp() override {
        view.shouldChangeTextInRange = [this](int location, int length, const QString& text) {
            asked.push_back({location, length, text});
            // The filter's answer is read at call time, so a test can flip allow between edits
            // without reinstalling the hook.
            return allow;
        };
        view.textViewDidChange = [this] { ++changes; };
        view.show();
    }
    TextView view;
    std::vector<Asked> asked;
    bool allow = true;
    int changes = 0;
};

}  // namespace

// Each case runs twice. First the edit is allowed: the test expects exactly one request, the
// resulting text and one change notification. Then it is refused: the text and selection must stay
// as they were and no notification may come.
TEST_F(TextViewTest, EveryEditIsPutToTheFilterWithTheRangeItReplaces) {
    struct Case {
        const char* name;
        QString before;
        int selStart, selLength;
        std::function<void(TextView&)> edit;
        Asked expected;
        QString after;
    };
    // Builds an edit that presses one key on the view, for the cases that need no typed text.
    const auto key = [](Qt::Key k) { return [k](TextView& v) { QTest::keyClick(&v, k); }; };
    // Locations and lengths are in UTF-16 units. In the emoji case "a😀" has length 3 and the caret
    // sits at 3, so backspace asks to replace the range at 1 with length 2, removing both units.
    for (const Case& c : {
             Case{"typing",
                  "abc",
                  1,
                  0,
                  [](TextView& v) { QTest::keyClicks(&v, "x"); },
                  {1, 0, "x"},
                  "axbc"},
             Case{"typing over a selection",
                  "abcd",
                  1,
                  2,
                  [](TextView& v) { QTest::keyClicks(&v, "y"); },
                  {1, 2, "y"},
                  "ayd"},
             Case{"backspace", "abc", 3, 0, key(Qt::Key_Backspace), {2, 1, ""}, "ab"},
             Case{"delete", "abc", 0, 0, key(Qt::Key_Delete), {0, 1, ""}, "bc"},
             Case{"a character outside the BMP is two units",
                  QString::fromUtf8("a😀"),
                  3,
                  0,
                  key(Qt::Key_Backspace),
                  {1, 2, ""},
                  "a"},
             Case{"paste",
                  "ab",
                  1,
                  0,
                  [](TextView& v) {
                      // This writes to the real system clipboard, which the paste below then
                      // reads.
                      QGuiApplication::clipboard()->setText("一二三");
                      v.paste();
                  },
                  {1, 0, "一二三"},
                  "a一二三b"},
             Case{"a new line", "ab", 2, 0, key(Qt::Key_Return), {2, 0, "\n"}, "ab\n"},
         }) {
        // Text is set before the selection because setting the text may move the selection.
        view.setText(c.before);
        view.setSelectedRange(c.selStart, c.selLength);
        // Requests, counts and the allow flag are reset so that the previous case's refused run
        // cannot leak into this one.
        asked.clear();
        changes = 0;
        allow = true;
        c.edit(view);
        ASSERT_EQ(asked.size(), 1u) << c.name;
        EXPECT_EQ(asked[0].location, c.expected.location) << c.name;
        EXPECT_EQ(asked[0].length, c.expected.length) << c.name;
        EXPECT_EQ(asked[0].text, c.expected.text) << c.name;
        EXPECT_EQ(view.text(), c.after) << c.name;
        EXPECT_EQ(changes, 1) << c.name;

        // Refused, the same edit leaves text and selection as they were.
        view.setText(c.before);
        // The starting state is set up again exactly as in the allowed run, so the refused edit
        // sees the same range.
        view.setSelectedRange(c.selStart, c.selLength);
        allow = false;
        changes = 0;
        c.edit(view);
        EXPECT_EQ(view.text(), c.before) << c.name;
        // The selection must come back as the same start and length pair, not just the same text.
        EXPECT_EQ(view.selectedRange(), std::make_pair(c.selStart, c.selLength)) << c.name;
        EXPECT_EQ(changes, 0) << c.name;
    }
}

// Setting text from code must skip the filter and the change hook. The alignment set beforehand
// must survive both setText and a new block made by pressing Return.
TEST_F(TextViewTest, SettingTheTextAsksNothingAndKeepsTheAlignment) {
    view.setTextAlignment(Qt::AlignHCenter);
    view.setText("居中");
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(view.document()->firstBlock().blockFormat().alignment(), Qt::AlignHCenter);
    // Position 2 is the end of the two-character text, so Return opens a new last block and the
    // typing lands in it.
    view.setSelectedRange(2, 0);
    QTest::keyClick(&view, Qt::Key_Return);
    QTest::keyClicks(&view, "x");
    EXPECT_EQ(view.document()->lastBlock().blockFormat().alignment(), Qt::AlignHCenter);
}

// Calibrates the view's height so that 140 wide characters just fit at 13 px. Then it sets a 17 px
// font with 13 as the second argument, and checks that only the long text drops below 17, never
// below 13, and that every block stays centred.
TEST_F(TextViewTest, ALongTextShrinksToFitAndTheBlockStaysInTheMiddle) {
    // Just high enough for 140 wide characters at 13 px in the font the view has (another
    // test's window may have set the app's face), far too low for them at 17 px.
    QFont font = view.font();
    font.setPixelSize(13);
    view.resize(260, 600);
    view.setFittingFont(font, 13);
    view.setText(QString(140, QChar(u'秘')));
    // The height becomes the 13 px block height plus 2, the tightest height the long text fits in
    // at that size.
    view.resize(260, view.textBlockRect().height() + 2);
    // The text is cleared so that the calibration text is not laid out again under the 17 px font.
    view.setText(QString());
    font.setPixelSize(17);
    view.setFittingFont(font, 13);
    view.setCentresVertically(true);
    struct Case {
        const char* name;
        QString text;
        bool shrinks;
    };
    for (const Case& c : {Case{"empty", QString(), false}, Case{"one line", "今天", false},
                          Case{"three lines", QString(40, QChar(u'秘')), false},
                          Case{"140 wide characters", QString(140, QChar(u'秘')), true},
                          Case{"back to short", "好", false}}) {
        view.setText(c.text);
        const QRect block = view.textBlockRect();
        EXPECT_LE(block.height(), view.height()) << c.name;
        // Centring allows a 1.5 px tolerance, since the block's pixel height may be odd.
        EXPECT_NEAR(block.center().y(), view.height() / 2.0, 1.5) << c.name;
        // The size in use is read from the document's default font, which the fitting logic
        // changes.
        const int size = view.document()->defaultFont().pixelSize();
        EXPECT_GE(size, 13) << c.name;
        EXPECT_EQ(size < 17, c.shrinks) << c.name;
        // The caret is inside the block, where the text ends.
        view.setSelectedRange(static_cast<int>(c.text.size()), 0);
        // The caret rectangle is shifted by the viewport's position inside the view before the
        // test checks that it lies in the block.
        EXPECT_TRUE(
            block.contains(view.viewport()->geometry().topLeft() + view.cursorRect().center()))
            << c.name;
    }
}
