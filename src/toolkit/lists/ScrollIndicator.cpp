/*
 * Replaces a scroll area's scroll bars with a thin overlay bar whose length and place follow the
 * area's vertical scroll bar. The constructor connects the bar's valueChanged to scrolled.
 * scrolled shows the indicator only when recent input, which the event filter records on the area
 * and its viewport, or an already visible bar marks the movement as the user's. flash sets full
 * opacity and schedules a fade on MainQueue that brings the opacity back to 0. place keeps the
 * widget as a strip along the viewport's right edge whenever the area resizes or lays out again.
 */
#include "toolkit/lists/ScrollIndicator.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

namespace {
// A movement this soon after the user's own input is the user's scrolling.
constexpr double kInputWindow = 0.25;
}  // namespace

ScrollIndicator* ScrollIndicator::attach(QAbstractScrollArea* area) {
    // An area gets one indicator: a second attach returns the one already there, which is found as
    // a direct child.
    if (ScrollIndicator* existing = of(area)) return existing;
    return new ScrollIndicator(area);
}

ScrollIndicator* ScrollIndicator::of(const QAbstractScrollArea* area) {
    return area->findChild<ScrollIndicator*>(QString(), Qt::FindDirectChildrenOnly);
}

ScrollIndicator::ScrollIndicator(QAbstractScrollArea* area)
    : QWidget(area), area_(area), fade_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("scrollIndicator"));
    // Clicks pass through to the area, so the bar cannot be grabbed.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    fade_->setDuration(kFadeMillis);
    fade_->setStartValue(1.0);
    fade_->setEndValue(0.0);
    connect(fade_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOpacity(value.toDouble()); });
    QScrollBar* bar = area->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &ScrollIndicator::scrolled);
    connect(bar, &QScrollBar::rangeChanged, this, [this] { update(); });
    area->installEventFilter(this);
    area->viewport()->installEventFilter(this);
    place();
    show();
}

void ScrollIndicator::place() {
    const QRect viewport = area_->viewport()->geometry();
    // With thickness 3 and inset 2.5, the strip is ceil(3 + 5) = 8 pixels wide.
    const int strip = static_cast<int>(std::ceil(kThickness + 2 * kInset));
    setGeometry(viewport.right() + 1 - strip, viewport.top(), strip, viewport.height());
    // Raised over its siblings, such as the viewport, each time it is placed.
    raise();
}

QRectF ScrollIndicator::barRect() const {
    const QScrollBar* bar = area_->verticalScrollBar();
    const double range = bar->maximum() - bar->minimum();
    const double page = std::max(1, bar->pageStep());
    const double track = height() - 2 * kInset;
    // When there is nothing to scroll or no room to draw, the rect is empty, and paintEvent draws
    // nothing for it.
    if (range <= 0 || track <= 0) return {};
    // For example, with a track of 200, a page of 400 and a range of 1200, the length is 200 * 400
    // / 1600 = 50. It is clamped to at least 36 and at most the whole track.
    const double length = std::clamp(track * page / (page + range), kMinimumLength, track);
    // At travel 0 the bar touches the top inset; at travel 1 it sits track minus length lower.
    const double travel = std::clamp((bar->value() - bar->minimum()) / range, 0.0, 1.0);
    const QRectF inOwn(width() - kInset - kThickness, kInset + (track - length) * travel,
                       kThickness, length);
    // Converted from its own coordinates into the parent area's coordinates.
    return inOwn.translated(pos());
}

void ScrollIndicator::flash() {
    // Stopping the fade and cancelling the pending timer restarts the half-second countdown on
    // every movement.
    fade_->stop();
    setOpacity(1);
    MainQueue::shared().cancel(hideTimer_);
    hideTimer_ = MainQueue::shared().after(
        kHideAfter,
        [this] {
            // Cleared so that a later cancel does not name a timer that has already fired.
            hideTimer_ = 0;
            fade_->start();
        },
        this);
}

void ScrollIndicator::scrolled() {
    // Input less than 0.25 s before the movement marks it as the user's. A value of -1 means that
    // no input has been seen yet.
    const bool byUser = lastInput_ >= 0 && MainQueue::shared().now() - lastInput_ < kInputWindow;
    // A flick goes on moving after the finger left: a bar already up follows it.
    if (byUser || isShowing()) flash();
    update();
}

void ScrollIndicator::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

bool ScrollIndicator::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutRequest:
            if (watched == area_ || watched == area_->viewport()) place();
            break;
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::TouchUpdate:
            lastInput_ = MainQueue::shared().now();
            break;
        case QEvent::MouseMove:
            // A mouse move counts only with a button held, which is a drag.
            if (static_cast<QMouseEvent*>(event)->buttons() != Qt::NoButton)
                lastInput_ = MainQueue::shared().now();
            break;
        default:
            break;
    }
    // Returns the base result, so the area still receives every event.
    return QWidget::eventFilter(watched, event);
}

void ScrollIndicator::paintEvent(QPaintEvent*) {
    // barRect is in the area's coordinates; translating it back gives the widget's own
    // coordinates.
    const QRectF bar = barRect().translated(-pos());
    if (opacity_ <= 0 || bar.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity_);
    // Dark with a light rim: it reads on white pages and on dark pictures alike.
    QPainterPath path;
    path.addRoundedRect(bar, kThickness / 2, kThickness / 2);
    painter.fillPath(path, QColor(0, 0, 0, 115));
    painter.setPen(QPen(QColor(255, 255, 255, 110), 0.5));
    painter.drawPath(path);
}
