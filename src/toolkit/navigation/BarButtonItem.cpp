/*
 * Builds and paints a flat navigation-bar button. create() sizes the button to its title or its
 * image and connects the tap to the action. paintEvent() draws one of two things. With no text, it
 * draws the image, or the highlighted image while pressed, centred in the rect the content insets
 * leave. With text, it draws the title twice inside titleRect(): a grey copy one point down, then
 * white, or grey while pressed.
 */
#include "toolkit/navigation/BarButtonItem.h"

#include <QFontDatabase>
#include <QPainter>

#include "toolkit/art/Images.h"

BarButtonItem* BarButtonItem::create(const QString& image, const QString& imageSelected,
                                     const QString& title, const QMargins& inset,
                                     std::function<void()> action) {
    auto* button = new BarButtonItem;
    if (!title.isEmpty()) {
        QFont measure = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        measure.setPixelSize(14);
        // Example: a title 50 pixels wide gives 60, so the button is 60 × 30. A 20-pixel title
        // gives max(42, 30), so the button is 42 × 30.
        const int width = QFontMetrics(measure).horizontalAdvance(title) + 10;
        button->size_ = QSize(std::max(42, width), 30);
        button->setText(title);
        QFont bold = measure;
        // The title is measured at 14 pixels but drawn bold at 16. Sizes here are pixel sizes.
        bold.setPixelSize(16);
        bold.setBold(true);
        button->setFont(bold);
    } else {
        button->normal_ = imageNamed(image);
        button->highlighted_ = imageNamed(imageSelected);
        button->insets_ = inset;
        // The device-independent size keeps a high-density image at its logical size.
        button->size_ = button->normal_.isNull() ? QSize(58, 30)
                                                 : button->normal_.deviceIndependentSize().toSize();
    }
    button->setFixedSize(button->size_);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    if (action)
        connect(button, &QPushButton::clicked, button, [action = std::move(action)] { action(); });
    return button;
}

void BarButtonItem::setContentInsets(const QMargins& insets) {
    insets_ = insets;
    update();
}

void BarButtonItem::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Content insets move the content (negative values let it reach past the edge).
    const QRect content = rect().marginsRemoved(insets_);
    if (text().isEmpty()) {
        const QPixmap& image = isDown() && !highlighted_.isNull() ? highlighted_ : normal_;
        if (!image.isNull()) {
            const QSize size = image.deviceIndependentSize().toSize();
            painter.drawPixmap(
                QRect(QPoint(0, 0), size)
                    .translated(content.center() - QPoint(size.width() / 2, size.height() / 2)),
                image);
        }
        return;
    }
    const QRect title = titleRect();
    painter.setFont(font());
    painter.setPen(QColor(211, 211, 211));  // the title's light grey shadow, one point down
    painter.drawText(title.translated(0, 1), Qt::AlignCenter, text());
    painter.setPen(isDown() ? QColor(211, 211, 211) : Qt::white);
    painter.drawText(title, Qt::AlignCenter, text());
}

QRect BarButtonItem::titleRect() const {
    const QRect content = rect().marginsRemoved(insets_);
    QRect title = QFontMetrics(font()).boundingRect(content, Qt::AlignCenter, text());
    // Slid back inside the button, keeping as much of the insets' shift as fits.
    if (title.right() > rect().right()) title.moveRight(rect().right());
    if (title.left() < rect().left()) title.moveLeft(rect().left());
    return title;
}
