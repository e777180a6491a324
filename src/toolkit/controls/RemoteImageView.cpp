/*
 * Shows a picture fetched by address, cropped to fill the widget, with an optional black veil over
 * it so white text stays readable. setImageURL shows the placeholder, centres and starts the
 * spinner, then asks the shared loader. Its completion applies only if the view still wants that
 * same address. paintEvent draws the part of the picture that sourceRect picks, then fills the
 * view with black at the alpha from veil(). veil() results are shared by every view through a
 * static cache keyed by image and geometry.
 */
#include "toolkit/controls/RemoteImageView.h"

#include <QCache>
#include <QPainter>
#include <cmath>

#include "toolkit/art/TextContrast.h"
#include "toolkit/controls/RemoteImageLoader.h"
#include "toolkit/overlays/ActivityIndicator.h"

RemoteImageView::RemoteImageView(QWidget* parent)
    : QWidget(parent), indicator_(new ActivityIndicator(this)) {
    indicator_->resize(20, 20);
}

void RemoteImageView::setPlaceholderImage(const QImage& placeholder) {
    placeholder_ = placeholder;
    // Only a view still on its placeholder swaps it now; a loaded picture stays shown.
    if (showingPlaceholder_) showPlaceholder();
}

void RemoteImageView::showPlaceholder() {
    shown_ = placeholder_;
    showingPlaceholder_ = true;
    update();
}

void RemoteImageView::setImageURL(const QUrl& url) {
    // An empty address clears url_, so a completion still under way for the old one fails the
    // check below and is ignored.
    if (url.isEmpty()) {
        url_.clear();
        indicator_->stopAnimating();
        showPlaceholder();
        return;
    }
    url_ = url;
    showPlaceholder();
    resizeEvent(nullptr);  // centred even before the view was first shown
    indicator_->startAnimating();
    // The address is captured by value, so the check compares the address this request was for
    // with whatever the view holds when the answer lands.
    RemoteImageLoader::shared().load(url, this, [this, url](const QImage& image) {
        if (url != url_) return;  // the view moved on to another picture (a reused cell)
        indicator_->stopAnimating();
        // A null image means the load failed: back to the placeholder, spinner already stopped.
        if (image.isNull()) {
            showPlaceholder();
            return;
        }
        shown_ = image;
        showingPlaceholder_ = false;
        update();
        if (imageLoadedBlock) imageLoadedBlock(this, image);
    });
}

void RemoteImageView::resizeEvent(QResizeEvent*) {
    indicator_->move((width() - indicator_->width()) / 2, (height() - indicator_->height()) / 2);
}

void RemoteImageView::setTextArea(const QRect& area) {
    textArea_ = area;
    update();
}

QRect RemoteImageView::sourceRect() const {
    // Fill the view, cropping what does not fit (square cards show square pictures).
    const QSize target = shown_.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
    // Example: a 400x200 picture in a 100x100 view expands to a 200x100 target; x =
    // (200-100)*400/200/2 = 100, y = 0, width = 100*400/200 = 200, height = 100*200/100 = 200, so
    // the centre square (100,0,200,200) is shown. The max(1, …) keeps an empty picture from
    // dividing by zero.
    return {(target.width() - width()) * shown_.width() / std::max(1, target.width()) / 2,
            (target.height() - height()) * shown_.height() / std::max(1, target.height()) / 2,
            width() * shown_.width() / std::max(1, target.width()),
            height() * shown_.height() / std::max(1, target.height())};
}

double RemoteImageView::veil() const {
    // With no picture, no text area or a collapsed view there is nothing to measure, so there is
    // no veil.
    if (shown_.isNull() || textArea_.isEmpty() || width() <= 0 || height() <= 0) return 0;
    // Rows share their pictures: each picture is measured once.
    static QCache<QString, double> measured(256);
    // The key holds every input to the result: the picture's cache key, the text area and the view
    // size.
    const QString key = QStringLiteral("%1 %2 %3 %4 %5 %6x%7")
                            .arg(shown_.cacheKey())
                            .arg(textArea_.x())
                            .arg(textArea_.y())
                            .arg(textArea_.width())
                            .arg(textArea_.height())
                            .arg(width())
                            .arg(height());
    if (const double* known = measured.object(key)) return *known;
    const QRect source = sourceRect();
    const double sx = source.width() / static_cast<double>(width());
    const double sy = source.height() / static_cast<double>(height());
    // The text area is taken from view coordinates into picture pixels, scaled by the crop's ratio
    // and offset by the crop's origin.
    const QRect region(source.x() + qRound(textArea_.x() * sx),
                       source.y() + qRound(textArea_.y() * sy), qRound(textArea_.width() * sx),
                       qRound(textArea_.height() * sy));
    // Cells of about eight points, a glyph's stroke and its surroundings; aimed a little
    // above the ratio, so the veil's rounding to whole alpha steps keeps it.
    const int cell = std::max(2, qRound(8 * sx));
    const double veil =
        TextContrast::veilForWhiteText(shown_, region, cell, TextContrast::kBodyText + 0.1);
    // The cache takes ownership of the new double and may evict old entries beyond 256.
    measured.insert(key, new double(veil));
    return veil;
}

void RemoteImageView::paintEvent(QPaintEvent*) {
    if (shown_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), shown_, sourceRect());
    // Alpha is rounded up to the next of 255 steps so the veil is never lighter than measured, and
    // capped at 255.
    if (const double alpha = veil(); alpha > 0)
        painter.fillRect(rect(),
                         QColor(0, 0, 0, std::min(255, static_cast<int>(std::ceil(alpha * 255)))));
}
