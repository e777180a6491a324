// What a person sees: balanced lines of text, contrast measured on pixels, the phone's scroll
// indicator, and toasts that cover none of the controls.
#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBrowser>
#include <QWheelEvent>

#include "core/MainQueue.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/TextContrast.h"
#include "toolkit/art/TextLayout.h"
#include "toolkit/controls/BalancedLabel.h"
#include "toolkit/controls/RemoteImageView.h"
#include "toolkit/lists/ScrollIndicator.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/overlays/AlertView.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {

double widthOf(const QString& line, const QFont& font) {
    // Measured as a floating-point horizontal advance, the same measure the width limit is checked
    // against.
    return QFontMetricsF(font).horizontalAdvance(line);
}

QString withoutSpaces(QString text) {
    // Spaces and newlines are dropped so the check ignores which spaces a break consumed.
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    return text;
}

// The rectangle of pixels of exactly this colour.
QRect pixelsOf(const QImage& image, const QColor& colour) {
    // A union of 1×1 rectangles gives the bounding box of every exactly matching pixel, including
    // scattered ones. It is empty when none match, and antialiased edge pixels of another shade
    // are left out.
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour) found |= QRect(x, y, 1, 1);
    return found;
}

}  // namespace

// Secret texts keep the line count of plain wrapping, fit the width, lose no character and
// end on a line at least half as long as the longest; breaks go after punctuation when the
// lines stay near even.
TEST(TextLayout, BalancedLinesEndWithoutAWidow) {
    const QFont font = getFontWith(false, 20);
    const double width = 260;
    struct Case {
        const char* text;
        // Checked by its first character at the end of the loop body: `*c.wantedFirstLine` is zero
        // only for "".
        const char* wantedFirstLine;  // empty: any
    };
    const Case cases[] = {
        {"说一件你从没告诉过闺蜜的小事吧", "说一件你从没告诉过"},
        {"被朋友误会了，解释了也没用，好累。", "被朋友误会了，"},
        {"今天第一次一个人去看电影，发现也挺好的。", "今天第一次一个人去看电影，"},
        {"其实我一直记得你说过的每一句话，只是从来没告诉过你。", ""},
        {"升职了，但最想分享的人已经不在通讯录里了。", "升职了，但最想分享的"},
        {"我在 2025 年的冬天学会了滑雪 and I loved it so much that I went back twice", ""},
        {"短短一句", "短短一句"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const QStringList greedy = TextLayout::greedyLines(text, font, width);
        const QStringList lines = TextLayout::balancedLines(text, font, width);
        // On failure, the trace shows the balanced lines joined with "/".
        SCOPED_TRACE(lines.join(QLatin1Char('/')).toStdString());
        EXPECT_EQ(lines.size(), greedy.size()) << "no more lines than plain wrapping";
        EXPECT_EQ(withoutSpaces(lines.join(QString())), withoutSpaces(text));
        double longest = 0;
        for (const QString& line : lines) {
            EXPECT_LE(widthOf(line, font), width);
            longest = std::max(longest, widthOf(line, font));
        }
        if (lines.size() > 1) {
            // Example: if the longest line is 250 wide, the last must be at least 125.
            EXPECT_GE(widthOf(lines.last(), font), longest / 2);
        }
        if (*c.wantedFirstLine) {
            EXPECT_EQ(lines.first(), QString::fromUtf8(c.wantedFirstLine));
        }
    }
}

TEST(TextLayout, ParagraphsAndPiecesWiderThanTheLine) {
    const QFont font = getFontWith(false, 20);
    // Empty text gives one empty line, not an empty list.
    EXPECT_EQ(TextLayout::balancedLines(QString(), font, 200), QStringList{QString()});
    // A newline forces a break, and each paragraph keeps its own line.
    EXPECT_EQ(TextLayout::balancedLines(QStringLiteral("第一行\n第二行"), font, 200),
              (QStringList{"第一行", "第二行"}));
    // A word that cannot be broken stands alone, even when wider than the line.
    const QStringList lines =
        TextLayout::balancedLines(QStringLiteral("看 supercalifragilistic 吧"), font, 80);
    EXPECT_TRUE(lines.contains(QStringLiteral("supercalifragilistic")))
        << lines.join('/').toStdString();

    BalancedLabel label;
    label.setFont(font);
    label.resize(260, 190);
    label.setText(QStringLiteral("被朋友误会了，解释了也没用，好累。"));
    EXPECT_EQ(label.text(), QStringLiteral("被朋友误会了，解释了也没用，好累。"))
        << "what the label says stays the text as given";
    // Same font, width and text as the second balanced case, so the label lays it out in two
    // lines.
    EXPECT_EQ(label.lines().size(), 2);
}

TEST(TextContrast, LuminanceRatioAndTheVeilThatReachesIt) {
    EXPECT_DOUBLE_EQ(TextContrast::luminance(Qt::white), 1.0);
    EXPECT_DOUBLE_EQ(TextContrast::luminance(Qt::black), 0.0);
    // Argument order does not matter; white against black is 21.
    EXPECT_NEAR(TextContrast::ratio(1, 0), 21.0, 1e-9);
    EXPECT_NEAR(TextContrast::ratio(0, 1), 21.0, 1e-9);
    EXPECT_NEAR(TextContrast::luminance(QColor(0xD0, 0x24, 0x6C)), 0.158, 0.002);

    QImage grey(64, 64, QImage::Format_RGB32);
    grey.fill(QColor(0x77, 0x77, 0x77));
    // In a uniform image every neighbourhood looks the same, so the brightest is the grey's own
    // luminance; the last argument is the neighbourhood size in pixels.
    EXPECT_NEAR(TextContrast::brightestLuminance(grey, grey.rect(), 8),
                TextContrast::luminance(QColor(0x77, 0x77, 0x77)), 1e-6);
    // One bright spot counts by its neighbourhood, as a glyph over it would see it.
    QImage spotted = grey;
    spotted.setPixelColor(10, 10, Qt::white);
    EXPECT_GT(TextContrast::brightestLuminance(spotted, spotted.rect(), 8),
              TextContrast::brightestLuminance(grey, grey.rect(), 8));

    QImage pale(64, 64, QImage::Format_RGB32);
    pale.fill(QColor(0xB8, 0xE0, 0xD2));  // pale mint
    const double veil = TextContrast::veilForWhiteText(pale, pale.rect(), 8);
    EXPECT_GT(veil, 0.3);
    // Paints the veil as black with alpha `ceil(veil * 255)`, so rounding never leaves it lighter
    // than asked; a veil of 0.4 gives alpha 102.
    QPainter(&pale).fillRect(pale.rect(), QColor(0, 0, 0, static_cast<int>(std::ceil(veil * 255))));
    EXPECT_GE(TextContrast::ratio(1, TextContrast::brightestLuminance(pale, pale.rect(), 8)),
              TextContrast::kBodyText);
    QImage night(64, 64, QImage::Format_RGB32);
    night.fill(QColor(0x1C, 0x2E, 0x6B));
    // A dark picture already meets the ratio, so it gets no veil.
    EXPECT_EQ(TextContrast::veilForWhiteText(night, night.rect(), 8), 0.0);
}

// The picture under a secret's text is held dark enough for white body text, whatever it is.
TEST(TextContrast, ARemoteImageViewVeilsAPalePictureUnderItsTextArea) {
    RemoteImageView view;
    view.resize(320, 320);
    QImage pale(640, 640, QImage::Format_RGB32);
    pale.fill(QColor(0xF4, 0xFA, 0xF7));
    view.setPlaceholderImage(pale);
    const QRect text(30, 56, 260, 190);
    // No veil is computed until `setTextArea` is called.
    EXPECT_EQ(view.veil(), 0.0) << "no text area, no veil";
    view.setTextArea(text);
    EXPECT_GT(view.veil(), 0.5);
    const QImage shown = view.grab().toImage();
    // `grab` may return more pixels than points. The text rectangle and the 8-point neighbourhood
    // are scaled to image pixels: at scale 2, the area becomes (60, 112, 520, 380) and the
    // neighbourhood 16.
    const double scale = shown.width() / 320.0;
    const QRect area =
        QRectF(QPointF(text.topLeft()) * scale, QSizeF(text.size()) * scale).toAlignedRect();
    EXPECT_GE(
        TextContrast::ratio(1, TextContrast::brightestLuminance(shown, area, qRound(8 * scale))),
        TextContrast::kBodyText);
}

TEST(ScrollIndicator, ShowsWhileTheUserScrollsThenFadesAndHasNoArrows) {
    // Hide and fade timing come from the manual clock.
    MainQueue::shared().useManualClock();
    QWidget window;
    window.resize(320, 400);
    auto* page = new QTextBrowser(&window);
    page->setGeometry(0, 0, 320, 400);
    QString html;
    // 80 paragraphs make the page taller than 400 points; the `ASSERT_GT` below depends on it.
    for (int i = 0; i < 80; ++i)
        html += QStringLiteral("<p>第 %1 段：星笺的常见问题。</p>").arg(i);
    page->setHtml(html);
    ScrollIndicator* indicator = ScrollIndicator::attach(page);
    window.show();
    QApplication::processEvents();

    EXPECT_EQ(ScrollIndicator::attach(page), indicator) << "one indicator per view";
    EXPECT_EQ(page->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_FALSE(page->verticalScrollBar()->isVisible()) << "no desktop scroll bar";
    QScrollBar* bar = page->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // Moving the bar from code must not show the indicator; only user scrolling does.
    bar->setValue(bar->maximum() / 2);
    EXPECT_FALSE(indicator->isShowing()) << "moved from code, not by the user";

    // A y angle delta of -120 is one wheel notch scrolling down. It is sent to the viewport, where
    // the scroll area receives wheel input.
    QWheelEvent wheel(QPointF(160, 200), page->viewport()->mapToGlobal(QPointF(160, 200)), QPoint(),
                      QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(page->viewport(), &wheel);
    EXPECT_TRUE(indicator->isShowing());
    const QRectF shown = indicator->barRect();
    EXPECT_LE(shown.width(), ScrollIndicator::kThickness);
    // `QRect::right()` is the last pixel column, so the bar starts within 8 points of the right
    // edge.
    EXPECT_GE(shown.left(), page->viewport()->geometry().right() - 8) << "thin, at the right edge";
    EXPECT_GE(shown.height(), ScrollIndicator::kMinimumLength);
    EXPECT_LT(shown.height(), page->height() / 2.0) << "as long as the share of the page in view";

    MainQueue::shared().advance(ScrollIndicator::kHideAfter - 0.1);
    EXPECT_TRUE(indicator->isShowing());
    // Past the hide delay plus the fade duration, with 0.05 s spare.
    MainQueue::shared().advance(0.1 + ScrollIndicator::kFadeMillis / 1000.0 + 0.05);
    EXPECT_FALSE(indicator->isShowing());

    bar->setValue(bar->maximum());
    // `flash` shows the bar without a user scroll, so its position at the bottom can be read.
    indicator->flash();
    const QRect viewport = page->viewport()->geometry();
    // `bottom() + 1` is the viewport's lower edge; the bar's bottom stops `kInset` above it,
    // within half a point.
    EXPECT_NEAR(indicator->barRect().bottom(), viewport.bottom() + 1 - ScrollIndicator::kInset, 0.5)
        << "at the end of the page the bar reaches the foot";
}

TEST(ScrollIndicator, ListsCarryOne) {
    TableView table;
    // A `TableView` has its indicator from construction, without `attach`.
    EXPECT_NE(ScrollIndicator::of(&table), nullptr);
    EXPECT_EQ(table.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

// A toast is opaque and covers none of the host's controls or an alert's box; it sits low.
TEST(ProgressHudPlacement, ToastsStayClearOfControlsAndAlerts) {
    MainQueue::shared().useManualClock();
    QWidget window;
    window.resize(320, 568);
    auto* screen = new QWidget(&window);
    screen->setGeometry(0, 64, 320, 504);
    screen->setStyleSheet(QStringLiteral("background: #FFF5F8;"));
    // It covers the whole screen; since the toast must be found non-empty, a full-size label must
    // not push it away.
    auto* background = new QLabel(screen);  // fills the screen: not something to avoid
    background->setGeometry(screen->rect());
    auto* button = new QPushButton(QStringLiteral("加入"), screen);
    button->setGeometry(30, 160, 260, 44);
    auto* notice = new QLabel(QStringLiteral("您的手机号不会被展示"), screen);
    notice->setGeometry(30, 216, 260, 40);
    auto* low = new QPushButton(QStringLiteral("底部"), screen);
    low->setGeometry(30, 430, 260, 44);
    window.show();

    // The toast is found by this exact box colour. The HUD must paint it opaque in exactly this
    // colour, which differs from the #FFF5F8 background.
    const QColor box(0x2B, 0x1B, 0x2A);
    auto toastRect = [&] {
        const QImage picture = screen->grab().toImage();
        // Pixel coordinates are divided by the device pixel ratio to get widget coordinates, which
        // the control geometries use.
        const qreal ratio = picture.devicePixelRatio();
        const QRect found = pixelsOf(picture, box);
        return QRect(QPoint(qRound(found.left() / ratio), qRound(found.top() / ratio)),
                     QSize(qRound(found.width() / ratio), qRound(found.height() / ratio)));
    };
    auto* hud = new ProgressHud(screen);
    hud->setMode(ProgressHud::Mode::Text);
    hud->setLabelText(QStringLiteral("请输入真实手机号码"));
    hud->show(false);
    QRect toast = toastRect();
    ASSERT_FALSE(toast.isEmpty()) << "an opaque box";
    for (const QWidget* control :
         {static_cast<QWidget*>(button), static_cast<QWidget*>(notice), static_cast<QWidget*>(low)})
        EXPECT_FALSE(toast.intersects(control->geometry())) << control->objectName().toStdString();
    // The notice ends at 255 (216 + 40 − 1), so the toast must start lower.
    EXPECT_GT(toast.top(), notice->geometry().bottom()) << "below the form";

    AlertView alert(QString(), QStringLiteral("密码错误"), QStringLiteral("确定"), &window);
    alert.show();
    low->hide();
    // The label change places the toast again, now with the alert open and the low button hidden.
    hud->setLabelText(QStringLiteral("登陆失败"));
    toast = toastRect();
    ASSERT_FALSE(toast.isEmpty());
    const QWidget* alertBox = alert.findChild<QWidget*>(QStringLiteral("alertBox"));
    // The screen starts 64 points down the window, so the toast is shifted by 64 into window
    // coordinates before it is compared with the alert box's geometry.
    EXPECT_FALSE(toast.translated(0, 64).intersects(alertBox->geometry()))
        << "not half hidden behind the alert";
    hud->hide(false);
}
