/*
 * Shows a small dialog over a blurred, dimmed picture of the screen. show() snapshots a view or
 * takes a picture, builds an overlay over the application window and hands the picture and blur
 * type to shareBlurWithImage. That method draws a coarse, blurred copy under a grey dim layer and
 * builds the type's panel through the factory table. It then places the panel by the type's
 * Placement and animates it in by its Appearance. A tap on the dark area or a close button goes to
 * tapAction, which moves the panel out by the type's Dismissal while the whole overlay fades and
 * deletes itself, and dismissing_ keeps a second tap from starting another fade.
 */
#include "panels/ShareBlurView.h"

#include <QBuffer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QtDebug>
#include <map>

#include "panels/AllowToVisitPhoneBookView.h"
#include "panels/CellShareView.h"
#include "panels/ClearMarkView.h"
#include "panels/InviteFriends.h"
#include "panels/LogoutView.h"
#include "panels/MainAgainstView.h"
#include "panels/NavSettingAppearView.h"
#include "panels/ReportReasonView.h"
#include "panels/Tips.h"
#include "panels/WhoSeeSecretAlertView.h"
#include "platform/Analytics.h"
#include "toolkit/animation/BounceAnimation.h"
#include "toolkit/animation/SpringAnimation.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/ImageBlur.h"
#include "toolkit/controls/CustomButton.h"
#include "toolkit/navigation/PhoneWindow.h"

namespace {

// Where placePanel puts the panel: centred in the overlay, at a fixed frame with extras, or at the
// tips height.
enum class Placement { Centred, WhoSeeFrame, NavSettingFrame, ReportFrame, LogoutFrame, Tips };
// How shareBlurWithImage brings the panel in; None leaves it where placePanel put it.
enum class Appearance { None, Bounce, SpringX, SpringY };
// What tapAction does to the panel before the overlay fades; TapsOff also sets tapsEnabled_ false,
// so taps on the dark area are ignored.
enum class Dismissal { OverlayOnly, SlideLeft, FadeOut, RemoveNow, SlideDown, TapsOff };

// One row per blur type, joining its placement, entrance and dismissal.
struct PanelRule {
    Placement placement;
    Appearance appearance;
    Dismissal dismissal;
};

// Built once on first use, with a row for each type that has a built-in factory. placePanel,
// shareBlurWithImage and tapAction read rows with at(), so any type they reach must have a row,
// since at() throws std::out_of_range otherwise.
const std::map<int32_t, PanelRule>& rules() {
    static const std::map<int32_t, PanelRule> table{
        {ShareBlurView::kCellShare, {Placement::Centred, Appearance::Bounce, Dismissal::SlideLeft}},
        {ShareBlurView::kMainAgainst,
         {Placement::Centred, Appearance::SpringX, Dismissal::FadeOut}},
        {ShareBlurView::kWhoSeeSecret,
         {Placement::WhoSeeFrame, Appearance::None, Dismissal::RemoveNow}},
        {ShareBlurView::kNavSetting,
         {Placement::NavSettingFrame, Appearance::SpringY, Dismissal::SlideDown}},
        {ShareBlurView::kInviteFriends,
         {Placement::Centred, Appearance::Bounce, Dismissal::OverlayOnly}},
        {ShareBlurView::kReportReason,
         {Placement::ReportFrame, Appearance::SpringY, Dismissal::SlideDown}},
        {ShareBlurView::kLogout,
         {Placement::LogoutFrame, Appearance::Bounce, Dismissal::RemoveNow}},
        {ShareBlurView::kClearMark,
         {Placement::Centred, Appearance::Bounce, Dismissal::OverlayOnly}},
        {ShareBlurView::kTips, {Placement::Tips, Appearance::None, Dismissal::TapsOff}},
        {ShareBlurView::kAllowPhoneBook,
         {Placement::Centred, Appearance::None, Dismissal::FadeOut}},
    };
    return table;
}

// The app's own builders, never edited, so setPanelFactory can restore one after a replacement.
const std::map<int32_t, ShareBlurView::PanelFactory>& builtInFactories() {
    static const std::map<int32_t, ShareBlurView::PanelFactory> table{
        {ShareBlurView::kCellShare, [](ShareBlurView* o) { return new CellShareView(o); }},
        {ShareBlurView::kInviteFriends, [](ShareBlurView* o) { return new InviteFriends(o); }},
        {ShareBlurView::kAllowPhoneBook,
         [](ShareBlurView* o) { return new AllowToVisitPhoneBookView(o); }},
        {ShareBlurView::kMainAgainst, [](ShareBlurView* o) { return new MainAgainstView(o); }},
        {ShareBlurView::kReportReason, [](ShareBlurView* o) { return new ReportReasonView(o); }},
        {ShareBlurView::kTips, [](ShareBlurView* o) { return new Tips(o); }},
        {ShareBlurView::kNavSetting, [](ShareBlurView* o) { return new NavSettingAppearView(o); }},
        {ShareBlurView::kLogout, [](ShareBlurView* o) { return new LogoutView(o); }},
        {ShareBlurView::kClearMark, [](ShareBlurView* o) { return new ClearMarkView(o); }},
        {ShareBlurView::kWhoSeeSecret,
         [](ShareBlurView* o) { return new WhoSeeSecretAlertView(o); }},
    };
    return table;
}

// The live table, copied from the built-in one on first use; setPanelFactory edits only this copy.
std::map<int32_t, ShareBlurView::PanelFactory>& factories() {
    static std::map<int32_t, ShareBlurView::PanelFactory> table = builtInFactories();
    return table;
}

// The spring runs from this value to 0, and shareBlurWithImage adds it to the panel's placed x or
// y.
constexpr int kSpringFrom = 300;
constexpr double kSpringBounciness = 13;
constexpr double kSpringSpeed = 20;
// End y of the SlideDown dismissal and end x of SlideLeft; slidePanelTo keeps the other coordinate
// unchanged.
constexpr int kOffScreenY = 579;
constexpr int kOffScreenX = -400;

}  // namespace

// A non-empty factory replaces or adds the type's entry. An empty one puts the built-in builder
// back, or erases the entry for a type without one, so that type then gets no panel. Only overlays
// built afterwards are affected, because the factory runs once in shareBlurWithImage.
void ShareBlurView::setPanelFactory(int32_t type, PanelFactory factory) {
    if (factory) {
        factories()[type] = std::move(factory);
        return;
    }
    const auto builtIn = builtInFactories().find(type);
    if (builtIn != builtInFactories().end())
        factories()[type] = builtIn->second;
    else
        factories().erase(type);
}

// The black picture label is the first child, so everything added later (dim layer, panel, title,
// close button) stacks above it.
ShareBlurView::ShareBlurView(const QRect& frame, QWidget* parent)
    : QWidget(parent), blurImageView_(new QLabel(this)) {
    setObjectName(QStringLiteral("shareBlurView"));
    setGeometry(frame);
    blurImageView_->setObjectName(QStringLiteral("blurImageView"));
    blurImageView_->setGeometry(rect());
    blurImageView_->setScaledContents(true);
    blurImageView_->setAutoFillBackground(true);
    blurImageView_->setStyleSheet(QStringLiteral("background: black;"));
}

ShareBlurView::~ShareBlurView() = default;

// The view is snapshotted through ImageBlur and the picture path does the rest.
ShareBlurView* ShareBlurView::show(QWidget* view, int32_t type) {
    return show(ImageBlur::snapshot(view), type);
}

// The overlay is parented to the application window and takes its rect; with no window it gets a
// kWidth by kHeight frame and no parent.
ShareBlurView* ShareBlurView::show(const QImage& image, int32_t type) {
    QWidget* window = PhoneWindow::applicationWindow();
    const QRect frame =
        window ? window->rect() : QRect(0, 0, PhoneWindow::kWidth, PhoneWindow::kHeight);
    auto* overlay = new ShareBlurView(frame, window);
    // Nothing to blur: the overlay still covers the window, black and without a panel.
    overlay->shareBlurWithImage(image, image.isNull() ? 0 : type);
    // Qualified so the call reaches the widget's own show rather than the static overloads.
    overlay->QWidget::show();
    // Raised above the window's other children so the overlay covers them.
    overlay->raise();
    return overlay;
}

// The type is stored first because placePanel, setFeedId, setTipsHeight and tapAction all read it.
// With no factory for the type, or one returning null, the overlay keeps only its picture, and
// tapAction's panel_ check then skips the rule lookup.
void ShareBlurView::shareBlurWithImage(const QImage& image, int32_t type) {
    type_ = type;
    showBlurredPicture(image);
    const auto factory = factories().find(type);
    if (factory == factories().end()) return;
    panel_ = factory->second(this);
    if (!panel_) return;
    placePanel();
    panel_->show();
    const PanelRule& rule = rules().at(type);
    // Only TapsOff types turn taps off; every other overlay keeps the default true.
    tapsEnabled_ = rule.dismissal != Dismissal::TapsOff;
    // The placed position is captured so the spring moves relative to it. Worked: for ReportFrame
    // the panel sits at (0, 120), so a spring value of 300 puts it at (0, 420) and a value of 0
    // brings it back to (0, 120).
    const QPoint base = panel_->pos();
    // A guarded copy for the callback; if the panel is deleted mid-spring, the callback stops
    // moving it.
    QPointer<QWidget> panel = panel_;
    switch (rule.appearance) {
        case Appearance::Bounce:
            // Only kCellShare passes true to bounceIn.
            bounceIn(panel_, type == kCellShare);
            break;
        case Appearance::SpringX:
        case Appearance::SpringY: {
            const bool alongX = rule.appearance == Appearance::SpringX;
            auto* spring = new SpringAnimation(
                kSpringFrom, 0, kSpringBounciness, kSpringSpeed,
                [panel, base, alongX](double value) {
                    if (!panel) return;
                    const int offset = qRound(value);
                    panel->move(alongX ? base + QPoint(offset, 0) : base + QPoint(0, offset));
                },
                panel_);
            spring->start();
            break;
        }
        case Appearance::None:
            break;
    }
}

void ShareBlurView::showBlurredPicture(const QImage& image) {
    // A null picture leaves the label black and adds no dim layer.
    if (image.isNull()) {
        qWarning("shotImage error");
        return;
    }
    // The lowest JPEG quality first: its blocks make the blur look like frosted glass.
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    // Converted to RGB32 so no alpha channel reaches the JPEG writer; 0 is the lowest quality.
    image.convertToFormat(QImage::Format_RGB32).save(&buffer, "JPG", 0);
    QImage coarse = QImage::fromData(jpeg, "JPG");
    // If the JPEG round trip yields nothing, for example without a JPEG image plugin, the original
    // picture is blurred instead.
    if (coarse.isNull()) coarse = image;
    // The label scales its pixmap to fill the overlay.
    blurImageView_->setPixmap(QPixmap::fromImage(ImageBlur::blurredImage(coarse, 0.6)));
    // A grey layer at alpha 128 of 255 over the picture. It passes mouse events through, so
    // presses and releases reach the overlay's handlers.
    dimView_ = new QWidget(this);
    dimView_->setObjectName(QStringLiteral("dimView"));
    dimView_->setGeometry(rect());
    dimView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    dimView_->setStyleSheet(QStringLiteral("background: rgba(102, 102, 102, 128);"));
    dimView_->show();
}

// Runs before the panel is shown. Centred uses the size the factory left the panel at. Worked: a
// 280 x 210 panel in a 320 x 568 overlay goes to (20, 179).
void ShareBlurView::placePanel() {
    const QSize own = panel_->size();
    switch (rules().at(type_).placement) {
        case Placement::Centred:
            panel_->move((width() - own.width()) / 2, (height() - own.height()) / 2);
            break;
        case Placement::WhoSeeFrame:
            // The fixed frame overrides the panel's own size.
            panel_->setGeometry(15, 190, 290, 195);
            panel_->setStyleSheet(QStringLiteral("background: white;"));
            break;
        case Placement::NavSettingFrame:
            panel_->move(0, 80);
            // The close button goes in the overlay's top-left corner, outside the panel.
            addCloseButton(QPoint(5, 20));
            break;
        case Placement::ReportFrame: {
            panel_->move(0, 120);
            auto* title = new QLabel(kReportTitle, this);
            title->setObjectName(QStringLiteral("reportTitle"));
            title->setFont(getFontWith(false, 12));
            title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
            // The title sits in the 40 points above the panel, so with the panel at y 120 it spans
            // y 80 to 119.
            title->setGeometry(110, panel_->y() - 40, 320, 40);
            title->show();
            addCloseButton(QPoint(15, 20));
            break;
        }
        case Placement::LogoutFrame:
            panel_->setGeometry(15, (height() - 180) / 2, 290, 180);
            panel_->setStyleSheet(QStringLiteral("background: white;"));
            // Called by name after the frame is set; Qt's invokeMethod prints a warning and
            // returns false if the panel has no such invokable.
            QMetaObject::invokeMethod(panel_, "logoutViewShow");
            break;
        case Placement::Tips:
            // tipsHeight_ may still be 0 here; a later setTipsHeight moves the panel again.
            panel_->move(0, tipsHeight_);
            break;
    }
}

// A 44 x 44 button whose click takes the same path as a tap on the dark area.
void ShareBlurView::addCloseButton(const QPoint& at) {
    CustomButton* close = CustomButton::buttonWithRect(
        QRect(at, QSize(44, 44)), QString(), QStringLiteral("btn_close_n"), QString(), this);
    close->setObjectName(QStringLiteral("closeButton"));
    close->addButtionAction([this] { tapAction(); });
    close->show();
}

// The id is always kept on the overlay. A panel exists only after shareBlurWithImage, and the id
// is not handed over then, so only a call made once the kMainAgainst panel exists reaches it.
void ShareBlurView::setFeedId(uint64_t feedId) {
    feedId_ = feedId;
    if (type_ == kMainAgainst && panel_)
        QMetaObject::invokeMethod(panel_, "setFeedId", Q_ARG(quint64, feedId));
}

void ShareBlurView::setTipsHeight(int32_t tipsHeight) {
    tipsHeight_ = tipsHeight;
    // Moves a Tips panel at once; before it exists, placePanel later uses the stored height.
    if (type_ == kTips && panel_) panel_->move(0, tipsHeight);
}

// Each typed accessor returns null unless the current panel is of that class, as with a replaced
// factory's panel or after the panel is deleted.
CellShareView* ShareBlurView::cellShare() const {
    return qobject_cast<CellShareView*>(panel_);
}

InviteFriends* ShareBlurView::inviteNavSetting() const {
    return qobject_cast<InviteFriends*>(panel_);
}

AllowToVisitPhoneBookView* ShareBlurView::allowPhoneBook() const {
    return qobject_cast<AllowToVisitPhoneBookView*>(panel_);
}

MainAgainstView* ShareBlurView::mainAgainst() const {
    return qobject_cast<MainAgainstView*>(panel_);
}

ReportReasonView* ShareBlurView::reason() const {
    return qobject_cast<ReportReasonView*>(panel_);
}

Tips* ShareBlurView::tip() const {
    return qobject_cast<Tips*>(panel_);
}

NavSettingAppearView* ShareBlurView::navSettingAppear() const {
    return qobject_cast<NavSettingAppearView*>(panel_);
}

LogoutView* ShareBlurView::logout() const {
    return qobject_cast<LogoutView*>(panel_);
}

ClearMarkView* ShareBlurView::clearMark() const {
    return qobject_cast<ClearMarkView*>(panel_);
}

// Starts the panel's exit and then the overlay's fade, both lasting kDismissMillis, so the panel
// moves while everything fades. removeFromSuperview then deletes the overlay and its child panel
// together, and dismissing_ turns repeated taps and close clicks into no-ops.
void ShareBlurView::tapAction() {
    if (dismissing_) return;
    if (panel_) {
        switch (rules().at(type_).dismissal) {
            case Dismissal::SlideLeft:
                Analytics::shared().event(QStringLiteral("share_dialog_close"));
                // Only SlideLeft reports an analytics event before sliding.
                slidePanelTo(QPoint(kOffScreenX, panel_->y()));
                break;
            case Dismissal::SlideDown:
                slidePanelTo(QPoint(panel_->x(), kOffScreenY));
                break;
            case Dismissal::FadeOut:
                fadePanelOut();
                break;
            case Dismissal::RemoveNow:
                // The panel goes at once; the empty overlay still fades.
                panel_->hide();
                panel_->deleteLater();
                break;
            case Dismissal::OverlayOnly:
            // The panel stays where it is and fades with the overlay.
            case Dismissal::TapsOff:
                break;
        }
    }
    fadeOutAndRemove();
}

void ShareBlurView::slidePanelTo(const QPoint& end) {
    // Parented to the panel and deleted when stopped, so a panel deleted first takes the animation
    // with it.
    auto* slide = new QPropertyAnimation(panel_, "pos", panel_);
    slide->setDuration(kDismissMillis);
    slide->setEndValue(end);
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShareBlurView::fadePanelOut() {
    // A separate effect on the panel, because the overlay's own fade sets another effect on the
    // overlay itself.
    auto* effect = new QGraphicsOpacityEffect(panel_);
    panel_->setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", panel_);
    fade->setDuration(kDismissMillis);
    fade->setEndValue(0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

// The flag is set before the fade starts, so it also blocks tapAction. The overlay's opacity
// effect fades every child with it, and the finished signal hands over to removeFromSuperview.
void ShareBlurView::fadeOutAndRemove(int millis) {
    if (dismissing_) return;
    dismissing_ = true;
    auto* effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(effect);
    auto* fade = new QPropertyAnimation(effect, "opacity", this);
    fade->setDuration(millis);
    fade->setEndValue(0.0);
    connect(fade, &QAbstractAnimation::finished, this, &ShareBlurView::removeFromSuperview);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void ShareBlurView::removeFromSuperview() {
    // Set here too, so a direct call, such as the who-sees OK button's, also blocks later taps and
    // fades.
    dismissing_ = true;
    hide();
    setParent(nullptr);  // gone from its view at once, as the phone's removal is
    // Deleted once control returns to the event loop, and the children go with it.
    deleteLater();
}

void ShareBlurView::mousePressEvent(QMouseEvent* event) {
    // Kept for the tap test on release.
    pressPos_ = event->pos();
}

void ShareBlurView::mouseReleaseEvent(QMouseEvent* event) {
    // A tap on the dark area, not a drag and not on the panel.
    if (!tapsEnabled_ || (event->pos() - pressPos_).manhattanLength() > 8) return;
    // Worked: a press at (100, 100) released at (105, 104) moved 9, over 8, and was dropped above.
    // A release inside the panel's frame, in overlay coordinates, is left to the panel.
    if (panel_ && panel_->geometry().contains(event->pos())) return;
    tapAction();
}
