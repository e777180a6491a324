/*
 * A widget filling its host whose painted box carries a spinner, a text, or both. show and hide
 * fade its opacity effect, and the fade's finished signal completes a hide; a delayed hide runs on
 * the main queue and is cancelled by any later show or delayed hide. When the mode, the text or
 * the host's size changes, place() sizes the box from the text and moves it low in the host, clear
 * of small controls and visible alert boxes.
 */
#include "toolkit/overlays/ProgressHud.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVariantAnimation>

#include <algorithm>
#include <vector>

#include "toolkit/animation/SpinAnimation.h"

namespace {
constexpr int kBoxPadding = 18;
constexpr int kSpinnerSize = 32;
// Toasts keep this far from the host's foot and from what they must not cover.
constexpr int kFootMargin = 48;
constexpr int kClearance = 12;
const QColor kBoxColour(0x2B, 0x1B, 0x2A);

// What a toast must not cover: the host's own controls and texts (not its backgrounds, lists
// or pages, which fill it) and any alert's box over the window.
std::vector<QRect> obstaclesIn(const QWidget* host, const QWidget* self) {
    std::vector<QRect> obstacles;
    const QRect whole = host->rect();
    const int area = whole.width() * whole.height();
    for (const QObject* child : host->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || widget == self || widget->isHidden() ||
            qobject_cast<const ProgressHud*>(widget))
            continue;
        const QRect frame = widget->geometry().intersected(whole);
        // Widgets filling more than 60% of the host count as backgrounds: in a 400×800 host a
        // 400×500 list (62.5%) is skipped while a 400×44 bar is kept.
        if (frame.isEmpty() || frame.width() * frame.height() * 10 > area * 6) continue;
        obstacles.push_back(frame);
    }
    // Alerts are found by their box's object name, and each box's top-left is mapped through the
    // window into the host's coordinates.
    if (const QWidget* window = host->window())
        for (const QWidget* box : window->findChildren<QWidget*>(QStringLiteral("alertBox")))
            if (box->isVisible())
                obstacles.push_back(
                    QRect(host->mapFrom(window, box->mapTo(window, QPoint(0, 0))), box->size()));
    return obstacles;
}
}  // namespace

ProgressHud::ProgressHud(QWidget* host)
    : QWidget(host),
      opacity_(new QGraphicsOpacityEffect(this)),
      fade_(new QPropertyAnimation(opacity_, "opacity", this)),
      spinner_(spinAnimation(this, 360, 1000, [this](int angle) {
          spinnerAngle_ = angle;
          update();
      })) {
    setObjectName(QStringLiteral("hud"));
    // By default the overlay takes the clicks meant for the host while it is shown; a caller may
    // turn this off.
    setAttribute(Qt::WA_TransparentForMouseEvents, false);
    setGraphicsEffect(opacity_);
    fade_->setDuration(kFadeMillis);
    connect(fade_, &QPropertyAnimation::finished, this, [this] {
        // One animation fades both ways; only a finished fade-out, with showing_ already false,
        // completes the hide.
        if (!showing_) finishHiding();
    });
    host->installEventFilter(this);
    setGeometry(host->rect());
    QWidget::hide();
}

ProgressHud::~ProgressHud() {
    MainQueue::shared().cancel(delayedHide_);
}

void ProgressHud::setMode(Mode mode) {
    mode_ = mode;
    // The spinner turns only while the overlay is showing; otherwise show() starts it later.
    if (mode_ == Mode::Indeterminate && showing_) spinner_->start();
    if (mode_ == Mode::Text) spinner_->stop();
    place();
}

void ProgressHud::setLabelText(const QString& text) {
    labelText_ = text;
    place();
}

ProgressHud* ProgressHud::showHUDAddedTo(QWidget* view, const QString& text) {
    auto* hud = new ProgressHud(view);
    hud->setMode(Mode::Indeterminate);
    hud->setLabelText(text);
    hud->show(true);
    return hud;
}

void ProgressHud::flash(Mode mode, const QString& text, double hideAfter,
                        std::function<void()> complete) {
    setMode(mode);
    setLabelText(text);
    show(true);
    hide(true, hideAfter, std::move(complete));
}

void ProgressHud::show(bool animated) {
    // A new show cancels the pending delayed hide, so a flash over a flash restarts the countdown.
    MainQueue::shared().cancel(delayedHide_);
    delayedHide_ = 0;
    showing_ = true;
    setGeometry(parentWidget()->rect());
    raise();
    place();
    QWidget::show();
    if (mode_ == Mode::Indeterminate) spinner_->start();
    fade_->stop();
    if (animated) {
        // Starting from the current opacity lets a show during a fade-out turn back smoothly.
        fade_->setStartValue(opacity_->opacity());
        fade_->setEndValue(1.0);
        fade_->start();
    } else {
        opacity_->setOpacity(1.0);
    }
}

void ProgressHud::hide(bool animated) {
    // A repeated hide is ignored, so the hiding work is not done twice.
    if (!showing_) return;
    showing_ = false;
    fade_->stop();
    if (!animated) {
        finishHiding();
        return;
    }
    fade_->setStartValue(opacity_->opacity());
    fade_->setEndValue(0.0);
    fade_->start();
}

void ProgressHud::hide(bool animated, double afterDelay, std::function<void()> complete) {
    // A later delayed hide replaces both the timer and the completion of an earlier one.
    completionBlock_ = std::move(complete);
    MainQueue::shared().cancel(delayedHide_);
    delayedHide_ = MainQueue::shared().after(
        afterDelay,
        [this, animated] {
            delayedHide_ = 0;
            hide(animated);
        },
        this);
}

void ProgressHud::finishHiding() {
    spinner_->stop();
    opacity_->setOpacity(0.0);
    QWidget::hide();
    if (completionBlock_) {
        // The completion is moved out and cleared before it runs, so it may show the overlay again
        // or set a new completion without being run twice.
        const std::function<void()> complete = std::move(completionBlock_);
        completionBlock_ = nullptr;
        complete();
    }
}

void ProgressHud::place() {
    box_ = boxRect();
    update();
}

QRect ProgressHud::boxRect() const {
    const QSize size = boxSize();
    const QRect centred((width() - size.width()) / 2, (height() - size.height()) / 2, size.width(),
                        size.height());
    if (!parentWidget()) return centred;
    // Near the foot, as a phone's toast, and moved up past anything it would cover; in the
    // middle when no free place is found.
    const std::vector<QRect> obstacles = obstaclesIn(parentWidget(), this);
    // Starts 48 px above the foot and climbs 4 px a step. In an 800-px host with an 80-px box the
    // first try is top 672; a button spanning y 650 to 700 meets the 12-px margin until top 556,
    // the first free step.
    for (int top = height() - kFootMargin - size.height(); top >= 0; top -= 4) {
        const QRect box(centred.left(), top, size.width(), size.height());
        const QRect clear = box.adjusted(-kClearance, -kClearance, kClearance, kClearance);
        if (std::none_of(obstacles.begin(), obstacles.end(),
                         [&clear](const QRect& o) { return o.intersects(clear); }))
            return box;
    }
    return centred;
}

QSize ProgressHud::boxSize() const {
    const QFontMetrics metrics(font());
    // The text wraps to the host's width less 80 px.
    const QRect text = labelText_.isEmpty()
                           ? QRect()
                           : metrics.boundingRect(QRect(0, 0, width() - 80, 200),
                                                  Qt::AlignCenter | Qt::TextWordWrap, labelText_);
    int boxWidth = text.width() + 2 * kBoxPadding;
    int boxHeight = text.height() + 2 * kBoxPadding;
    // A 100×20 text gives a 136×56 box; with the spinner it grows to 136×98, 32 for the spinner
    // and 10 for the gap.
    if (mode_ == Mode::Indeterminate) {
        boxWidth = std::max(boxWidth, kSpinnerSize + 2 * kBoxPadding + 20);
        boxHeight += kSpinnerSize + (labelText_.isEmpty() ? 0 : 10);
    }
    return {boxWidth, boxHeight};
}

void ProgressHud::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect box = box_;
    QPainterPath rounded;
    rounded.addRoundedRect(box, 10, 10);
    // Opaque: nothing below shows through the text.
    painter.fillPath(rounded, kBoxColour);
    int textTop = box.top() + kBoxPadding;
    if (mode_ == Mode::Indeterminate) {
        const QRect spinner(box.center().x() - kSpinnerSize / 2, box.top() + kBoxPadding,
                            kSpinnerSize, kSpinnerSize);
        painter.setPen(QPen(QColor(255, 255, 255, 60), 3));
        painter.drawEllipse(spinner.adjusted(2, 2, -2, -2));
        painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        // Arc angles are in sixteenths of a degree; the quarter-circle's start moves clockwise as
        // spinnerAngle_ grows.
        painter.drawArc(spinner.adjusted(2, 2, -2, -2), -spinnerAngle_ * 16, 90 * 16);
        textTop = spinner.bottom() + 10;
    }
    if (!labelText_.isEmpty()) {
        painter.setPen(Qt::white);
        painter.drawText(QRect(box.left() + kBoxPadding, textTop, box.width() - 2 * kBoxPadding,
                               box.bottom() - kBoxPadding - textTop),
                         Qt::AlignCenter | Qt::TextWordWrap, labelText_);
    }
}

bool ProgressHud::eventFilter(QObject* watched, QEvent* event) {
    // Follows the host's size and places the box again, since its place depends on the host's
    // controls.
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        setGeometry(parentWidget()->rect());
        place();
    }
    return QWidget::eventFilter(watched, event);
}
