// What a person sees on the timeline's rows and panels: texts readable on each of the twelve
// backgrounds and on a pale photo, tips whose copies and tails stand on the row's own
// controls, and menus without a stray rule under their last row.
#include <gtest/gtest.h>
#include <QLabel>
#include <QPushButton>

#include "panels/MainAgainstView.h"
#include "panels/ShareBlurView.h"
#include "panels/Tips.h"
#include "screens/feed/MainViewCell.h"
#include "screens/feed/MainViewController.h"
#include "support/TestHome.h"
#include "toolkit/art/TextContrast.h"
#include "toolkit/controls/RemoteImageView.h"

namespace {

QRect inRow(const QWidget* widget, const MainViewCell& cell) {
    return QRect(widget->mapTo(cell.contentView(), QPoint(0, 0)), widget->size());
}

// The lowest ratio of the text's colour to any eight-point neighbourhood behind the rectangle.
double contrastBehind(const QImage& picture, const QRect& rect, const QColor& text) {
    const qreal ratio = picture.devicePixelRatio();
    const QRect pixels =
        QRectF(QPointF(rect.topLeft()) * ratio, QSizeF(rect.size()) * ratio).toAlignedRect();
    return TextContrast::worstRatio(picture, pixels, qRound(8 * ratio), text);
}

// The row with its texts hidden: what the texts stand on.
QImage behindTheTexts(MainViewCell& cell) {
    for (QLabel* label : cell.findChildren<QLabel*>())
        label->hide();
    const QImage picture = cell.contentView()->grab().toImage();
    for (QLabel* label : cell.findChildren<QLabel*>())
        label->show();
    return picture;
}

ShareBlurView* tipTagged(MainViewCell& cell, int tag) {
    for (ShareBlurView* overlay : cell.contentView()->findChildren<ShareBlurView*>())
        if (overlay->property("tag").toInt() == tag) return overlay;
    return nullptr;
}

// The drawn part of a picture, in points of the widget that shows it.
QRectF drawn(const QLabel* label) {
    const QImage image = label->pixmap().toImage();
    QRect found;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 128) found |= QRect(x, y, 1, 1);
    const qreal ratio = label->pixmap().devicePixelRatio();
    return {found.x() / ratio, found.y() / ratio, found.width() / ratio, found.height() / ratio};
}

}  // namespace

TEST(SecretRowDrawing, TextsKeepBodyContrastOnEveryBackgroundAndOnAPalePhoto) {
    TestHome home;
    MainViewCell cell;
    auto feed = std::make_shared<Feed>();
    feed->contentStr = QStringLiteral("看不见的字");
    feed->addressStr = QStringLiteral("朋友圈");
    // The secret in white on its picture; the origin and the counts in pink on the foot.
    const std::vector<std::pair<QString, QColor>> texts{
        {"contentLabel", Qt::white},
        {"commitLabel", QColor(0xD0, 0x24, 0x6C)},
        {"likeNumLabel", QColor(0xD0, 0x24, 0x6C)},
        {"commentNumLabel", QColor(0xD0, 0x24, 0x6C)}};
    auto check = [&](const std::string& what) {
        const QImage picture = behindTheTexts(cell);
        for (const auto& [name, colour] : texts) {
            const QWidget* text = cell.findChild<QLabel*>(name);
            EXPECT_GE(contrastBehind(picture, inRow(text, cell), colour), TextContrast::kBodyText)
                << what << " behind " << name.toStdString();
        }
    };
    for (int i = 0; i < 12; ++i) {
        feed->imageStr = QStringLiteral("img_secretCell_background_%1").arg(i);
        cell.setFeed(feed);
        check("background " + std::to_string(i));
    }
    // A photo as pale as mint: the row darkens it as much as the text needs.
    QImage pale(640, 640, QImage::Format_RGB32);
    pale.fill(QColor(0xB8, 0xE0, 0xD2));
    cell.findChild<RemoteImageView*>(QStringLiteral("BGImagView"))->setPlaceholderImage(pale);
    check("a pale photo");
}

// Each tip shows a crisp copy of the control it names on top of that very control, and its
// tail runs from the bubble to it.
TEST(SecretRowDrawing, TipsStandOnTheControlsTheyName) {
    TestHome home;
    MainViewCell cell;
    auto feed = std::make_shared<Feed>();
    feed->addressStr = QStringLiteral("朋友圈");
    cell.setFeed(feed);
    cell.show();  // the tips' parts follow their tip as it is shown
    MainViewController& main = MainViewController::sharedInstance();

    main.showCellLike(&cell);
    ShareBlurView* like = tipTagged(cell, 30);
    ASSERT_NE(like, nullptr);
    const QPushButton* likeBtn = cell.findChild<QPushButton*>(QStringLiteral("likeBtn"));
    const QRect heart = inRow(like->tip()->tipSubImage(), cell);
    EXPECT_EQ(heart.size(), QSize(20, 20));
    EXPECT_EQ(heart.center(), inRow(likeBtn, cell).center()) << "on the row's own heart";
    const QRectF heartDrawn = drawn(like->tip()->tipSubImage());
    EXPECT_GE(heartDrawn.width(), 18) << "the heart fills its 20 points";
    const QLabel* pointer = like->tip()->tipStandImage();
    EXPECT_EQ(pointer->pixmap().devicePixelRatio(), pointer->devicePixelRatioF())
        << "drawn for the screen's density, not scaled";
    const QRectF tail = drawn(pointer).translated(inRow(pointer, cell).topLeft());
    EXPECT_LE(heart.top() - tail.bottom(), 4) << "the tail reaches the heart";
    EXPECT_GE(heart.top() - tail.bottom(), 0) << "and does not cover it";
    const QRect bubble = inRow(like->tip()->findChild<QLabel*>(QStringLiteral("tipsBG")), cell);
    EXPECT_LE(tail.top(), bubble.bottom()) << "the tail joins the bubble";

    main.showCellShare(&cell);
    ShareBlurView* share = tipTagged(cell, 20);
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(inRow(share->tip()->tipSubImage(), cell),
              inRow(cell.findChild<QPushButton*>(QStringLiteral("cellShareBtn")), cell))
        << "the share picture over the share button";

    main.showCellCommitFriend(&cell, feed->addressStr);
    ShareBlurView* circle = tipTagged(cell, 50);
    ASSERT_NE(circle, nullptr);
    const QRect chip = inRow(circle->tip()->tipSubtitile(), cell);
    const QRect origin = inRow(cell.findChild<QLabel*>(QStringLiteral("commitLabel")), cell);
    EXPECT_LE(std::abs(chip.center().y() - origin.center().y()), 2) << "on the origin label";
    EXPECT_LE(std::abs(chip.left() + 4 - origin.left()), 4);
}

TEST(MenuPanelDrawing, RulesStandBetweenRowsOnly) {
    MainAgainstView panel;
    panel.show();
    const QImage picture = panel.grab().toImage();
    const qreal ratio = picture.devicePixelRatio();
    auto rowIsWhite = [&](int y) {
        for (int x = 20; x < panel.width() - 20; ++x)
            if (picture.pixelColor(QPoint(x, y) * ratio) != Qt::white) return false;
        return true;
    };
    EXPECT_FALSE(rowIsWhite(52)) << "a rule between the first and second rows";
    EXPECT_FALSE(rowIsWhite(104));
    for (int y = panel.height() - 12; y < panel.height() - 1; ++y)
        EXPECT_TRUE(rowIsWhite(y)) << "nothing under the last row, at " << y;
    EXPECT_EQ(panel.height(), 3 * 52) << "no empty strip";
}
