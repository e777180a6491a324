/*
 * Holds the title text and the title, left and right widgets that a screen hands to the navigation
 * bar. Each setter builds a fresh, parentless widget and swaps it into its slot. The widget it
 * replaces is scheduled for deletion, so anything still holding the old widget sees it vanish once
 * the event loop runs.
 */
#include "toolkit/navigation/NavigationItem.h"

#include <QLabel>

#include "toolkit/navigation/BarButtonItem.h"
#include "toolkit/art/Fonts.h"

namespace {
void replace(QPointer<QWidget>& slot, QWidget* widget) {
    // deleteLater keeps the old widget alive until the event loop runs; the QPointer slot then
    // holds the new widget.
    if (slot) slot->deleteLater();
    slot = widget;
}
}  // namespace

void NavigationItem::setTitleString(const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("titleLabel"));
    QFont font = getFontWith(true, 20);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    label->adjustSize();
    // title is stored as well, but the bar shows its own label only when there is no title view,
    // so this label is what appears.
    title = text;
    replace(titleView, label);
}

BarButtonItem* NavigationItem::setLeftBarButtonItem(const QString& image,
                                                    const QString& imageSelected,
                                                    const QString& text, const QMargins& inset,
                                                    std::function<void()> action) {
    BarButtonItem* button =
        BarButtonItem::create(image, imageSelected, text, inset, std::move(action));
    // Text buttons get a 20-point left content inset; buttons without text keep what create() gave
    // them.
    if (!text.isEmpty()) button->setContentInsets(QMargins(20, 0, 0, 0));
    replace(leftBarButtonItem, button);
    return button;
}

BarButtonItem* NavigationItem::setRightBarButtonItem(const QString& image,
                                                     const QString& imageSelected,
                                                     const QString& text, const QMargins& inset,
                                                     std::function<void()> action) {
    BarButtonItem* button =
        BarButtonItem::create(image, imageSelected, text, inset, std::move(action));
    if (!text.isEmpty()) button->setContentInsets(QMargins(0, 0, -20, 0));
    replace(rightBarButtonItem, button);
    return button;
}
