/*
 * Draws a white rounded panel and stacks fixed-height buttons in a zero-margin vertical layout.
 * The constructor sizes the panel to width by buttons × 52 and writes one style sheet whose first
 * and last rules round the pressed background to the corner radius. addButton tags each button
 * first, middle or last by its position. paintEvent fills the rounded shape and draws a rule at
 * each row boundary. Both derive the row count from height, so they rely on the panel keeping the
 * height the constructor gave it.
 */
#include "panels/MenuPanel.h"

#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "toolkit/art/Fonts.h"

namespace {
constexpr int kButtonHeight = 52;
constexpr int kRuleInset = 16;
const QColor kRule(0xF3, 0xD4, 0xE0);
}  // namespace

MenuPanel::MenuPanel(int width, int buttons, int cornerRadius, QWidget* parent)
    : QWidget(parent), cornerRadius_(cornerRadius) {
    // For example, three buttons give a height of 156.
    resize(width, buttons * kButtonHeight);
    // The first and last buttons' pressed look follows the panel's corners.
    setStyleSheet(QStringLiteral("QPushButton { color: #D0246C; border: none;"
                                 " background: transparent; }"
                                 "QPushButton:pressed { background: #FCE9F1; }"
                                 "QPushButton[place=\"first\"] { border-top-left-radius: %1px;"
                                 " border-top-right-radius: %1px; }"
                                 "QPushButton[place=\"last\"] { border-bottom-left-radius: %1px;"
                                 " border-bottom-right-radius: %1px; }")
                      .arg(cornerRadius));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

QPushButton* MenuPanel::addButton(const QString& name, const QString& title, int fontSize) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(name);
    button->setAccessibleName(title);
    button->setFont(getFontWith(false, fontSize));
    button->setFixedHeight(kButtonHeight);
    const int count = layout()->count();
    const int rows = height() / kButtonHeight;
    // count is the number of buttons already added, and rows is the height divided by 52, so three
    // rows give first, middle and last; with a single row, count 0 yields first, and the last rule
    // never applies.
    button->setProperty("place", count == 0 ? "first" : count == rows - 1 ? "last" : "middle");
    layout()->addWidget(button);
    return button;
}

void MenuPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath panel;
    panel.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
    painter.fillPath(panel, Qt::white);
    // Thin rules between the rows only: none above the first or under the last.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A pen width of 0 is a cosmetic one-pixel pen, and with antialiasing off the rule stays on a
    // single pixel row.
    painter.setPen(QPen(kRule, 0));
    const int rows = height() / kButtonHeight;
    for (int row = 1; row < rows; ++row) {
        const int y = row * kButtonHeight;
        // Each rule is inset 16 on both sides; with three rows, rules fall at y 52 and 104.
        painter.drawLine(kRuleInset, y, width() - 1 - kRuleInset, y);
    }
}
