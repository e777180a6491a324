#pragma once

#include <QImage>
#include <QPointer>
#include <QTransform>
#include <functional>

#include "toolkit/navigation/ViewController.h"

class GestureRecognizer;
class ImageEditorFrameView;
class PanGestureRecognizer;
class PinchGestureRecognizer;
class ProgressHud;
class TapGestureRecognizer;
class TransformedImageView;
class QVariantAnimation;

// Framing a photo for a secret: the photo moves and zooms (1 to 10) behind a fixed 320 × 320
// square; "完成" renders what lies inside the square into a square image as wide as the photo.
// The display copy and the rendering run on a worker thread and come back through the clock.
class ImageEditorViewController : public ViewController {
    Q_OBJECT
  public:
    using DoneCallback = std::function<void(int success, const QImage& image)>;
    static constexpr int kResetMillis = 250;
    static constexpr int kSpringBackMillis = 200;

    ImageEditorViewController();
    ~ImageEditorViewController() override;

    void setSourceImage(const QImage& sourceImage);
    const QImage& sourceImage() const { return sourceImage_; }
    void setPreviewImage(const QImage& previewImage) { previewImage_ = previewImage; }
    // The given preview, or one made from the source (kept).
    QImage previewImage();
    void setDoneCallback(DoneCallback doneCallback) { doneCallback_ = std::move(doneCallback); }
    double outputWidth = 0;  // 0: the source's width
    QSizeF cropSize();
    void setCropSize(const QSizeF& cropSize);
    const QRectF& cropRect() const { return cropRect_; }

    void reset(bool animated);
    void resetAction() { reset(false); }
    void resetAnimatedAction() { reset(true); }
    void doneAction();
    void cancelAction();

    double scale() const { return scale_; }
    double minimumScale = 1;
    double maximumScale = 10;
    unsigned gestureCount() const { return gestureCount_; }
    TransformedImageView* imageView() const { return imageView_; }
    ImageEditorFrameView* frameView() const { return frameView_; }
    bool acceptsTouches() const { return touchesEnabled_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Gesture handlers (the recognisers call them; tests may too).
    void handlePan(PanGestureRecognizer& recognizer);
    void handlePinch(PinchGestureRecognizer& recognizer);
    void handleTap(TapGestureRecognizer& recognizer);
    void adjustImageFrame();

  private:
    bool handleGestureState(int state);
    void updateCropRect();
    void animateTransform(const QTransform& to, int millis, std::function<void()> finished = {});
    void updateTouchCenter(const GestureRecognizer& recognizer);
    ProgressHud* hud();

    QImage sourceImage_;
    QImage previewImage_;
    DoneCallback doneCallback_;
    QSizeF cropSize_;
    QRectF cropRect_;
    TransformedImageView* imageView_ = nullptr;
    ImageEditorFrameView* frameView_ = nullptr;
    double scale_ = 1;
    unsigned gestureCount_ = 0;
    QPointF touchCenter_;
    QPointF scaleCenter_;
    bool touchesEnabled_ = true;
    bool rendering_ = false;
    bool panActive_ = false;
    bool pinchActive_ = false;
    QPointer<ProgressHud> HUD;
    QPointer<QVariantAnimation> animation_;
    PanGestureRecognizer* panRecognizer = nullptr;
    PinchGestureRecognizer* pinchRecognizer = nullptr;
    TapGestureRecognizer* tapRecognizer = nullptr;
};
