/*
 * The question card of the timeline, showing one stored question over its picture, with a button
 * that steps to the next question and two footer buttons that hand off to handlers set by the
 * card's owner. num_ is the only state, and it carries the index of the shown question from one
 * changeQuestionFeed call to the next. Until a stored question with both a picture and text is
 * found, the card keeps background 0 and the default question.
 */
#include "screens/feed/QuestionFeedTableViewCell.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTransform>
#include <QVariantAnimation>

#include "model/Feed.h"
#include "platform/Analytics.h"
#include "screens/feed/SecretPicture.h"
#include "store/UserDataBaseManager.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/RemoteImageView.h"

QuestionFeedTableViewCell::QuestionFeedTableViewCell(QWidget* parent)
    : FeedCard(kIdentifier, parent), changeBtn_(new QPushButton(contentView_)) {
    setObjectName(QStringLiteral("QuestionFeedTableViewCell"));
    background_->setObjectName(QStringLiteral("cellBg"));
    showSecretPicture(background_, QStringLiteral("img_secretCell_background_0"));
    text_->setText(kDefaultQuestion);

    // The badge breathes through a halo around it (the element marked 100, which the timeline
    // fades out and in), so its own text stays readable throughout.
    auto* halo = new QWidget(contentView_);
    halo->setObjectName(QStringLiteral("topicHalo"));
    halo->setProperty("tag", 100);
    halo->setGeometry(11, 11, 90, 36);
    halo->setAttribute(Qt::WA_StyledBackground);
    halo->setStyleSheet(
        QStringLiteral("#topicHalo { background: rgba(255, 255, 255, 90); border-radius: 18px; }"));
    auto* tag = new QLabel(QStringLiteral("今日话题"), contentView_);
    tag->setObjectName(QStringLiteral("topicBadge"));
    tag->setGeometry(16, 16, 80, 26);
    tag->setAlignment(Qt::AlignCenter);
    tag->setFont(getFontWith(true, 13));
    // The app's pink on white: readable on any picture, also while it breathes.
    tag->setStyleSheet(QStringLiteral("color: #D0246C; background: white; border-radius: 13px;"));

    changeBtn_->setObjectName(QStringLiteral("changeBtn"));
    changeBtn_->setGeometry(270, 8, 44, 44);
    changeBtn_->setIcon(QIcon(imageNamed(QStringLiteral("btn_change_n"))));
    changeBtn_->setIconSize(QSize(44, 44));
    changeBtn_->setStyleSheet(QStringLiteral("border: none; background: transparent;"));
    // The button is passed here so the icon spins only on a press; the constructor's own call
    // below passes none.
    connect(changeBtn_, &QPushButton::clicked, this, [this] { changeQuestionFeed(changeBtn_); });

    connect(addFootButton(QStringLiteral("btnPublishSecret"), QStringLiteral("写秘密"), 0, 2),
            &QPushButton::clicked, this, &QuestionFeedTableViewCell::btnPublishSecretAction);
    connect(addFootButton(QStringLiteral("btnFriendAnswer"), QStringLiteral("邀请闺蜜回答"), 1, 2),
            &QPushButton::clicked, this, &QuestionFeedTableViewCell::btnFriendAnswerAction);
    // Advances num_ just as a press does, so the first question shown depends on num_'s starting
    // value.
    changeQuestionFeed();
}

void QuestionFeedTableViewCell::changeQuestionFeed(QPushButton* button) {
    if (button) spin(button);
    // Questions stored for any user of this database count.
    const std::vector<Feed> questions =
        UserDataBaseManager::sharedInstance().queryWithClass<Feed>(QStringLiteral("QUESTIONFEED"));
    // With no stored questions the card keeps whatever it already shows, and num_ is left as it
    // is.
    if (questions.empty()) return;
    // Steps through the questions in query order and wraps to the start: with 3 questions and num_
    // at 2, the increment gives 3, which is not below 3, so index 0 is shown.
    if (questions.size() == 1) {
        num_ = 0;
    } else if (++num_ >= static_cast<int32_t>(questions.size())) {
        num_ = 0;
    }
    setQuestionFeed(questions[static_cast<std::size_t>(num_)]);
}

void QuestionFeedTableViewCell::setQuestionFeed(const Feed& question) {
    // An incomplete question is skipped after num_ has already moved past it, so the next press
    // goes on to the one after.
    if (question.imageStr.isEmpty() || question.contentStr.isEmpty()) return;
    showSecretPicture(background_, question.imageStr);
    text_->setText(question.contentStr);
}

// Rotates from 0 to 9.39 radians, about 538 degrees, over 1050 ms. Each frame draws the untouched
// icon rotated about its centre into a transparent pixmap of the same size and pixel ratio, so
// rotation errors never build up.
void QuestionFeedTableViewCell::spin(QPushButton* button) {
    // A turn of 6.26 radians in 0.7 s, one and a half times.
    const QPixmap icon = imageNamed(QStringLiteral("btn_change_n"));
    auto* turn = new QVariantAnimation(button);
    turn->setStartValue(0.0);
    turn->setEndValue(6.26 * 1.5);
    turn->setDuration(1050);
    connect(turn, &QVariantAnimation::valueChanged, button, [button, icon](const QVariant& value) {
        const double degrees = value.toDouble() * 180 / M_PI;
        QPixmap turned(icon.size());
        turned.setDevicePixelRatio(icon.devicePixelRatio());
        turned.fill(Qt::transparent);
        QPainter painter(&turned);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QPointF centre = QRectF(QPointF(0, 0), icon.deviceIndependentSize()).center();
        painter.translate(centre);
        painter.rotate(degrees);
        painter.translate(-centre);
        painter.drawPixmap(0, 0, icon);
        button->setIcon(QIcon(turned));
    });
    // Restores the unrotated icon once the turn ends. Both connections use the button as their
    // context, and the animation is the button's child, so neither outlives it.
    connect(turn, &QAbstractAnimation::finished, button,
            [button, icon] { button->setIcon(QIcon(icon)); });
    turn->start(QAbstractAnimation::DeleteWhenStopped);
}

void QuestionFeedTableViewCell::btnPublishSecretAction() {
    if (handlePublishSecretFromCell) handlePublishSecretFromCell();
}

void QuestionFeedTableViewCell::btnFriendAnswerAction() {
    // The event is logged even when no handler is set.
    Analytics::shared().event(QStringLiteral("share"));
    if (handleInviteFriendAnswer) handleInviteFriendAnswer();
}
