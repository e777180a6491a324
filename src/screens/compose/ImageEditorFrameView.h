#pragma once

#include <QImage>
#include <QWidget>

class QLabel;

// The editor's overlay: black at 0.7 opacity everywhere but the crop square, which is clear
// and outlined in half-transparent white, so the photo shows at full strength inside it.
class ImageEditorFrameView : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kOpacity = 0.7;

    explicit ImageEditorFrameView(QWidget* parent = nullptr);
    void setCropRect(const QRectF& cropRect);
    const QRectF& cropRect() const { return cropRect_; }
    QLabel* imageView() const { return imageView_; }
    // The drawn mask (before the overlay's opacity).
    const QImage& mask() const { return mask_; }

  private:
    QRectF cropRect_;
    QLabel* imageView_ = nullptr;
    QImage mask_;
};
