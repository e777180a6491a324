/*
 * A label that paints its own text. The lines come from TextLayout's cached balanced layout, cut
 * to as many as fit, with an ellipsis on the last line kept. The block is placed by the vertical
 * alignment flags, and each line by the horizontal ones. When shadow_ is a valid colour, each line
 * is first drawn in it 1 point lower.
 */
#include "toolkit/controls/BalancedLabel.h"

#include <QPainter>

#include "toolkit/art/TextLayout.h"

BalancedLabel::BalancedLabel(QWidget* parent) : QLabel(parent) {
    setWordWrap(true);
}

QStringList BalancedLabel::lines() const {
    return TextLayout::balancedLines(text(), font(), contentsRect().width());
}

void BalancedLabel::paintEvent(QPaintEvent*) {
    const QRect box = contentsRect();
    QStringList shown = lines();
    const QFontMetricsF metrics(font());
    const double lineHeight = metrics.lineSpacing();
    // At least one line: a 50-point box with 20-point spacing shows 2.
    const int fitting = std::max(1, static_cast<int>(box.height() / lineHeight));
    if (shown.size() > fitting) {
        // Too long for the card: the last line that fits ends in an ellipsis.
        const QString rest = shown.mid(fitting - 1).join(QString());
        shown = shown.mid(0, fitting);
        shown.last() = metrics.elidedText(rest, Qt::ElideRight, box.width());
    }
    const double height = shown.size() * lineHeight;
    double top = box.top();
    if (alignment() & Qt::AlignVCenter) top += (box.height() - height) / 2;
    if (alignment() & Qt::AlignBottom) top += box.height() - height;
    const Qt::Alignment across = alignment() & Qt::AlignHorizontal_Mask;

    QPainter painter(this);
    painter.setFont(font());
    for (const QString& line : shown) {
        const QRectF row(box.left(), top, box.width(), lineHeight);
        if (shadow_.isValid()) {
            painter.setPen(shadow_);
            // The shadow goes down first so that the text paints over it.
            painter.drawText(row.translated(0, 1), across | Qt::AlignVCenter, line);
        }
        painter.setPen(palette().color(foregroundRole()));
        painter.drawText(row, across | Qt::AlignVCenter, line);
        top += lineHeight;
    }
}
