/*
 * Holds a fixed catalogue of vector drawings keyed by resource name and turns any entry into a
 * transparent raster on demand. catalogue() builds the map from name to a natural point size and a
 * drawing function once, on first use. All three public functions read that map: forName paints at
 * kScale times the stored size, pixmap paints at a size and pixel ratio the caller chooses, and
 * names lists the keys. Every drawing lays itself out as fractions of the size it is handed, so
 * one function serves both rasterisers. pair() registers the "_n" and "_h" entries that share one
 * drawing.
 */
#include "toolkit/art/IconArt.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <functional>
#include <map>

#include "toolkit/art/Fonts.h"
#include "toolkit/art/TipArt.h"

namespace {

// Pixels per point in forName; for example, a 44-point bar button comes out as an 88×88 image.
constexpr int kScale = 2;
// The accent colour, used by the pills, the tick disc, the arrow and the lower end of the nav bar
// gradient.
const QColor kPink(0xD0, 0x24, 0x6C);
const QColor kLightPink(0xF8, 0x8B, 0xB5);

using Draw = std::function<void(QPainter&, const QSizeF&, bool pressed)>;

// One catalogue entry. points is the natural size that forName uses, and draw must fill whatever
// size it is given, measured in points.
struct Art {
    QSize points;
    Draw draw;
};

// Round caps and joins soften the ends and corners of the short polylines at small sizes.
QPen stroke(const QColor& colour, double width) {
    return QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// White glyphs dim when pressed.
QColor glyphColour(bool pressed) {
    // An alpha of 140 out of 255 gives roughly 55 % opacity for the pressed state.
    return pressed ? QColor(255, 255, 255, 140) : Qt::white;
}

// Fonts come from getFontWith with the bold flag first, so every label in this file shares that
// source.
QFont textFont(int pixelSize, bool bold) {
    return getFontWith(bold, pixelSize);
}

// The box is inset by 1 point so a 1.5-point border is not clipped at the edges. A corner radius
// of half the height minus 1 makes both ends fully round: a 48-point pill gets radius 23 and label
// pixel size int(48 × 0.4) = 19. A transparent border means no pen at all.
void pill(QPainter& p, const QSizeF& s, const QColor& fill, const QColor& text,
          const QString& label, const QColor& border = Qt::transparent) {
    p.setPen(border == Qt::transparent ? Qt::NoPen : QPen(border, 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(QPointF(1, 1), s - QSizeF(2, 2)), s.height() / 2 - 1,
                      s.height() / 2 - 1);
    p.setPen(text);
    p.setFont(textFont(static_cast<int>(s.height() * 0.4), true));
    p.drawText(QRectF(QPointF(0, 0), s), Qt::AlignCenter, label);
}

// Two mirrored cubics run from the bottom tip at c.y + 0.75r up to the notch at c.y − 0.45r, with
// y pointing down. Their control points reach ±1.6r, so the drawn outline is narrower than its
// control points suggest.
QPainterPath heart(const QPointF& c, double r) {
    QPainterPath path;
    path.moveTo(c.x(), c.y() + r * 0.75);
    path.cubicTo(c.x() - r * 1.6, c.y() - r * 0.2, c.x() - r * 0.6, c.y() - r * 1.25, c.x(),
                 c.y() - r * 0.45);
    path.cubicTo(c.x() + r * 0.6, c.y() - r * 1.25, c.x() + r * 1.6, c.y() - r * 0.2, c.x(),
                 c.y() + r * 0.75);
    return path;
}

// A heart filling the box (the like buttons show it at its own size).
QPainterPath heartIn(const QRectF& box) {
    // The unit heart is measured by its real bounding rect and scaled uniformly by the smaller of
    // the two ratios, so it keeps its shape in a box that is not square. With QTransform the last
    // call applies to points first: the heart is centred on the origin, then scaled, then moved to
    // the box centre.
    const QPainterPath unit = heart(QPointF(0, 0), 1);
    const QRectF bounds = unit.boundingRect();
    const double scale = std::min(box.width() / bounds.width(), box.height() / bounds.height());
    QTransform fit;
    fit.translate(box.center().x(), box.center().y());
    fit.scale(scale, scale);
    fit.translate(-bounds.center().x(), -bounds.center().y());
    return fit.map(unit);
}

// The dark disc under a button that stands on a picture.
void disc(QPainter& p, const QSizeF& s) {
    // The alpha is 80 of 255. Both radii are 0.36 of the width, so the disc stays a circle even in
    // a box that is not square; on a 44-point box the radius is 15.84.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 80));
    p.drawEllipse(QPointF(s.width() / 2, s.height() / 2), s.width() * 0.36, s.width() * 0.36);
}

// A function-local static, filled once by the lambda on first use; C++ makes that first
// initialisation thread-safe. Because it is a std::map keyed by QString, names() returns the names
// in sorted order.
const std::map<QString, Art>& catalogue() {
    static const std::map<QString, Art> arts = [] {
        std::map<QString, Art> a;
        // Registers base_n and base_h with the same size. Each stored lambda ignores the pressed
        // argument it receives and passes a fixed false or true instead, so "_h" draws its pressed
        // state even though forName and pixmap always pass false.
        auto pair = [&a](const QString& base, QSize points, const Draw& draw) {
            a[base + QStringLiteral("_n")] = {
                points, [draw](QPainter& p, const QSizeF& s, bool) { draw(p, s, false); }};
            a[base + QStringLiteral("_h")] = {
                points, [draw](QPainter& p, const QSizeF& s, bool) { draw(p, s, true); }};
        };
        // The 44×44-point box shared by the bar-style buttons.
        const QSize bar(44, 44);
        // Three points form a chevron pointing left, with its tip at 0.38 of the width.
        pair(QStringLiteral("btn_navBack"), bar, [](QPainter& p, const QSizeF& s, bool pressed) {
            p.setPen(stroke(glyphColour(pressed), 3));
            p.drawPolyline(QPolygonF({QPointF(s.width() * 0.58, s.height() * 0.28),
                                      QPointF(s.width() * 0.38, s.height() * 0.5),
                                      QPointF(s.width() * 0.58, s.height() * 0.72)}));
        });
        pair(QStringLiteral("btn_close"), bar, [](QPainter& p, const QSizeF& s, bool pressed) {
            p.setPen(stroke(glyphColour(pressed), 3));
            // The diagonals run between 0.32 and 0.68 of the width, which is 14.08 to 29.92 on a
            // 44-point box, so the cross is centred.
            const double a = s.width() * 0.32, b = s.width() * 0.68;
            p.drawLine(QPointF(a, a), QPointF(b, b));
            p.drawLine(QPointF(b, a), QPointF(a, b));
        });
        pair(QStringLiteral("btn_navCollection"), bar,
             [](QPainter& p, const QSizeF& s, bool pressed) {
                 // A letter tray: what the user collected.
                 p.setPen(stroke(glyphColour(pressed), 2.6));
                 const double w = s.width(), h = s.height();
                 QPainterPath tray;
                 tray.moveTo(w * 0.24, h * 0.5);
                 tray.lineTo(w * 0.3, h * 0.28);
                 tray.lineTo(w * 0.7, h * 0.28);
                 tray.lineTo(w * 0.76, h * 0.5);
                 tray.lineTo(w * 0.76, h * 0.72);
                 tray.lineTo(w * 0.24, h * 0.72);
                 tray.closeSubpath();
                 p.drawPath(tray);
                 p.drawPolyline(QPolygonF({QPointF(w * 0.24, h * 0.5), QPointF(w * 0.4, h * 0.5),
                                           QPointF(w * 0.44, h * 0.58), QPointF(w * 0.56, h * 0.58),
                                           QPointF(w * 0.6, h * 0.5), QPointF(w * 0.76, h * 0.5)}));
             });
        pair(QStringLiteral("btn_navWriteSecret"), bar,
             [](QPainter& p, const QSizeF& s, bool pressed) {
                 p.setPen(stroke(glyphColour(pressed), 2.6));
                 const double w = s.width(), h = s.height();
                 p.drawPolygon(QPolygonF({QPointF(w * 0.3, h * 0.7), QPointF(w * 0.34, h * 0.56),
                                          QPointF(w * 0.62, h * 0.28), QPointF(w * 0.72, h * 0.38),
                                          QPointF(w * 0.44, h * 0.66)}));
                 p.drawLine(QPointF(w * 0.56, h * 0.34), QPointF(w * 0.66, h * 0.44));
             });
        pair(QStringLiteral("btn_navSet"), bar, [](QPainter& p, const QSizeF& s, bool pressed) {
            p.setPen(stroke(glyphColour(pressed), 2.4));
            const QPointF c(s.width() / 2, s.height() / 2);
            QPainterPath gear;
            // Sixteen vertices at 22.5° steps alternate between radii of 0.28 and 0.22 of the
            // width, which gives an outline with eight teeth. The first vertex starts the path and
            // the rest extend it.
            for (int i = 0; i < 16; ++i) {
                const double r = (i % 2 ? 0.22 : 0.28) * s.width();
                const double a = i * M_PI / 8;
                const QPointF point = c + QPointF(std::cos(a) * r, std::sin(a) * r);
                if (i == 0)
                    gear.moveTo(point);
                else
                    gear.lineTo(point);
            }
            gear.closeSubpath();
            p.drawPath(gear);
            // A small ring of radius 0.08 of the width marks the hub.
            p.drawEllipse(c, s.width() * 0.08, s.width() * 0.08);
        });
        pair(QStringLiteral("btn_photo"), bar, [](QPainter& p, const QSizeF& s, bool pressed) {
            p.setPen(stroke(glyphColour(pressed), 2.4));
            const double w = s.width(), h = s.height();
            p.drawRoundedRect(QRectF(w * 0.22, h * 0.34, w * 0.56, h * 0.38), 4, 4);
            p.drawLine(QPointF(w * 0.4, h * 0.34), QPointF(w * 0.44, h * 0.26));
            p.drawLine(QPointF(w * 0.44, h * 0.26), QPointF(w * 0.56, h * 0.26));
            p.drawLine(QPointF(w * 0.56, h * 0.26), QPointF(w * 0.6, h * 0.34));
            p.drawEllipse(QPointF(w * 0.5, h * 0.53), w * 0.1, w * 0.1);
        });
        // This entry has no "_h" partner and is always white. Qt arc angles are in sixteenths of a
        // degree, counter-clockwise from three o'clock. The two 150° arcs, from 30° and from 210°,
        // leave gaps at 0–30° and 180–210°, and the polyline adds an arrowhead beside one gap.
        a[QStringLiteral("btn_change_n")] = {
            bar, [](QPainter& p, const QSizeF& s, bool) {
                p.setPen(stroke(Qt::white, 2.6));
                const QRectF ring(s.width() * 0.28, s.height() * 0.28, s.width() * 0.44,
                                  s.height() * 0.44);
                p.drawArc(ring, 30 * 16, 150 * 16);
                p.drawArc(ring, 210 * 16, 150 * 16);
                p.drawPolyline(QPolygonF({QPointF(s.width() * 0.66, s.height() * 0.24),
                                          QPointF(s.width() * 0.7, s.height() * 0.36),
                                          QPointF(s.width() * 0.58, s.height() * 0.38)}));
            }};
        a[QStringLiteral("btn_cellShare_n")] = {
            bar, [](QPainter& p, const QSizeF& s, bool) {
                // The disc goes down first so the white glyph stays readable over any picture
                // beneath it.
                disc(p, s);
                p.setPen(stroke(Qt::white, 2.2));
                const double w = s.width(), h = s.height();
                p.drawPolyline(
                    QPolygonF({QPointF(w * 0.38, h * 0.44), QPointF(w * 0.3, h * 0.44),
                               QPointF(w * 0.3, h * 0.72), QPointF(w * 0.7, h * 0.72),
                               QPointF(w * 0.7, h * 0.44), QPointF(w * 0.62, h * 0.44)}));
                p.drawLine(QPointF(w * 0.5, h * 0.58), QPointF(w * 0.5, h * 0.26));
                p.drawPolyline(QPolygonF({QPointF(w * 0.42, h * 0.34), QPointF(w * 0.5, h * 0.26),
                                          QPointF(w * 0.58, h * 0.34)}));
            }};
        // The hearts fill their 20-point box: a tip shows one over the row's own.
        const QSize heartBox(20, 20);
        // The filled heart is inset by 0.5 and 1 points, while the outline below is inset by 1.5
        // and 2. That extra margin covers half of its 2-point pen, so the stroke stays inside the
        // 20-point box.
        a[QStringLiteral("btn_support_yes")] = {
            heartBox, [](QPainter& p, const QSizeF& s, bool) {
                p.setPen(Qt::NoPen);
                p.setBrush(kLightPink);
                p.drawPath(heartIn(QRectF(QPointF(0, 0), s).adjusted(0.5, 1, -0.5, -1)));
            }};
        a[QStringLiteral("btn_support_no")] = {
            heartBox, [](QPainter& p, const QSizeF& s, bool) {
                p.setPen(stroke(Qt::white, 2));
                p.setBrush(Qt::NoBrush);
                p.drawPath(heartIn(QRectF(QPointF(0, 0), s).adjusted(1.5, 2, -1.5, -2)));
            }};
        a[QStringLiteral("btn_comment_n")] = {
            bar, [](QPainter& p, const QSizeF& s, bool) {
                // A speech bubble: the comment button of a secret.
                const double w = s.width(), h = s.height();
                p.setPen(stroke(Qt::white, 2.4));
                p.drawRoundedRect(QRectF(w * 0.26, h * 0.3, w * 0.48, h * 0.34), 5, 5);
                p.drawPolyline(QPolygonF({QPointF(w * 0.38, h * 0.64), QPointF(w * 0.34, h * 0.76),
                                          QPointF(w * 0.5, h * 0.64)}));
            }};
        a[QStringLiteral("btn_more_n")] = {
            bar, [](QPainter& p, const QSizeF& s, bool) {
                // Three dots: a secret's other actions.
                disc(p, s);
                p.setPen(Qt::NoPen);
                p.setBrush(Qt::white);
                // Three dots 7 points apart horizontally, each with radius 2.4, centred on the
                // box.
                for (int i = -1; i <= 1; ++i)
                    p.drawEllipse(QPointF(s.width() / 2 + i * 7, s.height() / 2), 2.4, 2.4);
            }};
        a[QStringLiteral("btn_comment_like")] = {
            QSize(24, 24), [](QPainter& p, const QSizeF& s, bool) {
                // Not liked yet: an outline, so the filled "btn_support_yes" reads as liked.
                p.setPen(stroke(QColor(0xB4, 0xB4, 0xB4), 1.6));
                p.setBrush(Qt::NoBrush);
                // This calls heart() directly rather than heartIn. A radius of 0.33 of the width
                // is 7.92 on the 24-point box, so this heart does not fill its box.
                p.drawPath(heart(QPointF(s.width() / 2, s.height() / 2), s.width() * 0.33));
            }};
        a[QStringLiteral("btn_comment_lock")] = {
            QSize(16, 18), [](QPainter& p, const QSizeF& s, bool) {
                const QColor grey(0x99, 0x99, 0x99);
                p.setPen(stroke(grey, 1.6));
                // The shackle is the upper half of an ellipse, 0° to 180°. The body starts at 0.4
                // of the height, above the ellipse's lower bound of 0.56, so the shackle's ends
                // disappear into it.
                p.drawArc(
                    QRectF(s.width() * 0.25, s.height() * 0.06, s.width() * 0.5, s.height() * 0.5),
                    0, 180 * 16);
                p.setPen(Qt::NoPen);
                p.setBrush(grey);
                p.drawRoundedRect(
                    QRectF(s.width() * 0.12, s.height() * 0.4, s.width() * 0.76, s.height() * 0.54),
                    2, 2);
            }};
        pair(QStringLiteral("btn_ok"), QSize(250, 48),
             [](QPainter& p, const QSizeF& s, bool pressed) {
                 // darker(120) divides the brightness by 1.2 for the pressed state.
                 pill(p, s, pressed ? kPink.darker(120) : kPink, Qt::white,
                      QStringLiteral("我知道了"));
             });
        pair(QStringLiteral("btn_logoutYes"), QSize(124, 40),
             [](QPainter& p, const QSizeF& s, bool pressed) {
                 pill(p, s, pressed ? kPink.darker(120) : kPink, Qt::white, QStringLiteral("退出"));
             });
        pair(QStringLiteral("btn_logoutNo"), QSize(124, 40),
             [](QPainter& p, const QSizeF& s, bool pressed) {
                 // The white pill with a pink label and a light pink border turns light grey when
                 // pressed.
                 pill(p, s, pressed ? QColor(0xF2, 0xF2, 0xF2) : Qt::white, kPink,
                      QStringLiteral("再想想"), kLightPink);
             });
        a[QStringLiteral("img_littleMark")] = {
            QSize(64, 64), [](QPainter& p, const QSizeF& s, bool) {
                // Done: a white tick on the accent's disc.
                p.setPen(Qt::NoPen);
                p.setBrush(kPink);
                p.drawEllipse(QRectF(QPointF(2, 2), s - QSizeF(4, 4)));
                // The tick's pen width scales with the box: 0.09 × 64 = 5.76 points.
                p.setPen(stroke(Qt::white, s.width() * 0.09));
                p.drawPolyline(QPolygonF({QPointF(s.width() * 0.28, s.height() * 0.52),
                                          QPointF(s.width() * 0.44, s.height() * 0.67),
                                          QPointF(s.width() * 0.73, s.height() * 0.36)}));
            }};
        a[QStringLiteral("img_swipe")] = {QSize(200, 25), [](QPainter& p, const QSizeF& s, bool) {
                                              // A translucent black pill; its label size works out
                                              // to int(25 × 0.4) = 10 pixels.
                                              pill(p, s, QColor(0, 0, 0, 110), Qt::white,
                                                   QStringLiteral("‹  左右滑动切换背景  ›"));
                                          }};
        // The bubble's drawing lives in TipArt, and this entry only supplies its 40×40 size.
        a[QStringLiteral("img_tipsBG")] = {
            QSize(40, 40), [](QPainter& p, const QSizeF& s, bool) { TipArt::paintBubble(p, s); }};
        // Tails that join a tip's bubble to what it names: up from its top, down from its foot.
        a[QStringLiteral("img_tipsStand_up")] = {
            QSize(40, 28), [](QPainter& p, const QSizeF& s, bool) {
                // Both tails pass the box's centre x and its full width. They differ in their
                // second and third values, which swap between the top and the foot of the box.
                TipArt::paintTail(p, {s.width() / 2, 2, s.height() - 8, 0, s.width()});
            }};
        a[QStringLiteral("img_tipsPointer")] = {
            QSize(36, 28), [](QPainter& p, const QSizeF& s, bool) {
                TipArt::paintTail(p, {s.width() / 2, s.height() - 2, 8, 0, s.width()});
            }};
        a[QStringLiteral("img_navBar")] = {QSize(320, 64), [](QPainter& p, const QSizeF& s, bool) {
                                               // The vertical gradient runs from a lighter pink at
                                               // the top to the accent at the bottom, across the
                                               // whole box.
                                               QLinearGradient bar(0, 0, 0, s.height());
                                               bar.setColorAt(0, QColor(0xE0, 0x3A, 0x7E));
                                               bar.setColorAt(1, kPink);
                                               p.fillRect(QRectF(QPointF(0, 0), s), bar);
                                           }};
        a[QStringLiteral("img_arrow")] = {
            QSize(18, 16), [](QPainter& p, const QSizeF& s, bool) {
                // The pointer beside the field being edited.
                p.setPen(Qt::NoPen);
                p.setBrush(kPink);
                // The shaft spans 30–70 % of the height up to 55 % of the width, and the head
                // reaches the right edge, with a 1-point margin all round.
                p.drawPolygon(QPolygonF(
                    {QPointF(1, s.height() * 0.3), QPointF(s.width() * 0.55, s.height() * 0.3),
                     QPointF(s.width() * 0.55, 1), QPointF(s.width() - 1, s.height() / 2),
                     QPointF(s.width() * 0.55, s.height() - 1),
                     QPointF(s.width() * 0.55, s.height() * 0.7), QPointF(1, s.height() * 0.7)}));
            }};
        // The four ways of sharing: a coloured disc with a white glyph each.
        const QSize disc(50, 50);
        auto shareIcon = [&a, disc](const QString& name, const QColor& colour,
                                    const std::function<void(QPainter&, const QSizeF&)>& glyph) {
            // Each share icon is a coloured circle inset by 1 point with its glyph painted on top;
            // the glyph receives the same size.
            a[name] = {disc, [colour, glyph](QPainter& p, const QSizeF& s, bool) {
                           p.setPen(Qt::NoPen);
                           p.setBrush(colour);
                           p.drawEllipse(QRectF(QPointF(1, 1), s - QSizeF(2, 2)));
                           glyph(p, s);
                       }};
        };
        auto twoBubbles = [](QPainter& p, const QSizeF& s) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(
                QRectF(s.width() * 0.2, s.height() * 0.26, s.width() * 0.4, s.height() * 0.32));
            // The second bubble has an alpha of 200 and overlaps the first, so the overlap stays
            // visible.
            p.setBrush(QColor(255, 255, 255, 200));
            p.drawEllipse(
                QRectF(s.width() * 0.42, s.height() * 0.42, s.width() * 0.38, s.height() * 0.3));
        };
        shareIcon(QStringLiteral("btn_share_wechat"), QColor(0x2D, 0xB9, 0x5B), twoBubbles);
        shareIcon(QStringLiteral("btn_share_circle"), QColor(0x3A, 0x9B, 0xD9),
                  [](QPainter& p, const QSizeF& s) {
                      p.setPen(stroke(Qt::white, 3));
                      p.setBrush(Qt::NoBrush);
                      const QRectF ring(s.width() * 0.26, s.height() * 0.26, s.width() * 0.48,
                                        s.height() * 0.48);
                      // Six 40° arcs placed 60° apart leave six 20° gaps around the ring.
                      for (int i = 0; i < 6; ++i)
                          p.drawArc(ring, i * 60 * 16, 40 * 16);
                  });
        shareIcon(QStringLiteral("btn_share_weibo"), QColor(0xE6, 0x16, 0x2D),
                  [](QPainter& p, const QSizeF& s) {
                      p.setPen(Qt::NoPen);
                      p.setBrush(Qt::white);
                      p.drawEllipse(QRectF(s.width() * 0.22, s.height() * 0.34, s.width() * 0.5,
                                           s.height() * 0.38));
                      // Painting in the disc's own red makes this ellipse read as a hole, so it
                      // must match the colour passed to shareIcon.
                      p.setBrush(QColor(0xE6, 0x16, 0x2D));
                      p.drawEllipse(QRectF(s.width() * 0.36, s.height() * 0.46, s.width() * 0.16,
                                           s.height() * 0.14));
                      p.setPen(stroke(Qt::white, 2.5));
                      p.setBrush(Qt::NoBrush);
                      p.drawArc(QRectF(s.width() * 0.56, s.height() * 0.2, s.width() * 0.24,
                                       s.height() * 0.24),
                                -20 * 16, 110 * 16);
                  });
        shareIcon(QStringLiteral("btn_share_message"), kLightPink,
                  [](QPainter& p, const QSizeF& s) {
                      p.setPen(Qt::NoPen);
                      p.setBrush(Qt::white);
                      p.drawRoundedRect(QRectF(s.width() * 0.24, s.height() * 0.28,
                                               s.width() * 0.52, s.height() * 0.36),
                                        5, 5);
                      p.drawPolygon(QPolygonF({QPointF(s.width() * 0.34, s.height() * 0.6),
                                               QPointF(s.width() * 0.46, s.height() * 0.6),
                                               QPointF(s.width() * 0.32, s.height() * 0.74)}));
                  });
        return a;
    }();
    return arts;
}

}  // namespace

// An unknown name gives a null QImage. Scaling the painter by kScale lets each drawing keep
// working in points while filling twice as many pixels.
QImage IconArt::forName(const QString& name) {
    const auto it = catalogue().find(name);
    if (it == catalogue().end()) return {};
    const QSize pixels = it->second.points * kScale;
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    // The transparent fill gives the icon a clear background outside its shapes.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(kScale, kScale);
    it->second.draw(painter, QSizeF(it->second.points), false);
    return image;
}

// An unknown name or an empty size gives a null pixmap. The ratio is held at 1 or more, so 0.5 is
// treated as 1. With setDevicePixelRatio the painter works in points without an explicit scale:
// 20×20 points at ratio 3 become a 60×60-pixel pixmap, with the size rounded by toSize.
QPixmap IconArt::pixmap(const QString& name, const QSizeF& points, qreal pixelRatio) {
    const auto it = catalogue().find(name);
    if (it == catalogue().end() || points.isEmpty()) return {};
    const qreal ratio = std::max<qreal>(1, pixelRatio);
    QPixmap pixmap((points * ratio).toSize());
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    it->second.draw(painter, points, false);
    return pixmap;
}

// The list includes both halves of each pair, in the map's sorted order.
QStringList IconArt::names() {
    QStringList list;
    for (const auto& [name, art] : catalogue())
        list << name;
    return list;
}
