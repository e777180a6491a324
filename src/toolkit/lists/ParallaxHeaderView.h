#pragma once

#include <QSize>
#include <QWidget>

class QLabel;
class RemoteImageView;

// A table's header picture with a line of text and an origin label over it. Told of every
// scroll of its table: pulled down, the picture fills the header as the table stretches it
// (it zooms); scrolled up, the picture slides at half the rows' speed and darkens.
class ParallaxHeaderView : public QWidget {
    Q_OBJECT
  public:
    static constexpr double kMaxShade = 0.55;

    explicit ParallaxHeaderView(const QSize& size, QWidget* parent = nullptr);

    RemoteImageView* imageView() const { return imageView_; }
    QLabel* textLabel() const { return textLabel_; }
    QLabel* originLabel() const { return originLabel_; }
    void setText(const QString& text);
    void setOriginText(const QString& text);

    // The table's offset less its pull: negative while the rows are pulled down.
    void layoutHeaderViewForScrollViewOffset(double offsetY);
    // How much larger than at rest the picture is drawn (1 at rest).
    double zoom() const;
    // How dark the picture is drawn, 0 to kMaxShade.
    double shade() const { return shade_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    void layoutContents();

    QSize restSize_;
    double offsetY_ = 0;
    double shade_ = 0;
    RemoteImageView* imageView_;
    QWidget* shadeView_;
    QLabel* textLabel_;
    QLabel* originLabel_;
};
