/*
 * Makes flat buttons that paint their own pixmap and centred title, and that run one stored
 * callback. buttonWithRect keeps its inputs in the public fields, loads at most one pixmap and
 * puts the title colour in the palette. paintEvent reads the selected flag and that palette
 * colour.
 */
#include "toolkit/controls/CustomButton.h"

#include <QPainter>

#include "toolkit/art/ColorWithHex.h"
#include "toolkit/art/Images.h"

CustomButton* CustomButton::buttonWithRect(const QRect& rect, const QString& btnTitle,
                                           const QString& btnImage, const QString& btnSelectedImage,
                                           QWidget* parent) {
    auto* button = new CustomButton(parent);
    button->customRect = rect;
    button->customTitle = btnTitle;
    button->customImage = btnImage;
    button->customSelectedImage = btnSelectedImage;
    button->setGeometry(rect);
    button->setCheckable(false);
    // Only one pixmap is ever loaded here. With both names given, selectedImage_ stays null and
    // setSelected changes nothing visible.
    if (!btnImage.isEmpty())
        button->normalImage_ = imageNamed(btnImage);
    else if (!btnSelectedImage.isEmpty())
        button->selectedImage_ = imageNamed(btnSelectedImage);
    button->setText(btnTitle);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colorWithHex(0xD0246C));
    button->setPalette(palette);
    button->setFlat(true);
    return button;
}

void CustomButton::addButtionAction(std::function<void()> action, ControlEvent event) {
    buttonActionBlock = std::move(action);
    // Dropping the previous connection first means a second call replaces the trigger. Without it,
    // the callback would run twice, or on both press and click.
    disconnect(actionConnection_);
    actionConnection_ =
        event == TouchDown
            ? connect(this, &QPushButton::pressed, this, &CustomButton::executButtonAction)
            : connect(this, &QPushButton::clicked, this, &CustomButton::executButtonAction);
}

void CustomButton::executButtonAction() {
    // Calling an empty std::function would throw, so a button with no action does nothing.
    if (buttonActionBlock) buttonActionBlock();
}

void CustomButton::setSelected(bool selected) {
    selected_ = selected;
    update();
}

void CustomButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // When the button is selected but has no selected-state image, it falls back to the normal
    // one.
    const QPixmap image = selected_ && !selectedImage_.isNull() ? selectedImage_ : normalImage_;
    if (!image.isNull()) painter.drawPixmap(rect(), image);
    if (!text().isEmpty()) {
        // buttonWithRect set this palette colour to #D0246C.
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setFont(font());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
}
