/*
 * Runs the compose screen for an anonymous secret, built as a two-row table. Row 0 holds the
 * picture (a numbered background or the user's photo) with the text view over it. Row 1 holds the
 * "who sees this" button, and a compose bar sits outside the table at kBarY. Keyboard
 * notifications scroll the table and move the bar, and every step of either animation re-clips the
 * picture to end at the bar. Publishing hands the text and the picture choice to a new
 * SecretPublisher, which reports back through currentPublisher, sendingEnded, publishSucceeded and
 * goAway.
 */
#include "screens/compose/PublishSecretViewController.h"

#include <QLabel>
#include <QRandomGenerator>
#include <QTextDocument>
#include <QVariantAnimation>
#include <cmath>

#include "core/NotificationCenter.h"
#include "panels/ShareBlurView.h"
#include "platform/Analytics.h"
#include "screens/compose/ComposeBar.h"
#include "screens/compose/SecretPublisher.h"
#include "services/LogicManager.h"
#include "toolkit/animation/FadeAnimation.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/ImageBlur.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/CustomButton.h"
#include "toolkit/controls/KeyboardEmulator.h"
#include "toolkit/controls/SwipeGestureRecognizer.h"
#include "toolkit/controls/TapGestureRecognizer.h"
#include "toolkit/controls/TextView.h"
#include "toolkit/lists/TableView.h"
#include "toolkit/lists/TableViewCell.h"
#include "toolkit/navigation/BarButtonItem.h"
#include "toolkit/navigation/NavigationBar.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/overlays/ActivityIndicator.h"
#include "toolkit/overlays/ProgressHud.h"

namespace {

// Row 0 is square: the picture and its clip mask both use this size as width and height.
constexpr int kContentRowHeight = 320;
constexpr int kBottomRowHeight = 184;
constexpr int kFadeMillis = 1000;
constexpr int kSmallestTextSize = 13;
// Under the picture: the app's soft pink-grey, so the white bar reads as a bar.
const QColor kPanel(0xF6, 0xF1, 0xF3);

// Loads background number index by name; index_ stays in 0..kBackgroundCount-1, for example 4
// gives "img_secretCell_background_4".
QPixmap background(int32_t index) {
    return imageNamed(QStringLiteral("img_secretCell_background_%1").arg(index));
}

}  // namespace

PublishSecretViewController::PublishSecretViewController() {
    setObjectName(QStringLiteral("PublishSecretViewController"));
    // The view fills the phone window below the navigation bar.
    resize(PhoneWindow::kWidth, PhoneWindow::kHeight - NavigationBar::kHeight);
}

// The table is a child and outlives this destructor body, so it is told to stop calling back into
// a data source and delegate that are already half destroyed.
PublishSecretViewController::~PublishSecretViewController() {
    if (publishTableView) publishTableView->setDataSource(nullptr);
    if (publishTableView) publishTableView->setDelegate(nullptr);
}

void PublishSecretViewController::viewDidLoad() {
    setBackgroundColor(QColor(0xF4, 0xF0, 0xF2));
    // Stays false until a publish attempt reports success through publishSucceeded.
    hubSuccess_ = false;
    NavigationItem& item = navigationItem();
    item.setTitleString(QStringLiteral("星笺"));
    item.setLeftBarButtonItem(QStringLiteral("btn_close_n"), QStringLiteral("btn_close_h"),
                              QString(), QMargins(-10, 0, 10, 0), [this] { goToBack(); })
        ->setObjectName(QStringLiteral("closeBtn"));
    item.leftBarButtonItem->setAccessibleName(QStringLiteral("关闭"));
    // The send button is kept in rightBarBtn so sendingEnded can put it back after the activity
    // indicator has taken its place.
    sendBtn = BarButtonItem::create(QString(), QString(), QStringLiteral("发布"), QMargins(),
                                    [this] { publishSecret(); });
    sendBtn->setParent(this);
    sendBtn->hide();
    sendBtn->setObjectName(QStringLiteral("sendBtn"));
    sendBtn->setAccessibleName(QStringLiteral("发布"));
    rightBarBtn = sendBtn;
    item.rightBarButtonItem = sendBtn;

    // The table is as large as the view, and the compose bar is placed over it later.
    publishTableView = new TableView(this);
    publishTableView->setObjectName(QStringLiteral("publishTableView"));
    publishTableView->setGeometry(rect());
    publishTableView->setFrameStyle(0);
    publishTableView->setKineticScrolling(false);
    publishTableView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room to lift the text above the keyboard.
    publishTableView->setContentInsetBottom(30);
    QPalette panel = publishTableView->palette();
    panel.setColor(QPalette::Base, kPanel);
    panel.setColor(QPalette::Window, kPanel);
    publishTableView->setPalette(panel);
    publishTableView->setDataSource(this);
    publishTableView->setDelegate(this);
    // Picks the first background at random; with 12 backgrounds the remainder falls in 0..11.
    index_ = static_cast<int32_t>(QRandomGenerator::global()->generate() % kBackgroundCount);
    ownImage_ = false;
    auto* tap = new TapGestureRecognizer(publishTableView);
    // Any tap on the table outside the text view ends editing, which hides the keyboard.
    tap->action = [this](GestureRecognizer& recognizer) {
        // A tap in the text is the text's own: it starts editing there.
        if (pubTextView &&
            pubTextView->rect().contains(recognizer.locationInView(pubTextView).toPoint()))
            return;
        keyboardMiss();
    };

    // The placeholder is a child of the view, not of a cell, so it must be raised above the table
    // after the reload below; it lets touches pass through to the text beneath.
    placeHolderLabel = new QLabel(QStringLiteral("匿名发布秘密"), this);
    placeHolderLabel->setObjectName(QStringLiteral("placeHolderLabel"));
    placeHolderLabel->setGeometry(110, 120, 120, 25);
    placeHolderLabel->setFont(getFontWith(true, 17));
    placeHolderLabel->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    placeHolderLabel->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Swipes anywhere on the view change the background, and each direction needs its own
    // recognizer.
    for (int direction : {SwipeGestureRecognizer::Left, SwipeGestureRecognizer::Right}) {
        auto* swipe = new SwipeGestureRecognizer(this, direction);
        swipe->action = [this, swipe](GestureRecognizer&) { leftAndRightGesture(*swipe); };
    }
    // Reloading builds row 0, and that creates bottonView, so bottonView can only be raised after
    // this call.
    publishTableView->reloadData();
    placeHolderLabel->raise();
    if (bottonView) bottonView->raise();
}

// The keyboard emulator is fetched before its notifications are observed.
void PublishSecretViewController::viewWillAppear(bool) {
    KeyboardEmulator::shared();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    // Removing first means a second appearance cannot register the two handlers twice.
    center.removeObserver(this);
    center.addObserver(this, KeyboardEmulator::kWillShow, [this](const QVariant& info) {
        keyBoardShow(info.toMap().value(QStringLiteral("height")).toInt());
    });
    center.addObserver(this, KeyboardEmulator::kWillHide,
                       [this](const QVariant&) { keyBoardHidden(); });
}

void PublishSecretViewController::viewWillDisappear(bool) {
    NotificationCenter::defaultCenter().removeObserver(this);
}

double PublishSecretViewController::heightForRowAtIndexPath(TableView&,
                                                            const IndexPath& indexPath) {
    // Row 0 is 320 high and row 1 is 184 high, so the rows total 504.
    return indexPath.row == 0 ? kContentRowHeight : kBottomRowHeight;
}

TableViewCell* PublishSecretViewController::cellForRowAtIndexPath(TableView& table,
                                                                  const IndexPath& indexPath) {
    // Both rows share one reuse identifier, so a reused cell may have served either row; each
    // builder sets up what its own row needs.
    auto* cell = table.dequeueReusableCellWithIdentifier(kReuseIdentifier);
    if (!cell) cell = new TableViewCell(kReuseIdentifier);
    if (indexPath.row == 0)
        customContentCell(cell);
    else
        customBottomCell(cell);
    return cell;
}

// Builds the picture row. The picture, text view, compose bar and swipe tip are created once and
// kept in members, and on each rebuild they are moved onto the cell being shown.
void PublishSecretViewController::customContentCell(TableViewCell* cell) {
    cell->setObjectName(QStringLiteral("contentCell"));
    // The "swipe" property marks a cell that already has its recognizer, so a reused cell does not
    // collect a second one.
    if (!cell->property("swipe").toBool()) {
        cell->setProperty("swipe", true);
        auto* swipe = new SwipeGestureRecognizer(cell);
        swipe->action = [this, swipe](GestureRecognizer&) { leftAndRightGesture(*swipe); };
    }
    if (!bottomImage) {
        bottomImage = new QLabel(cell);
        bottomImage->setObjectName(QStringLiteral("bottomImage"));
        bottomImage->setProperty("tag", 10);
        bottomImage->setScaledContents(true);
    }
    bottomImage->setParent(cell);
    bottomImage->setGeometry(0, 0, 320, 320);
    // Own-photo mode keeps its pixmap; only in background mode is the picture reset to the current
    // index.
    if (!ownImage_) bottomImage->setPixmap(background(index_));
    bottomImage->show();
    if (!pubTextView) {
        pubTextView = new TextView(cell);
        pubTextView->setObjectName(QStringLiteral("pubTextView"));
        pubTextView->setAccessibleName(QStringLiteral("秘密内容"));
        pubTextView->setProperty("tag", 20);
        // A long text shrinks to stay whole and legible; the block sits in the middle.
        pubTextView->setFittingFont(getFontWith(false, 17), kSmallestTextSize);
        pubTextView->setCentresVertically(true);
        pubTextView->setStyleSheet(
            QStringLiteral("QTextEdit { color: white; background: transparent; }"));
        pubTextView->viewport()->setAutoFillBackground(false);
        pubTextView->setTextAlignment(Qt::AlignHCenter);
        // Every edit goes through textShouldChange, which checks only where the edit starts.
        pubTextView->shouldChangeTextInRange = [this](int location, int length,
                                                      const QString& text) {
            return textShouldChange(location, length, text);
        };
        pubTextView->textViewDidChange = [this] { textDidChange(); };
        pubTextView->textViewDidBeginEditing = [this] { placeholderFollowsText(); };
        pubTextView->textViewDidEndEditing = [this] { placeholderFollowsText(); };
        // Text set in code counts too (a cleared text, a text put back).
        connect(pubTextView->document(), &QTextDocument::contentsChanged, this, [this] {
            placeholderFollowsText();
            updateCount();
        });
    }
    pubTextView->setParent(cell);
    pubTextView->setGeometry(30, 30, 260, 210);
    pubTextView->show();

    // This event is logged on every build of row 0, not only once per screen.
    Analytics::shared().event(QStringLiteral("move_change_bg"));
    if (!bottonView) {
        // The bar is a child of the view, not of the cell, so table scrolling leaves it in place;
        // its photo and change buttons call photoAction and changeBottonImgAction.
        bottonView = new ComposeBar(
            this, kMaxTextLength, [this] { photoAction(); }, [this] { changeBottonImgAction(); });
        bottonView->move(0, kBarY);
        updateCount();
        bottonView->show();
    }
    // The swipTipDone property limits the tip to one creation per screen, even after the tip label
    // has been deleted.
    if (!swipImg && !property("swipTipDone").toBool()) {
        swipImg = new QLabel(cell);
        swipImg->setObjectName(QStringLiteral("swipImg"));
        swipImg->setProperty("tag", 70);
        swipImg->setGeometry(60, 10, 200, 25);
        swipImg->setScaledContents(true);
        swipImg->setPixmap(imageNamed(QStringLiteral("img_swipe")));
        swipImg->setAttribute(Qt::WA_TransparentForMouseEvents);
        setAlpha(swipImg, 0);
        swipImg->show();
        setProperty("swipTipDone", true);
        showSwipBGTip();
    }
}

void PublishSecretViewController::customBottomCell(TableViewCell* cell) {
    cell->setObjectName(QStringLiteral("bottomCell"));
    cell->setAttribute(Qt::WA_TranslucentBackground);
    // A cell that already carries the button is left as it is.
    if (cell->findChild<CustomButton*>(QStringLiteral("whoSeeBtn"))) return;
    // The line of text sits where it always did (y 150 to 170); the button around it is a
    // finger's size.
    CustomButton* button = CustomButton::buttonWithRect(QRect(70, 138, 180, 44), QString(),
                                                        QString(), QString(), cell);
    button->setObjectName(QStringLiteral("whoSeeBtn"));
    button->setProperty("tag", 50);
    button->setText(QStringLiteral("谁会看这个秘密?"));
    button->setAccessibleName(button->text());
    button->setFont(getFontWith(false, 12));
    button->addButtionAction([this] { showWhoSeeSecret(); });
    button->show();
}

void PublishSecretViewController::setIndex(int32_t index) {
    index_ = index;
    // In own-photo mode only the index changes; the photo stays on screen.
    if (bottomImage && !ownImage_) bottomImage->setPixmap(background(index_));
}

void PublishSecretViewController::changeBottonImgAction() {
    // Steps to the next background and wraps at the end: 5 becomes 6, 10 becomes 11, and 11
    // becomes 0 and then 1.
    if (index_ >= kBackgroundCount - 1) index_ = 0;
    ++index_;
    // A background shown is a background secret: the photo goes with its picture.
    ownImage_ = false;
    ownPhoto_ = QImage();
    if (bottomImage) bottomImage->setPixmap(background(index_));
}

void PublishSecretViewController::leftAndRightGesture(SwipeGestureRecognizer& gesture) {
    LogicManager& hub = LogicManager::sharedInstance();
    // The tip shows only while the persisted kTipKey is 0 and its label still exists; after 2.5 s
    // the key is set to 2, so it never shows again.
    if (hub.getPersistenceIntegerWithKey(kTipKey) == 0 && swipImg) {
        QPointer<QLabel> tip = swipImg;
        fadeTo(tip, 1, kFadeMillis);
        // The tip pointer is passed as the third argument, and the delayed block checks it again,
        // because the label may be deleted by showSwipBGTip's own fade in the meantime.
        MainQueue::shared().after(
            2.5,
            [tip] {
                if (!tip) return;
                LogicManager::sharedInstance().setPersistenceData(2, kTipKey);
                fadeTo(tip, 0, kFadeMillis, 0, [tip] {
                    if (tip) tip->deleteLater();
                });
            },
            tip);
    }
    const auto direction = gesture.swipedDirection();
    // Only left and right swipes change the background; each one moves the index by one step.
    if (direction == SwipeGestureRecognizer::Right || direction == SwipeGestureRecognizer::Left)
        changeBottonImgAction();
}

// Fades the tip in over 1.5 s and out over 2 s, then stores 2 under kTipKey and deletes the label;
// any nonzero value stops it from showing again.
void PublishSecretViewController::showSwipBGTip() {
    if (LogicManager::sharedInstance().getPersistenceIntegerWithKey(kTipKey) != 0) return;
    QPointer<QLabel> tip = swipImg;
    fadeTo(tip, 1, 1500, 0, [tip] {
        if (!tip) return;
        fadeTo(tip, 0, 2000, 0, [tip] {
            LogicManager::sharedInstance().setPersistenceData(2, kTipKey);
            if (tip) tip->deleteLater();
        });
    });
}

void PublishSecretViewController::photoAction() {
    // The picker may answer after the screen is gone, so the callback holds a guarded pointer and
    // ignores a null image.
    QPointer<PublishSecretViewController> self(this);
    LogicManager::sharedInstance().getImage(this, [self](int, const QImage& image) {
        if (self && !image.isNull() && self->bottomImage) self->setOwnPhoto(image);
    });
}

void PublishSecretViewController::setOwnPhoto(const QImage& photo) {
    ownImage_ = true;
    ownPhoto_ = photo;
    // The photo is shown scaled to fit within 640 by 640 with its aspect ratio kept, while
    // ownPhoto_ keeps the full image for the upload.
    if (bottomImage)
        bottomImage->setPixmap(QPixmap::fromImage(
            photo.scaled(640, 640, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    // A photo hides the placeholder whatever the text is.
    fadeTo(placeHolderLabel, 0, kFadeMillis);
}

bool PublishSecretViewController::textShouldChange(int location, int, const QString&) {
    // Only the start of an edit is checked: an insertion at offset 139 passes whatever its length,
    // and one at 140 is refused, so a paste can take the text past 140.
    return location < kMaxTextLength;
}

void PublishSecretViewController::placeholderFollowsText() {
    if (!placeHolderLabel || !pubTextView) return;
    if (!pubTextView->text().isEmpty())
        setAlpha(placeHolderLabel, 0);  // never under or behind a text, not even fading
    else if (pubTextView->hasFocus())
        fadeTo(placeHolderLabel, 0, kFadeMillis);  // the caret is where it would be
    else
        fadeTo(placeHolderLabel, 1, kFadeMillis);
}

void PublishSecretViewController::updateCount() {
    // The bar is told the length in UTF-16 units, the same units as kMaxTextLength.
    if (bottonView && pubTextView) bottonView->setUsed(pubTextView->text().size());
}

void PublishSecretViewController::clipPicture() {
    if (!bottomImage || !bottonView) return;
    // Nothing of the picture shows below the bar (on the phone, the keyboard is there).
    const int below = bottonView->y() + bottonView->height() +
                      static_cast<int>(std::lround(publishTableView->contentOffset()));
    // The clamp keeps the mask height between 0 and 320 when the bar moves far up or down.
    bottomImage->setMask(QRegion(0, 0, kContentRowHeight, std::clamp(below, 0, kContentRowHeight)));
}

void PublishSecretViewController::textDidChange() {
    const int end = static_cast<int>(pubTextView->text().size());
    // After each change the caret goes back to the end of the text.
    pubTextView->setSelectedRange(end, 0);
}

void PublishSecretViewController::keyboardMiss() {
    endEditing();
}

void PublishSecretViewController::endEditing() {
    if (pubTextView && pubTextView->hasFocus()) pubTextView->clearFocus();
}

void PublishSecretViewController::scrollTableTo(double offset) {
    // A new scroll replaces one still running (the keyboard may come and go quickly).
    if (tableScroll_) tableScroll_->stop();
    // The animation belongs to the table and deletes itself when it stops; tableScroll_ is a
    // guarded pointer, so it reads null once the animation is gone.
    auto* scroll = new QVariantAnimation(publishTableView);
    tableScroll_ = scroll;
    scroll->setStartValue(publishTableView->contentOffset());
    scroll->setEndValue(offset);
    scroll->setDuration(300);
    // Each animation step also re-clips the picture, so the cut follows the scroll.
    connect(scroll, &QVariantAnimation::valueChanged, publishTableView, [this](const QVariant& y) {
        publishTableView->setContentOffset(y.toDouble());
        clipPicture();
    });
    scroll->start(QAbstractAnimation::DeleteWhenStopped);
}

void PublishSecretViewController::moveBar(int y, int millis) {
    // Otherwise a slow lift still running would carry the bar up again after it came down.
    if (barMove_) barMove_->stop();
    // As with the table scroll, the animation deletes itself when stopped, and barMove_ then reads
    // null.
    auto* move = new QVariantAnimation(bottonView);
    barMove_ = move;
    move->setStartValue(bottonView->pos());
    move->setEndValue(QPoint(0, y));
    move->setDuration(millis);
    connect(move, &QVariantAnimation::valueChanged, bottonView, [this](const QVariant& at) {
        bottonView->move(at.toPoint());
        clipPicture();
    });
    move->start(QAbstractAnimation::DeleteWhenStopped);
}

void PublishSecretViewController::keyBoardShow(int keyboardHeight) {
    // The offset of 30 uses the bottom inset set in viewDidLoad.
    scrollTableTo(30);
    // The bar ends 50 above the keyboard's top edge, in view coordinates, and rises slowly over
    // 1.1 s; moving back down takes 0.25 s.
    moveBar(PhoneWindow::kHeight - keyboardHeight - 50 - NavigationBar::kHeight, 1100);
}

void PublishSecretViewController::keyBoardHidden() {
    scrollTableTo(0);
    // Only an empty text shows the placeholder again; over a text it would cover it.
    if (!pubTextView || pubTextView->text().isEmpty()) fadeTo(placeHolderLabel, 1, kFadeMillis);
    moveBar(kBarY, 250);
}

// The overlay is created on first use, on the navigation controller when there is one, so it can
// still show results after this screen has been popped.
ProgressHud* PublishSecretViewController::hud() {
    if (!hud_) {
        QWidget* host = navigationController() ? static_cast<QWidget*>(navigationController())
                                               : static_cast<QWidget*>(this);
        hud_ = new ProgressHud(host);
        hud_->setObjectName(QStringLiteral("publishHud"));
    }
    return hud_;
}

void PublishSecretViewController::setRightItem(QWidget* item) {
    navigationItem().rightBarButtonItem = item;
    // Assigning the item alone does not redraw the bar; navigationItemDidChange makes the change
    // show.
    navigationItemDidChange();
}

void PublishSecretViewController::publishSecret() {
    Analytics::shared().event(QStringLiteral("publish_button"));
    const QString text = pubTextView ? pubTextView->text() : QString();
    // Empty text never starts a publish; the user gets an alert instead.
    if (text.isEmpty()) {
        LogicManager::sharedInstance().showAlertWithTitle(QString(), QStringLiteral("内容不能为空"),
                                                          QStringLiteral("确定"));
        return;
    }
    if (!sendIndicator) {
        sendIndicator = new ActivityIndicator(this, Qt::white);
        sendIndicator->setObjectName(QStringLiteral("sendIndicator"));
        sendIndicator->setFixedSize(20, 20);
    }
    sendIndicator->startAnimating();
    // The spinner takes the send button's place, so the send button cannot be tapped again until
    // sendingEnded puts it back.
    setRightItem(sendIndicator);
    Analytics::shared().event(QStringLiteral("publish"));
    QWidget* owner = navigationController() ? static_cast<QWidget*>(navigationController())
                                            : static_cast<QWidget*>(this);
    // The publisher belongs to the navigation controller, so popping this screen does not stop it.
    // publisher_ marks it as the current attempt, which is what SecretPublisher::current checks.
    auto* publisher = new SecretPublisher(this, hud(), owner);
    publisher_ = publisher;
    // A photo is uploaded first; a background is sent as its index.
    if (ownImage_)
        publisher->publishPhoto(text, ownPhoto_);
    else
        publisher->publishBackground(text, index_);
}

SecretPublisher* PublishSecretViewController::currentPublisher() const {
    return publisher_;
}

void PublishSecretViewController::sendingEnded() {
    if (sendIndicator) sendIndicator->stopAnimating();
    // Puts back the send button that publishSecret replaced with the spinner.
    setRightItem(rightBarBtn);
}

void PublishSecretViewController::publishSucceeded() {
    hubSuccess_ = true;
    sendingEnded();
    endEditing();
    // Clearing the text sends contentsChanged, which brings back the placeholder and resets the
    // count.
    if (pubTextView) pubTextView->setText(QString());
}

void PublishSecretViewController::goAway() {
    // Without a navigation controller, closing does nothing.
    if (NavigationController* stack = navigationController())
        stack->popViewControllerAnimated(true);
}

void PublishSecretViewController::goToBack() {
    Analytics::shared().event(QStringLiteral("publish_close"));
    goAway();
}

void PublishSecretViewController::showWhoSeeSecret() {
    QWidget* host = navigationController() ? static_cast<QWidget*>(navigationController())
                                           : static_cast<QWidget*>(this);
    // The overlay covers the host at 320 points wide, the width used throughout this screen, and
    // shows a blurred snapshot of the host behind it.
    auto* overlay = new ShareBlurView(QRect(0, 0, 320, host->height()), host);
    overlay->shareBlurWithImage(ImageBlur::snapshot(host), ShareBlurView::kWhoSeeSecret);
    overlay->show();
    overlay->raise();
}
