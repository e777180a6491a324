/*
 * Lays out a header picture, a shade, a text label and an origin label, stacked in that creation
 * order. The owning table makes the header taller while pulled and passes each offset to
 * layoutHeaderViewForScrollViewOffset(), which stores the offset, derives the shade and lays the
 * children out again. Shade reads shade_ through a reference, so a repaint is all it needs to show
 * the new value.
 */
#include "toolkit/lists/ParallaxHeaderView.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "toolkit/art/Fonts.h"
#include "toolkit/controls/RemoteImageView.h"

namespace {

constexpr int kTextMargin = 30;
constexpr int kOriginHeight = 24;

// Darkens the picture as it scrolls away, and keeps its foot dark enough for the origin label.
class Shade : public QWidget {
  public:
    // alpha refers to the header's shade_, so each paint reads the current value.
    Shade(QWidget* parent, const double& alpha) : QWidget(parent), alpha_(alpha) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The bottom 70 pixels fade from clear to partly dark.
        QLinearGradient foot(0, height() - 70, 0, height());
        foot.setColorAt(0, QColor(0, 0, 0, 0));
        foot.setColorAt(1, QColor(0, 0, 0, 110));
        painter.fillRect(QRect(0, height() - 70, width(), 70), foot);
        // Example: a shade of 0.55 gives alpha 140.
        if (alpha_ > 0) painter.fillRect(rect(), QColor(0, 0, 0, static_cast<int>(alpha_ * 255)));
    }

  private:
    const double& alpha_;
};

}  // namespace

ParallaxHeaderView::ParallaxHeaderView(const QSize& size, QWidget* parent)
    : QWidget(parent),
      restSize_(size),
      imageView_(new RemoteImageView(this)),
      shadeView_(new Shade(this, shade_)),
      textLabel_(new QLabel(this)),
      originLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("parallaxHeaderView"));
    resize(size);
    imageView_->setObjectName(QStringLiteral("headerImageView"));
    textLabel_->setObjectName(QStringLiteral("headerTextLabel"));
    textLabel_->setFont(getFontWith(false, 20));
    textLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    textLabel_->setAlignment(Qt::AlignCenter);
    textLabel_->setWordWrap(true);
    originLabel_->setObjectName(QStringLiteral("headerOriginLabel"));
    originLabel_->setFont(getFontWith(false, 13));
    originLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    layoutContents();
}

void ParallaxHeaderView::setText(const QString& text) {
    textLabel_->setText(text);
}

void ParallaxHeaderView::setOriginText(const QString& text) {
    originLabel_->setText(text);
}

double ParallaxHeaderView::zoom() const {
    // Example: rest height 200, pulled to 260: the picture is 260 high, so the zoom is 1.3; max(1,
    // …) guards against a zero height.
    return static_cast<double>(imageView_->height()) / std::max(1, restSize_.height());
}

void ParallaxHeaderView::layoutHeaderViewForScrollViewOffset(double offsetY) {
    offsetY_ = offsetY;
    // Example: rest height 200, offset 50: away is 0.25 and the shade is 0.25 × 0.55 × 1.5 ≈ 0.21;
    // it reaches kMaxShade near an offset of 133. A pull (negative offset) gives none.
    const double away = std::max(0.0, offsetY) / std::max(1, restSize_.height());
    shade_ = std::min(kMaxShade, away * kMaxShade * 1.5);
    layoutContents();
    // The shade's geometry may not change, so it is repainted explicitly.
    shadeView_->update();
}

void ParallaxHeaderView::resizeEvent(QResizeEvent*) {
    layoutContents();
}

void ParallaxHeaderView::paintEvent(QPaintEvent*) {
    // What shows where the picture has not loaded (or the secret has none).
    QPainter(this).fillRect(rect(), QColor(0x5A, 0x2A, 0x45));
}

void ParallaxHeaderView::layoutContents() {
    const int w = width();
    const int h = height();
    // Stretched by a pull, the picture fills the taller header: drawn filling, it grows.
    // Scrolled up, it stays half behind.
    const int slide = static_cast<int>(std::lround(std::max(0.0, offsetY_) / 2));
    // The picture is never shorter than at rest; example: offset 50 moves it down 25 pixels.
    imageView_->setGeometry(0, slide, w, std::max(h, restSize_.height()));
    shadeView_->setGeometry(0, 0, w, h);
    // Text and origin keep their place over the rows' end of the header.
    const int foot = h;
    // Example: rest height 200, header 260: top is 60, so the text spans y 120 to 200.
    const int top = foot - restSize_.height();
    textLabel_->setGeometry(kTextMargin, top + 60, w - 2 * kTextMargin, restSize_.height() - 120);
    // The origin label sits 10 pixels above the header's foot.
    originLabel_->setGeometry(14, foot - kOriginHeight - 10, w - 28, kOriginHeight);
}
