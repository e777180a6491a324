/*
 * Drives a secret's detail screen: a table whose header shows the secret's picture and text, a top
 * bar with a close button, a comment bar, and a label that fades in when there are no comments.
 * Rows come from dataArray_, reloaded from the database for the feed's id, and each comment's
 * height is measured once and cached by its id. Every appearance takes the navigation delegate
 * role, re-registers the keyboard observers and asks the server for the detail; its reply sets the
 * comment permission and redraws the list. Several members stay null until viewDidLoad, and
 * resizeEvent, showComments and fadeNoCommentLabel check for that.
 */
#include "screens/feed/DetailSecretViewController.h"

#include <QDebug>
#include <QFontDatabase>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QPushButton>

#include "api/DetailRequests.h"
#include "api/RequestResult.h"
#include "model/Feed.h"
#include "model/UserInfo.h"
#include "platform/StatusBar.h"
#include "screens/feed/DetailInputView.h"
#include "screens/feed/DetailViewCell.h"
#include "screens/feed/SecretPicture.h"
#include "services/LogicManager.h"
#include "toolkit/art/ColorWithHex.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/DelegateTextField.h"
#include "toolkit/controls/KeyboardEmulator.h"
#include "toolkit/controls/RemoteImageView.h"
#include "toolkit/lists/ParallaxHeaderView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"

DetailSecretViewController::DetailSecretViewController()
    : dataArray_(QString(), QStringLiteral("feedId"), 0, RecordWindowCore::Order::OldestFirst) {
    setObjectName(QStringLiteral("DetailSecretViewController"));
}

DetailSecretViewController::~DetailSecretViewController() {
    // A comment still pending has its time-out cancelled, because the timer's callback captures
    // this.
    if (attempt_) MainQueue::shared().cancel(attempt_->timeout);
    // The delegate is cleared only if it is still this screen, so another screen's registration
    // stays.
    if (NavigationController* navigation = navigationController())
        if (navigation->delegate() == this) navigation->setDelegate(nullptr);
}

void DetailSecretViewController::setSignalFeed(std::shared_ptr<Feed> feed) {
    signalFeed_ = std::move(feed);
    // Before viewDidLoad the feed is only stored, and buildHeader applies it later; a null feed
    // also stops here.
    if (!header_ || !signalFeed_) return;
    showHeaderPicture(header_->imageView());
    header_->setText(signalFeed_->contentStr);
    header_->setOriginText(signalFeed_->addressStr);
    // The hidden copy is refreshed and photographed again, and the list is reread for the new
    // feed's id.
    showHeaderPicture(shotImageView_);
    takeSnapshot();
    feedDetailDataFromDB();
}

void DetailSecretViewController::viewDidLoad() {
    setBackgroundColor(Qt::white);
    becomeNavigationDelegate();

    detailTableView_ = new TableView(this);
    detailTableView_->setObjectName(QStringLiteral("detailTableView"));
    detailTableView_->setKineticScrolling(true);
    detailTableView_->setBounces(true);
    detailTableView_->setDataSource(this);
    detailTableView_->setDelegate(this);
    // Most comments are a line: reading and measuring a long thread waits until its rows show.
    detailTableView_->setEstimatedRowHeight(
        calculateCGSizeWith(QStringLiteral("评论"), kMeasureBox, kMeasureBox, commentFont())
            .height() +
        kRowExtraHeight);
    // The table must exist first: buildHeader installs the header into it.
    buildHeader();
    buildTopBar();
    buildInputView();
    detailTableView_->setKeyboardDismissOnDrag(true);
    // A touch on the list alone leaves the keyboard up, as on the phone.
    detailTableView_->setFocusPolicy(Qt::NoFocus);
    // keyBoardShow adds the keyboard height to this same bottom inset, and keyBOardHidden restores
    // it.
    detailTableView_->setContentInset(QMarginsF(0, 0, 0, kTableBottomInset));

    // Here noCommentLable_ is still null, so showComments skips the fade; the check further down
    // makes up for it.
    feedDetailDataFromDB();

    noCommentLable_ = new QLabel(QStringLiteral("没有评论,抢个沙发吧"), detailTableView_);
    noCommentLable_->setObjectName(QStringLiteral("noCommentLable"));
    noCommentLable_->setAlignment(Qt::AlignCenter);
    noCommentLable_->setFont(getFontWith(false, 14));
    noCommentLable_->setStyleSheet(QStringLiteral("color: #D0246C; background: transparent;"));
    noCommentLable_->setAttribute(Qt::WA_TransparentForMouseEvents);
    noCommentOpacity_ = new QGraphicsOpacityEffect(noCommentLable_);
    // The label starts invisible and is faded in only when the list is empty.
    noCommentOpacity_->setOpacity(0.0);
    noCommentLable_->setGraphicsEffect(noCommentOpacity_);
    noCommentLable_->show();
    // The list was read before the label existed: its fade starts now.
    if (dataArray_.empty()) fadeNoCommentLabel(1.0, kNoCommentFadeMillis);

    // The bars were created after the table, and are raised so the table's header does not cover
    // them.
    topBar_->raise();
    inputView_->raise();
    // This is the first layout; the guard in resizeEvent passes now that the label exists.
    resizeEvent(nullptr);
}

void DetailSecretViewController::buildHeader() {
    header_ = new ParallaxHeaderView(QSize(PhoneWindow::kWidth, kHeaderHeight));
    if (signalFeed_) {
        showHeaderPicture(header_->imageView());
        header_->setText(signalFeed_->contentStr);
        header_->setOriginText(signalFeed_->addressStr);
    }
    detailTableView_->setTableHeaderView(header_);
    detailTableView_->setTableHeaderStretchesOnPull(true);

    // A second picture, never shown, for the top bar's snapshot.
    shotImageView_ = new RemoteImageView(this);
    shotImageView_->setObjectName(QStringLiteral("shotImageView"));
    shotImageView_->setGeometry(0, 0, PhoneWindow::kWidth, kHeaderHeight);
    shotImageView_->hide();
    // A photo that arrives later is photographed again: the bar would stay blank otherwise.
    shotImageView_->imageLoadedBlock = [this](RemoteImageView*, const QImage&) { takeSnapshot(); };
    // With no feed, no picture is requested, and takeSnapshot leaves the snapshot null while only
    // the placeholder shows.
    if (signalFeed_) showHeaderPicture(shotImageView_);
    takeSnapshot();
}

void DetailSecretViewController::showHeaderPicture(RemoteImageView* view) const {
    showSecretPicture(view, signalFeed_->imageStr, true);
}

void DetailSecretViewController::takeSnapshot() {
    // The grab is limited to what the 320-tall view actually holds.
    const QRect clip = QRect(0, 0, 320, 400).intersected(shotImageView_->rect());
    // A placeholder with no loaded image gives a null snapshot, so the bar shows nothing rather
    // than the placeholder.
    shotImgRect_ = shotImageView_->isShowingPlaceholder() && shotImageView_->image().isNull()
                       ? QImage()
                       : shotImageView_->grab(clip).toImage();
    // The bar is updated only while it is showing the picture; otherwise scrollViewDidScroll
    // applies the snapshot when the threshold is crossed.
    if (topBarShowsPicture_ && imgView_) imgView_->setPlaceholderImage(shotImgRect_);
}

void DetailSecretViewController::buildTopBar() {
    topBar_ = new QWidget(this);
    topBar_->setObjectName(QStringLiteral("topBar"));
    imgView_ = new RemoteImageView(topBar_);
    imgView_->setObjectName(QStringLiteral("imgView"));
    imgView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    backBtn_ = new QPushButton(topBar_);
    backBtn_->setObjectName(QStringLiteral("backBtn"));
    backBtn_->setAccessibleName(QStringLiteral("关闭"));
    backBtn_->setGeometry(10, 5, 40, 40);
    backBtn_->setCursor(Qt::PointingHandCursor);
    // The normal pixmap is loaded once and captured by value for the released handler.
    const QPixmap normal = imageNamed(QStringLiteral("btn_close_n"));
    backBtn_->setIcon(QIcon(normal));
    backBtn_->setIconSize(QSize(40, 40));
    // The pressed look: the highlighted picture while held.
    backBtn_->setStyleSheet(
        QStringLiteral("QPushButton { border: none; background: transparent; }"));
    connect(backBtn_, &QPushButton::pressed, this,
            [this] { backBtn_->setIcon(QIcon(imageNamed(QStringLiteral("btn_close_h")))); });
    connect(backBtn_, &QPushButton::released, this,
            [this, normal] { backBtn_->setIcon(QIcon(normal)); });
    connect(backBtn_, &QPushButton::clicked, this, &DetailSecretViewController::back);
}

void DetailSecretViewController::buildInputView() {
    inputView_ = new DetailInputView(this);
    DelegateTextField* field = inputView_->commentTextField();
    // The field's callbacks forward to this controller; the following updateEditability lets the
    // field recheck against them while canComment_ is still 0.
    field->shouldBeginEditing = [this] { return textFieldShouldBeginEditing(); };
    field->shouldChangeCharactersInRange = [this](int location, int length,
                                                  const QString& replacement) {
        return shouldChangeCharactersInRange(location, length, replacement);
    };
    field->shouldReturn = [this] { return textFieldShouldReturn(); };
    field->updateEditability();
    connect(inputView_->sendBtn(), &QPushButton::clicked, this,
            &DetailSecretViewController::sendBtnAction);
}

void DetailSecretViewController::resizeEvent(QResizeEvent*) {
    // Not until the screen is built (a snapshot taken while building lays it out early).
    if (!noCommentLable_) return;
    // The table fills the whole screen, and the top bar and comment bar overlap it.
    detailTableView_->setGeometry(rect());
    topBar_->setGeometry(0, 0, width(), kTopBarHeight);
    imgView_->setGeometry(topBar_->rect());
    // While the keyboard animation runs, the bar is left to it so a resize does not make it jump.
    // Otherwise it sits keyboardHeight_ above the bottom; for example, 480 high with no keyboard
    // gives y 431.
    if (!inputMove_ || inputMove_->state() != QAbstractAnimation::Running)
        inputView_->setGeometry(0, height() - keyboardHeight_ - DetailInputView::kHeight, width(),
                                DetailInputView::kHeight);
    // x 90 with width 140 centres the label on a 320-wide screen (90 + 70 = 160), 150 pixels above
    // the bottom.
    noCommentLable_->setGeometry(90, height() - 150, 140, 50);
}

void DetailSecretViewController::becomeNavigationDelegate() {
    if (NavigationController* navigation = navigationController()) {
        navigation->setDelegate(this);
        // The navigation bar is hidden at once, without animation.
        navigation->setNavigationBarHidden(true, false);
    }
}

void DetailSecretViewController::willShowViewController(NavigationController& navigation,
                                                        ViewController* controller, bool animated) {
    // The navigation bar is hidden only when this screen is the one being shown; showing any other
    // screen brings it back with the transition's animation.
    navigation.setNavigationBarHidden(controller == this, animated);
}

void DetailSecretViewController::viewWillAppear(bool) {
    // Again on every appearance, so coming back to this screen hides the bar too.
    becomeNavigationDelegate();
    StatusBar::setHidden(true);
    KeyboardEmulator::shared();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // The old observers are removed first, so repeated appearances do not stack duplicate
    // handlers.
    for (NotificationCenter::ObserverId id : keyboardObservers_)
        center.removeObserver(id);
    keyboardObservers_ = {
        center.addObserver(this, KeyboardEmulator::kWillShow,
                           [this](const QVariant& info) { keyBoardShow(info); }),
        center.addObserver(this, KeyboardEmulator::kWillHide,
                           [this](const QVariant& info) { keyBOardHidden(info); }),
    };
    feedDetailDataFromNetWork();
}

void DetailSecretViewController::viewWillDisappear(bool) {
    StatusBar::setHidden(false);
    if (NavigationController* navigation = navigationController())
        if (navigation->delegate() == this) navigation->setDelegate(nullptr);
    for (NotificationCenter::ObserverId id : keyboardObservers_)
        NotificationCenter::defaultCenter().removeObserver(id);
    keyboardObservers_.clear();
}

void DetailSecretViewController::back() {
    if (NavigationController* navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

void DetailSecretViewController::feedDetailDataFromNetWork() {
    DetailRequests::feedDetailInfo(
        signalFeed_,
        [this](const RequestResult& result) {
            // With no answer at all, nothing changes, not even the list.
            if (!result.answered) return;
            if (result.ok) {
                // A reply that is not ok keeps the previous permission, but the list below is
                // still redrawn.
                canComment_ = static_cast<uint32_t>(result.number);
                permissionAnswered_ = true;
                applyCommentPermission();
            }
            // Whatever the code: the list as the database now has it (the stored comments
            // merged as they were saved), and no message.
            showComments();
        },
        this);
}

void DetailSecretViewController::applyCommentPermission() {
    inputView_->applyCommentPermission(canComment_, permissionAnswered_);
}

void DetailSecretViewController::feedDetailDataFromDB() {
    // Without a feed, the window is reloaded for id 0.
    dataArray_.reloadFor(signalFeed_ ? signalFeed_->feedId : 0);
    // Counted at once: the table's geometry (estimates beyond the rows shown) is built once,
    // and its end is the thread's end.
    dataArray_.finishCounting();
    showComments();
}

void DetailSecretViewController::showComments() {
    // Comments there: the sofa text goes at once, or it would stand over them.
    if (noCommentLable_)
        fadeNoCommentLabel(dataArray_.empty() ? 1.0 : 0.0,
                           dataArray_.empty() ? kNoCommentFadeMillis : 0);
    if (detailTableView_) detailTableView_->reloadData();
}

void DetailSecretViewController::fadeNoCommentLabel(double opacity, int millis) {
    if (!noCommentOpacity_) return;
    // A running fade is stopped, so the new one starts from wherever the opacity has reached.
    if (noCommentFade_) noCommentFade_->stop();
    if (millis <= 0) {
        noCommentOpacity_->setOpacity(opacity);
        return;
    }
    if (!noCommentFade_) {
        noCommentFade_ = new QPropertyAnimation(noCommentOpacity_, "opacity", this);
        // The duration is set once, when the animation is created; the only positive value passed
        // here is kNoCommentFadeMillis.
        noCommentFade_->setDuration(millis);
    }
    noCommentFade_->setStartValue(noCommentOpacity_->opacity());
    noCommentFade_->setEndValue(opacity);
    noCommentFade_->start();
}

double DetailSecretViewController::noCommentOpacity() const {
    // Before viewDidLoad there is no effect yet, and this reports 0.
    return noCommentOpacity_ ? noCommentOpacity_->opacity() : 0;
}

int DetailSecretViewController::numberOfRowsInSection(TableView&, int) {
    return static_cast<int>(dataArray_.size());
}

QSizeF DetailSecretViewController::calculateCGSizeWith(const QString& text, double height,
                                                       double width, const QFont& font) {
    // Both sizes are clamped to the box; for example, a text measuring 230 tall in the 200 box
    // gives 200, so its row is at most 250.
    const QSizeF measured = LogicManager::calculateCGSizeWith(text, height, width, font);
    // The last line that does not fit is cut: never taller or wider than the box.
    return {std::min(measured.width(), width), std::min(measured.height(), height)};
}

QFont DetailSecretViewController::commentFont() {
    QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    system.setPixelSize(14);
    return system;
}

QSizeF DetailSecretViewController::contentSizeOf(const Comment& comment) {
    // The cache is keyed by commentId and is never invalidated, so it relies on a comment's text
    // not changing.
    auto cached = contentSizeDict_.constFind(comment.commentId);
    if (cached != contentSizeDict_.constEnd()) return *cached;
    const QSizeF size =
        calculateCGSizeWith(comment.comment, kMeasureBox, kMeasureBox, commentFont());
    contentSizeDict_.insert(comment.commentId, size);
    return size;
}

double DetailSecretViewController::heightForRowAtIndexPath(TableView&, const IndexPath& indexPath) {
    // A negative row takes no height and is never used as an index.
    if (indexPath.row < 0) return 0;
    // The window can return null for a row whose record has gone.
    const std::shared_ptr<Comment> comment = dataArray_[static_cast<std::size_t>(indexPath.row)];
    // A row taken out of the table behind the list's back takes no room.
    return comment ? contentSizeOf(*comment).height() + kRowExtraHeight : 0;
}

TableViewCell* DetailSecretViewController::cellForRowAtIndexPath(TableView& table,
                                                                 const IndexPath& indexPath) {
    auto* cell = static_cast<DetailViewCell*>(
        table.dequeueReusableCellWithIdentifier(DetailViewCell::kIdentifier));
    // A new cell is made only when the table has none to reuse.
    if (!cell) {
        qDebug("===create detail cell===");
        cell = new DetailViewCell;
    }
    std::shared_ptr<Comment> comment = dataArray_[static_cast<std::size_t>(indexPath.row)];
    // A row with no comment returns the cell as dequeued, without setting a comment on it.
    if (!comment) return cell;
    const uint64_t me = UserInfo::myselfInstance().userId;
    if (comment->DBUid != me) {
        // Cached while another account was signed in on this phone: her likes and the marks
        // of her own comments are not this user's to see. Shown unliked (in memory only; her
        // row stays hers for clearing traces) until the server's answer is stored for this user.
        comment->DBUid = me;
        comment->isOwnZanComment = 0;
    }
    // The cell gets the same cached size that heightForRowAtIndexPath used, so the cell and its
    // row agree.
    cell->setContentSize(contentSizeOf(*comment));
    cell->setComment(std::move(comment));
    return cell;
}

void DetailSecretViewController::scrollViewDidScroll(TableView& table) {
    // The header is laid out from the scroll offset less any pull-down distance.
    const double offset = table.contentOffset() - table.pullDistance();
    header_->layoutHeaderViewForScrollViewOffset(offset);
    pointOffset_ = QPointF(0, offset);
    // From an offset of 260 the bar shows the snapshot; its image is swapped only when the
    // threshold is crossed, not on every scroll event.
    const bool showPicture = offset >= kTopBarPictureOffset;
    if (showPicture == topBarShowsPicture_ || !imgView_) return;
    topBarShowsPicture_ = showPicture;
    imgView_->setPlaceholderImage(showPicture ? shotImgRect_ : QImage());
}
