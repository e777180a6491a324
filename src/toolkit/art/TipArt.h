#pragma once

#include <QColor>
#include <QPixmap>

// The coach marks' art, drawn for the size asked and the screen's pixel density, so it stays
// crisp at any scale: an opaque rounded bubble, and the tail that joins the bubble to what
// the tip names.
class TipArt {
  public:
    static constexpr double kRadius = 12;
    static constexpr double kTailHalfWidth = 8;

    static QColor bubbleColour();
    static QPixmap bubble(const QSize& points, qreal pixelRatio);
    // A tail in a picture of the size: its point at (pointX, pointY), its base on the line
    // y = baseY between baseMinX and baseMaxX, as near the point as that allows; the base
    // runs on into the bubble by a few points, so the two join without a seam.
    struct Tail {
        double pointX;
        double pointY;
        double baseY;
        double baseMinX;
        double baseMaxX;
    };
    static QPixmap tail(const QSize& points, const Tail& tail, qreal pixelRatio);
    // The same drawn into a painter (the named pictures use them).
    static void paintBubble(QPainter& painter, const QSizeF& size);
    static void paintTail(QPainter& painter, const Tail& tail);
};
