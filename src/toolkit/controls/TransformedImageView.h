#pragma once

#include <QImage>
#include <QTransform>
#include <QWidget>

// An image view as the phone lays one out: a size (its bounds), a centre in its parent and an
// affine transform about that centre that carries moving and zooming. It stretches its image
// to its bounds. Drawn by the widget it lives in (`canvas`), which it repaints on change.
class TransformedImageView : public QWidget {
    Q_OBJECT
  public:
    explicit TransformedImageView(QWidget* canvas);

    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    QSizeF boundsSize() const { return bounds_; }
    QPointF center() const { return center_; }
    const QTransform& viewTransform() const { return transform_; }
    void setViewTransform(const QTransform& transform);
    // Sets size and centre with the identity transform.
    void setFrameWithIdentity(const QRectF& frame);
    // The rectangle the transformed bounds cover in the canvas.
    QRectF frameRect() const;
    // A canvas point in the view's own (bounds) coordinates and back.
    QPointF fromCanvas(const QPointF& point) const;
    QPointF toCanvas(const QPointF& point) const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    QTransform mapping() const;
    QImage image_;
    QSizeF bounds_;
    QPointF center_;
    QTransform transform_;
};
