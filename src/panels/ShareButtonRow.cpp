/*
 * Lays out four fixed share ways in 64-point slots, each a 50-point icon with a grey caption under
 * it. The caller's names become the buttons' object names, and button() returns them by index.
 */
#include "panels/ShareButtonRow.h"

#include <QLabel>
#include <QPushButton>
#include <array>

#include "toolkit/art/Fonts.h"
#include "toolkit/art/Images.h"

namespace {

struct Way {
    const char* image;
    const char* name;
};

const std::array<Way, 4> kWays{{
    {"btn_share_wechat", "微信好友"},
    {"btn_share_circle", "朋友圈"},
    {"btn_share_weibo", "微博"},
    {"btn_share_message", "短信"},
}};

}  // namespace

ShareButtonRow::ShareButtonRow(const QStringList& buttonNames, QWidget* parent) : QWidget(parent) {
    // The icon is inset 7 to centre it in its slot, and the caption spans the whole slot. Worked:
    // the third way's caption starts at x 128 and its icon at 135.
    const int slot = 64;
    resize(slot * static_cast<int>(kWays.size()), kHeight);
    for (std::size_t i = 0; i < kWays.size(); ++i) {
        const int x = static_cast<int>(i) * slot;
        auto* button = new QPushButton(this);
        // QStringList::value gives an empty name when fewer than four names are passed.
        button->setObjectName(buttonNames.value(static_cast<int>(i)));
        button->setGeometry(x + 7, 0, 50, 50);
        button->setIcon(QIcon(imageNamed(QString::fromLatin1(kWays[i].image))));
        button->setIconSize(QSize(50, 50));
        button->setFlat(true);
        button->setCursor(Qt::PointingHandCursor);
        button->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
        auto* name = new QLabel(QString::fromUtf8(kWays[i].name), this);
        name->setGeometry(x, 54, slot, 20);
        name->setAlignment(Qt::AlignCenter);
        name->setFont(getFontWith(false, 12));
        name->setStyleSheet(QStringLiteral("color: #666666;"));
        buttons_.push_back(button);
    }
}

QPushButton* ShareButtonRow::button(int index) const {
    // at() throws std::out_of_range for an index outside 0 to 3.
    return buttons_.at(static_cast<std::size_t>(index));
}
