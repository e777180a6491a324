/*
 * Builds the introduction screen once per process: a paging view of kPageCount pictures sized to
 * the window, dots that follow the page, and two buttons at the bottom. Join and sign-in each log
 * an event and replace the root with a new form inside a navigation bar. The status bar is hidden
 * while this screen shows.
 */
#include "screens/account/SplashViewController.h"

#include <QLabel>

#include "platform/Analytics.h"
#include "platform/StatusBar.h"
#include "screens/account/OldUserLoginViewController.h"
#include "screens/account/PhoneViewController.h"
#include "services/LogicManager.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/PillButton.h"
#include "toolkit/lists/PageControl.h"
#include "toolkit/lists/PagingScrollView.h"
#include "toolkit/navigation/PhoneWindow.h"

SplashViewController& SplashViewController::sharedInstance() {
    // The lambda runs on the first call only. The instance is never deleted here, so the forms can
    // install it as root again.
    static SplashViewController* instance = [] {
        auto* screen = new SplashViewController;
        screen->setShared(true);
        return screen;
    }();
    return *instance;
}

QString SplashViewController::pageImageName(int index, int screenHeight) {
    // Index 0 on a 568-point screen gives "splash1", and on a 480-point one "splash-1".
    return (screenHeight > 480 ? QStringLiteral("splash%1") : QStringLiteral("splash-%1"))
        .arg(index + 1);
}

SplashViewController::SplashViewController() {
    setObjectName(QStringLiteral("SplashViewController"));
}

void SplashViewController::viewDidLoad() {
    const QWidget* window = PhoneWindow::applicationWindow();
    // Without an application window, PhoneWindow's kWidth by kHeight is used.
    const QSize screen = window ? window->size() : QSize(PhoneWindow::kWidth, PhoneWindow::kHeight);
    resize(screen);

    splashScollView_ = new PagingScrollView(this);
    splashScollView_->setObjectName(QStringLiteral("splashScollView"));
    splashScollView_->setGeometry(0, 0, screen.width(), screen.height());
    for (int i = 0; i < kPageCount; ++i) {
        // Created without a parent; addPage receives each one in page order.
        auto* page = new QLabel;
        const QString name = pageImageName(i, screen.height());
        page->setObjectName(name);
        page->setPixmap(imageNamed(name));
        page->setScaledContents(true);
        splashScollView_->addPage(page);
    }
    splashScollView_->didEndDecelerating = [this](PagingScrollView&) {
        scrollViewDidEndDecelerating();
    };

    splashPageCtl_ = new PageControl(this);
    splashPageCtl_->setObjectName(QStringLiteral("splashPageCtl"));
    splashPageCtl_->setNumberOfPages(kPageCount);
    splashPageCtl_->setCurrentPageIndicatorTintColor(QColor(0xD0, 0x24, 0x6C));
    splashPageCtl_->setPageIndicatorTintColor(QColor(0xF8, 0x8B, 0xB5, 150));
    const QSize dots = splashPageCtl_->sizeHint();
    // Centred horizontally, 132 points above the bottom, over the join button at 108 and the
    // sign-in button at 56.
    splashPageCtl_->setGeometry((screen.width() - dots.width()) / 2, screen.height() - 132,
                                dots.width(), dots.height());

    registerButton_ = new PillButton(QStringLiteral("加入星笺"), PillButton::Style::Filled, this);
    registerButton_->setObjectName(QStringLiteral("registerBtn"));
    registerButton_->setGeometry(40, screen.height() - 108, screen.width() - 80, 44);
    connect(registerButton_, &QPushButton::clicked, this, &SplashViewController::registerBtn);

    OldUserBtnAction_ =
        new PillButton(QStringLiteral("我有账号，直接登录"), PillButton::Style::Outlined, this);
    OldUserBtnAction_->setObjectName(QStringLiteral("OldUserBtnAction"));
    OldUserBtnAction_->setGeometry(40, screen.height() - 56, screen.width() - 80, 40);
    connect(OldUserBtnAction_, &QPushButton::clicked, this, &SplashViewController::loginBtn);
}

void SplashViewController::viewWillAppear(bool) {
    // Hidden while this screen shows and restored as it goes, so the forms that replace it have
    // the bar.
    StatusBar::setHidden(true);
}

void SplashViewController::viewWillDisappear(bool) {
    StatusBar::setHidden(false);
}

void SplashViewController::scrollViewDidEndDecelerating() {
    const int width = splashScollView_->width();
    // Page is the offset divided by the width, truncated: an offset of 640 on a 320-wide view is
    // page 2. A zero width is skipped rather than divided by.
    if (width > 0)
        splashPageCtl_->setCurrentPage(static_cast<int>(splashScollView_->contentOffset() / width));
}

void SplashViewController::registerBtn() {
    Analytics::shared().event(QStringLiteral("to_join"));
    LogicManager::sharedInstance().setRootViewContrllerWithNavigationBar(new PhoneViewController);
}

void SplashViewController::loginBtn() {
    Analytics::shared().event(QStringLiteral("existing_account"));
    LogicManager::sharedInstance().setRootViewContrllerWithNavigationBar(
        new OldUserLoginViewController);
}
