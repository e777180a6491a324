/*
 * Builds the settings menu in a 320×400 area: a white rounded card of six 50-high rows, a separate
 * outlined clear-traces button under it, and a caption below. Each row and the clear button is a
 * QPushButton made by addEntry and connected to a member-function action, and each action runs one
 * of the opener's std::function handlers. FAQ, feedback and password first slide the view to
 * kSlideToY; when the parent is a ShareBlurView, the overlay is removed once the slide ends.
 * Invite, rating, logout and clear leave the menu where it is.
 */
#include "panels/NavSettingAppearView.h"

#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

#include "panels/ShareBlurView.h"
#include "platform/Analytics.h"
#include "toolkit/art/Fonts.h"

namespace {

// The card and every row share this x and width, so the buttons sit exactly over the card.
constexpr int kCardX = 20;
constexpr int kCardWidth = 280;
constexpr int kRowHeight = 50;
// Six rows of 50 make the card 300 high; the clear button and the caption are placed from that
// height.
constexpr int kCardRows = 6;

// An unset handler makes the press do nothing.
void run(const std::function<void()>& handler) {
    if (handler) handler();
}

void logEvent(const char* id) {
    Analytics::shared().event(QString::fromLatin1(id));
}

}  // namespace

NavSettingAppearView::NavSettingAppearView(QWidget* parent)
    : QWidget(parent), commitLabel_(new QLabel(this)) {
    setObjectName(QStringLiteral("navSettingAppear"));
    resize(320, 400);

    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("menuCard"));
    // The card is only a background. The buttons are siblings placed over it, not its children,
    // and they are created later, so they stack above it.
    card->setGeometry(kCardX, 0, kCardWidth, kCardRows * kRowHeight);
    card->setAttribute(Qt::WA_StyledBackground);
    card->setStyleSheet(QStringLiteral("#menuCard { background: white; border-radius: 12px; }"));

    // The order of this table fixes both each row's position and the action that row runs.
    struct Entry {
        const char* name;
        QString title;
        void (NavSettingAppearView::*action)();
    };
    const Entry entries[kCardRows] = {
        {"inviteFriend", QStringLiteral("邀请闺蜜"), &NavSettingAppearView::inviteFriendBtnAction},
        {"frequentQuestion", QStringLiteral("常见问题"),
         &NavSettingAppearView::frequentQuestionBtnAction},
        {"suggestFeedBack", QStringLiteral("意见反馈"),
         &NavSettingAppearView::suggestFeedbackBtnAction},
        {"changePW", QStringLiteral("修改密码"), &NavSettingAppearView::changPWBtnAction},
        {"markForMe", QStringLiteral("给星笺评分"), &NavSettingAppearView::markForMeBtnAction},
        {"logOut", QStringLiteral("退出登录"), &NavSettingAppearView::logOutBtnAction},
    };
    for (int row = 0; row < kCardRows; ++row) {
        const Entry& entry = entries[row];
        QPushButton* button =
            addEntry(QString::fromLatin1(entry.name), entry.title,
                     QRect(kCardX, row * kRowHeight, kCardWidth, kRowHeight), entry.action);
        // Every row but the last gets a bottom border as its separator, so no line is drawn under
        // the final row.
        const bool last = row == kCardRows - 1;
        button->setStyleSheet(
            QStringLiteral("QPushButton { color: #D0246C; background: transparent; border: none;"
                           " %1 } QPushButton:pressed { background: #FCE9F1; }")
                .arg(last ? QString() : QStringLiteral("border-bottom: 1px solid #F3D4E0;")));
    }

    // Apart from the others: it removes things.
    QPushButton* clear = addEntry(QStringLiteral("clearSpoor"), QStringLiteral("清除痕迹"),
                                  QRect(kCardX, kCardRows * kRowHeight + 16, kCardWidth, 44),
                                  &NavSettingAppearView::clearSpoorBtnAction);
    // Sits 16 below the card, at y 316, and is 44 high with radius 22, so its ends are fully
    // round; white on translucent white.
    clear->setStyleSheet(
        QStringLiteral("QPushButton { color: white; background: rgba(255, 255, 255, 40);"
                       " border: 1px solid rgba(255, 255, 255, 190); border-radius: 22px; }"
                       "QPushButton:pressed { background: rgba(255, 255, 255, 90); }"));

    commitLabel_->setObjectName(QStringLiteral("commitLabel"));
    commitLabel_->setText(QStringLiteral("星笺 · 只在闺蜜之间说的秘密"));
    commitLabel_->setFont(getFontWith(false, 12));
    commitLabel_->setAlignment(Qt::AlignCenter);
    // y 376 is 76 below the card and under the clear button, which ends at 360; being 20 high, the
    // caption ends at 396 inside the 400-high view.
    commitLabel_->setGeometry(0, kCardRows * kRowHeight + 76, 320, 20);
    commitLabel_->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
}

QPushButton* NavSettingAppearView::addEntry(const QString& name, const QString& title,
                                            const QRect& frame,
                                            void (NavSettingAppearView::*action)()) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(name);
    button->setAccessibleName(title);
    button->setFont(getFontWith(false, 16));
    button->setCursor(Qt::PointingHandCursor);
    button->setGeometry(frame);
    // action is a pointer to a member of this class, so the click runs it on this view.
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

// The handler runs right after the slide starts, not when it ends; only the overlay's removal
// waits for finished. Because the overlay is the receiver, Qt drops that connection if the overlay
// is destroyed first.
void NavSettingAppearView::slideOutAndRun(const std::function<void()>& handler) {
    auto* slide = new QPropertyAnimation(this, "pos", this);
    slide->setDuration(kSlideMillis);
    // Only y changes; x stays where it is.
    slide->setEndValue(QPoint(x(), kSlideToY));
    if (auto* overlay = qobject_cast<ShareBlurView*>(parentWidget()))
        connect(slide, &QAbstractAnimation::finished, overlay, &ShareBlurView::removeFromSuperview);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    run(handler);
}

void NavSettingAppearView::inviteFriendBtnAction() {
    logEvent("share");
    run(handleInviteBtnBlock);
}

void NavSettingAppearView::frequentQuestionBtnAction() {
    logEvent("faq");
    slideOutAndRun(handleFrequentQuestionsBlock);
}

void NavSettingAppearView::suggestFeedbackBtnAction() {
    logEvent("feed_back");
    slideOutAndRun(handleSuggestForUsBlock);
}

void NavSettingAppearView::changPWBtnAction() {
    slideOutAndRun(handleChangePWBlock);
}

void NavSettingAppearView::markForMeBtnAction() {
    run(handleRateMeBlock);
}

void NavSettingAppearView::logOutBtnAction() {
    run(handleLogoutBlcok);
}

void NavSettingAppearView::clearSpoorBtnAction() {
    run(handleClearMarkBlock);
}
