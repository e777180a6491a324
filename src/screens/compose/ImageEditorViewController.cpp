/*
 * Runs the photo-framing screen. A TransformedImageView sits under an ImageEditorFrameView that
 * draws the crop square, and pan, pinch and double-tap recognisers on the frame view change the
 * image view's transform. handleGestureState counts the gestures in progress and, when the last
 * one ends, springs the scale back into range. adjustImageFrame shifts the photo so it covers the
 * square, and animateTransform tweens between transforms with touches off. The source and done
 * callback are set before the screen appears; viewWillAppear and doneAction hand their image work
 * to a worker and finish in the closure it returns.
 */
#include "screens/compose/ImageEditorViewController.h"

#include <QVariantAnimation>

#include "core/MainQueue.h"
#include "screens/compose/ImageEditorFrameView.h"
#include "screens/compose/ImageEditorRendering.h"
#include "toolkit/controls/PanGestureRecognizer.h"
#include "toolkit/controls/PinchGestureRecognizer.h"
#include "toolkit/controls/TapGestureRecognizer.h"
#include "toolkit/controls/TransformedImageView.h"
#include "toolkit/navigation/BarButtonItem.h"
#include "toolkit/navigation/NavigationBar.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {

// Each matrix entry is mixed linearly, so halfway from scale 1 to scale 2 gives m11 1.5.
QTransform interpolated(const QTransform& a, const QTransform& b, double t) {
    auto mix = [t](double x, double y) { return x + (y - x) * t; };
    return QTransform(mix(a.m11(), b.m11()), mix(a.m12(), b.m12()), mix(a.m21(), b.m21()),
                      mix(a.m22(), b.m22()), mix(a.dx(), b.dx()), mix(a.dy(), b.dy()));
}

// The transform scaled by `factor` about `point` (in the view's bounds coordinates).
QTransform scaledAbout(const QTransform& transform, const QPointF& offset, double factor) {
    // Points first move so the offset becomes the origin, then scale, move back and take the old
    // transform. With offset (10, 0) and factor 2, (10, 0) stays put and (20, 0) goes to (30, 0)
    // before the old transform applies.
    return QTransform::fromTranslate(-offset.x(), -offset.y()) *
           QTransform::fromScale(factor, factor) *
           QTransform::fromTranslate(offset.x(), offset.y()) * transform;
}

}  // namespace

ImageEditorViewController::ImageEditorViewController() {
    setObjectName(QStringLiteral("ImageEditorViewController"));
    resize(PhoneWindow::kWidth, PhoneWindow::kHeight - NavigationBar::kHeight);
}

ImageEditorViewController::~ImageEditorViewController() = default;

void ImageEditorViewController::setSourceImage(const QImage& sourceImage) {
    // A different image, judged by cache key, drops the cached preview so previewImage() rebuilds
    // it; setting the same image keeps it.
    if (sourceImage.cacheKey() != sourceImage_.cacheKey()) previewImage_ = QImage();
    sourceImage_ = sourceImage;
}

QImage ImageEditorViewController::previewImage() {
    if (previewImage_.isNull()) previewImage_ = ImageEditorRendering::previewFor(sourceImage_);
    return previewImage_;
}

QSizeF ImageEditorViewController::cropSize() {
    if (cropSize_.width() == 0 || cropSize_.height() == 0) cropSize_ = QSizeF(320, 320);
    return cropSize_;
}

void ImageEditorViewController::setCropSize(const QSizeF& cropSize) {
    cropSize_ = cropSize;
    updateCropRect();
}

void ImageEditorViewController::updateCropRect() {
    if (!frameView_) return;
    const QSizeF crop = cropSize();
    // The crop is centred in the frame view: for a 320 × 460 frame view and the 320 square, it
    // sits at (0, 70).
    cropRect_ = QRectF((frameView_->width() - crop.width()) / 2,
                       (frameView_->height() - crop.height()) / 2, crop.width(), crop.height());
    frameView_->setCropRect(cropRect_);
}

void ImageEditorViewController::viewDidLoad() {
    setBackgroundColor(Qt::black);
    // The frame view must exist before updateCropRect, which returns early without it, and before
    // the image view, which is stacked under it so the overlay dims the photo.
    frameView_ = new ImageEditorFrameView(this);
    frameView_->setGeometry(rect());
    NavigationItem& item = navigationItem();
    item.setLeftBarButtonItem(QStringLiteral("btn_close_n"), QStringLiteral("btn_close_h"),
                              QString(), QMargins(-10, 0, 10, 0), [this] { cancelAction(); })
        ->setAccessibleName(QStringLiteral("关闭"));
    item.setTitleString(QStringLiteral("图片编辑"));
    item.setRightBarButtonItem(QString(), QString(), QStringLiteral("完成"), QMargins(),
                               [this] { doneAction(); })
        ->setObjectName(QStringLiteral("doneBtn"));
    item.rightBarButtonItem->setAccessibleName(QStringLiteral("完成"));
    item.leftBarButtonItem->setObjectName(QStringLiteral("closeBtn"));

    updateCropRect();
    imageView_ = new TransformedImageView(this);
    imageView_->setObjectName(QStringLiteral("imageView"));
    imageView_->stackUnder(frameView_);
    // reset places the start frame from the cropRect_ computed just above.
    reset(false);

    // The recognisers may all act at once, as two fingers pan and pinch together.
    panRecognizer = new PanGestureRecognizer(frameView_);
    pinchRecognizer = new PinchGestureRecognizer(frameView_);
    tapRecognizer = new TapGestureRecognizer(frameView_, 2);
    for (GestureRecognizer* recognizer :
         std::initializer_list<GestureRecognizer*>{panRecognizer, pinchRecognizer, tapRecognizer})
        recognizer->simultaneous = true;
    panRecognizer->action = [this](GestureRecognizer&) { handlePan(*panRecognizer); };
    pinchRecognizer->action = [this](GestureRecognizer&) { handlePinch(*pinchRecognizer); };
    tapRecognizer->action = [this](GestureRecognizer&) { handleTap(*tapRecognizer); };

    setCropSize(QSizeF(320, 320));
    minimumScale = 1;
    maximumScale = 10;
}

ProgressHud* ImageEditorViewController::hud() {
    if (!HUD) {
        // The HUD is made on first use, over the navigation controller when there is one. HUD is a
        // QPointer and becomes null if that host goes, which is why callers test it.
        QWidget* host = navigationController() ? static_cast<QWidget*>(navigationController())
                                               : static_cast<QWidget*>(this);
        HUD = new ProgressHud(host);
    }
    return HUD;
}

void ImageEditorViewController::reset(bool animated) {
    loadViewIfNeeded();
    if (!imageView_) return;
    const QRectF frame = ImageEditorRendering::startFrame(sourceImage_.size(), cropRect_);
    scale_ = 1;
    // A frame of another size, such as one for a new source, is set at once with an identity
    // transform. Only when the size already matches is the return to identity animated.
    if (!animated || imageView_->boundsSize() != frame.size()) {
        imageView_->setFrameWithIdentity(frame);
        return;
    }
    animateTransform(QTransform(), kResetMillis);
}

void ImageEditorViewController::animateTransform(const QTransform& to, int millis,
                                                 std::function<void()> finished) {
    // Only one tween runs at a time, and the new one starts from wherever the photo is now.
    if (animation_) animation_->stop();
    const QTransform from = imageView_->viewTransform();
    auto* animation = new QVariantAnimation(this);
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(millis);
    connect(animation, &QVariantAnimation::valueChanged, this, [this, from, to](const QVariant& t) {
        imageView_->setViewTransform(interpolated(from, to, t.toDouble()));
    });
    connect(animation, &QAbstractAnimation::finished, this, [this, to, finished] {
        imageView_->setViewTransform(to);
        touchesEnabled_ = true;
        if (finished) finished();
    });
    // Touches wait until the photo has arrived.
    touchesEnabled_ = false;
    animation_ = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

void ImageEditorViewController::viewWillAppear(bool) {
    ProgressHud* progress = hud();
    progress->setMode(ProgressHud::Mode::Indeterminate);
    progress->setLabelText(QStringLiteral("加载图片中..."));
    progress->show(true);
    // The preview shows at once. The worker makes the 1024-wide display copy from a copy of the
    // source, and the closure it returns swaps that copy in and hides the HUD.
    imageView_->setImage(previewImage());
    const QImage source = sourceImage_;
    MainQueue::shared().runInBackground(
        [this, source]() -> std::function<void()> {
            QImage copy = ImageEditorRendering::displayCopy(source);
            return [this, copy] {
                imageView_->setImage(copy);
                if (HUD) HUD->hide(true);
            };
        },
        this);
}

void ImageEditorViewController::updateTouchCenter(const GestureRecognizer& recognizer) {
    const auto& touches = recognizer.touches();
    // With two or more touches, their mean in the image view's coordinates is used: (0, 0) and
    // (100, 40) give (50, 20).
    if (touches.size() >= 2) {
        QPointF sum;
        for (const QPointF& touch : touches)
            sum += imageView_->fromCanvas(touch);
        touchCenter_ = sum / static_cast<double>(touches.size());
    } else {
        // A wheel zooms about the pointer.
        touchCenter_ = imageView_->fromCanvas(recognizer.locationInView());
    }
}

bool ImageEditorViewController::handleGestureState(int state) {
    const auto gestureState = static_cast<GestureRecognizer::State>(state);
    // Any state other than Ended or Cancelled returns true so the caller applies the step. Each
    // Began adds to gestureCount_, so a pan and a pinch running together finish as one.
    if (gestureState != GestureRecognizer::State::Ended &&
        gestureState != GestureRecognizer::State::Cancelled) {
        if (gestureState == GestureRecognizer::State::Began) ++gestureCount_;
        return true;
    }
    if (gestureCount_ > 0) --gestureCount_;
    // Only the last gesture to end checks the range, so a pan that ends during a pinch does not
    // spring back.
    if (gestureCount_ > 0) return false;
    double clamped = scale_;
    // A zero bound means no limit on that side. For example, a pinch that left scale_ at 0.5 with
    // minimumScale 1 springs back by a factor of 2 about scaleCenter_.
    if (minimumScale != 0 && clamped < minimumScale) clamped = minimumScale;
    if (maximumScale != 0 && clamped > maximumScale) clamped = maximumScale;
    if (clamped == scale_) return false;
    const QSizeF bounds = imageView_->boundsSize();
    const QPointF offset = scaleCenter_ - QPointF(bounds.width() / 2, bounds.height() / 2);
    QTransform target = scaledAbout(imageView_->viewTransform(), offset, clamped / scale_);
    // Where the spring ends, the square is covered too.
    const QTransform now = imageView_->viewTransform();
    // The target is tried on the view so adjustImageFrame can add the shift that keeps the crop
    // covered. It is then read back, and the view is restored so the tween starts from the current
    // transform.
    imageView_->setViewTransform(target);
    adjustImageFrame();
    target = imageView_->viewTransform();
    imageView_->setViewTransform(now);
    // scale_ takes the clamped value only if this tween runs to its end.
    animateTransform(target, kSpringBackMillis, [this, clamped] { scale_ = clamped; });
    return false;
}

void ImageEditorViewController::handlePan(PanGestureRecognizer& recognizer) {
    const auto state = recognizer.state();
    // A gesture that began while touches were ignored stays ignored to its end.
    const bool ending =
        state == GestureRecognizer::State::Ended || state == GestureRecognizer::State::Cancelled;
    // panActive_ ties the whole gesture to whether its Began was accepted, so handleGestureState
    // always gets a matching Began and end.
    if (state == GestureRecognizer::State::Began) {
        if (!touchesEnabled_) return;
        panActive_ = true;
    } else if (!panActive_) {
        return;
    }
    if (ending) panActive_ = false;
    if (handleGestureState(static_cast<int>(state))) {
        const QPointF travel = recognizer.translation();
        imageView_->setViewTransform(imageView_->viewTransform() *
                                     QTransform::fromTranslate(travel.x(), travel.y()));
        // The translation is zeroed each step, so the next step carries only new movement.
        recognizer.setTranslation({});
    }
    // When handleGestureState has started a spring-back, touches are off and this adjustment is
    // skipped, because that tween already ends at an adjusted transform.
    if (ending && touchesEnabled_) adjustImageFrame();
}

void ImageEditorViewController::handlePinch(PinchGestureRecognizer& recognizer) {
    const auto state = recognizer.state();
    // A gesture that began while touches were ignored stays ignored to its end.
    const bool ending =
        state == GestureRecognizer::State::Ended || state == GestureRecognizer::State::Cancelled;
    if (state == GestureRecognizer::State::Began) {
        if (!touchesEnabled_) return;
        pinchActive_ = true;
    } else if (!pinchActive_) {
        return;
    }
    if (ending) pinchActive_ = false;
    if (handleGestureState(static_cast<int>(state))) {
        if (state == GestureRecognizer::State::Began) {
            // The zoom centre is fixed where the fingers were at Began; it does not follow them as
            // they move.
            updateTouchCenter(recognizer);
            scaleCenter_ = touchCenter_;
        }
        const QSizeF bounds = imageView_->boundsSize();
        const QPointF offset = scaleCenter_ - QPointF(bounds.width() / 2, bounds.height() / 2);
        imageView_->setViewTransform(
            scaledAbout(imageView_->viewTransform(), offset, recognizer.scale()));
        // The recogniser's scale is reset to 1 each step, so scale_ builds up the product: steps
        // of 1.1 and 1.2 leave it at 1.32.
        scale_ *= recognizer.scale();
        recognizer.setScale(1);
    }
    if (ending && touchesEnabled_) adjustImageFrame();
}

void ImageEditorViewController::handleTap(TapGestureRecognizer&) {
    if (touchesEnabled_) reset(true);
}

void ImageEditorViewController::adjustImageFrame() {
    const QRectF frame = imageView_->frameRect();
    const QRectF& crop = cropRect_;
    double dx = 0, dy = 0;
    // Each photo edge that sits inside the crop square adds the gap needed to close it: a left
    // edge at 30 against the crop's 0 gives dx −30. If both sides have gaps, the two shifts add
    // together and partly cancel.
    if (frame.left() > crop.left()) dx += crop.left() - frame.left();
    if (frame.top() > crop.top()) dy += crop.top() - frame.top();
    if (frame.right() < crop.right()) dx += crop.right() - frame.right();
    if (frame.bottom() < crop.bottom()) dy += crop.bottom() - frame.bottom();
    if (dx == 0 && dy == 0) return;
    const QTransform t = imageView_->viewTransform();
    imageView_->setViewTransform(
        QTransform(t.m11(), t.m12(), t.m21(), t.m22(), t.dx() + dx, t.dy() + dy));
}

void ImageEditorViewController::doneAction() {
    // Once a rendering has started, further taps on done are ignored and touches stay off until
    // the result comes back.
    if (rendering_) return;
    rendering_ = true;
    ProgressHud* progress = hud();
    progress->setMode(ProgressHud::Mode::Indeterminate);
    progress->setLabelText(QStringLiteral("处理中..."));
    progress->show(true);
    touchesEnabled_ = false;
    // Every input is copied into locals, so the worker reads none of the controller's members.
    const QTransform transform = imageView_->viewTransform();
    const QImage source = sourceImage_;
    const double width = outputWidth;
    const QSizeF crop = cropSize();
    const QSizeF bounds = imageView_->boundsSize();
    MainQueue::shared().runInBackground(
        [this, transform, source, width, crop, bounds]() -> std::function<void()> {
            QImage rendered =
                ImageEditorRendering::newTransformedImage(transform, source, width, crop, bounds);
            return [this, rendered] {
                touchesEnabled_ = true;
                // Success is passed as 1 with the rendered image, whereas cancelAction passes 0
                // and a null image.
                if (doneCallback_) doneCallback_(1, rendered);
                if (HUD) HUD->hide(true);
                if (NavigationController* stack = navigationController())
                    stack->popViewControllerAnimated(true);
            };
        },
        this);
}

void ImageEditorViewController::cancelAction() {
    if (doneCallback_) doneCallback_(0, QImage());
    if (NavigationController* stack = navigationController())
        stack->popViewControllerAnimated(true);
}
