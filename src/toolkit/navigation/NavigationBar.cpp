/*
 * Draws the navigation bar and hosts the top screen's title and bar-button widgets, which it
 * borrows from that screen. showItem() first hands the previous item's widgets back to their
 * owner, then reparents the new ones into the bar and lays them out. layoutItems() runs again on
 * every resize. The built-in title label shows the item's title text only when the item has no
 * title view.
 */
#include "toolkit/navigation/NavigationBar.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>

#include "toolkit/navigation/NavigationItem.h"

namespace {
constexpr int kSideMargin = 8;
}

NavigationBar::NavigationBar(QWidget* parent) : QWidget(parent), titleLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("navigationBar"));
    titleLabel_->setObjectName(QStringLiteral("navigationTitle"));
    titleLabel_->setAlignment(Qt::AlignCenter);
    titleLabel_->setStyleSheet(QStringLiteral("color: white; font-weight: bold; font-size: 20px;"));
    setFixedHeight(kHeight);
}

void NavigationBar::releaseItems() {
    // Each widget goes back to the screen that owns it, hidden, so it is not destroyed with the
    // bar or left showing; if that owner is gone, the widget is only forgotten.
    for (QPointer<QWidget>* widget : {&titleView_, &left_, &right_}) {
        if (*widget && owner_) {
            (*widget)->hide();
            (*widget)->setParent(owner_);
        }
        *widget = nullptr;
    }
}

void NavigationBar::showItem(NavigationItem* item, QWidget* owner) {
    releaseItems();
    owner_ = owner;
    if (!item) {
        titleLabel_->clear();
        return;
    }
    titleView_ = item->titleView;
    left_ = item->leftBarButtonItem;
    right_ = item->rightBarButtonItem;
    titleLabel_->setText(item->title);
    titleLabel_->setVisible(!titleView_);
    for (QWidget* widget : {titleView_.data(), left_.data(), right_.data()}) {
        if (!widget) continue;
        widget->setParent(this);
        widget->show();
    }
    layoutItems();
}

void NavigationBar::layoutItems() {
    const int top = kStatusHeight;
    auto place = [&](QWidget* widget, int x) {
        // Each widget is capped at a third of the bar's width and at the bar height, and is
        // centred vertically below the status strip; a negative x right-aligns it at the side
        // margin.
        const QSize size = widget->sizeHint().boundedTo(QSize(width() / 3, kBarHeight));
        widget->setGeometry(x < 0 ? width() - kSideMargin - size.width() : x,
                            top + (kBarHeight - size.height()) / 2, size.width(), size.height());
    };
    if (left_) place(left_, kSideMargin);
    if (right_) place(right_, -1);
    // The title area is symmetric around the wider side item: with a left item 60 wide and a right
    // item 40 wide on a 320 bar, side is 76, so the middle starts at x 76 and is 168 wide.
    const int side =
        std::max(left_ ? left_->width() : 0, right_ ? right_->width() : 0) + kSideMargin * 2;
    const QRect middle(side, top, std::max(0, width() - 2 * side), kBarHeight);
    titleLabel_->setGeometry(middle);
    if (titleView_) {
        // The title view keeps its size hint, shrunk to fit the middle area, and is centred there.
        const QSize size = titleView_->sizeHint().boundedTo(middle.size());
        titleView_->setGeometry(
            QRect(QPoint(0, 0), size)
                .translated(middle.center() - QPoint(size.width() / 2, size.height() / 2)));
    }
}

void NavigationBar::resizeEvent(QResizeEvent*) {
    layoutItems();
}

void NavigationBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QLinearGradient background(0, 0, 0, height());
    background.setColorAt(0, QColor(0xE0, 0x3A, 0x7E));
    background.setColorAt(1, QColor(0xD0, 0x24, 0x6C));
    painter.fillRect(rect(), background);
}
