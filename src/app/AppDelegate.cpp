/*
 * Starts the app and answers its life events. Launch builds the window, shows the badge count in
 * its title, gives LogicManager an alert presenter, listens for the "ConnectingServer" notice,
 * connects, picks the root screen, schedules the SDK and analytics setup, shows the window and
 * starts following the application state. Push tokens, pushes and URLs arrive through the methods
 * below; WeChat replies are reposted as the "WXHandleResult" notice. The destructor undoes the two
 * registrations that hold this object or its presenter.
 */
#include "app/AppDelegate.h"

#include <QGuiApplication>
#include <QtDebug>

#include "core/MainQueue.h"
#include "core/NotificationCenter.h"
#include "model/UserInfo.h"
#include "net/NetWorkEngine.h"
#include "platform/Analytics.h"
#include "platform/Badge.h"
#include "platform/StatusBar.h"
#include "platform/WXApi.h"
#include "platform/WeiboSDK.h"
#include "screens/account/SplashViewController.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/navigation/PhoneWindow.h"
#include "toolkit/overlays/WidgetAlertPresenter.h"

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    // `alerts_` is destroyed only after this body runs; clearing it from LogicManager first keeps
    // the hub from holding a pointer to a deleted presenter.
    LogicManager::sharedInstance().setAlertPresenter(nullptr);
    NotificationCenter::defaultCenter().removeObserver(this);
}

bool AppDelegate::didFinishLaunchingWithOptions() {
    window_ = std::make_unique<PhoneWindow>();
    // The badge number becomes part of the window title: 5 adds " (5)" after the name, while 0 or
    // less shows the name alone.
    Badge::setDisplay([window = window_.get()](int number) {
        window->setWindowTitle(number > 0 ? QStringLiteral("星笺 (%1)").arg(number)
                                          : QStringLiteral("星笺"));
    });
    // The presenter is built on the window, so the window must exist first, and it is handed to
    // LogicManager before anything can raise an alert.
    alerts_ = std::make_unique<WidgetAlertPresenter>(window_.get());
    LogicManager::sharedInstance().setAlertPresenter(alerts_.get());
    Badge::setApplicationIconBadgeNumber(0);
    // The handler captures `this`; the destructor removes this observer.
    NotificationCenter::defaultCenter().addObserver(
        this, QStringLiteral("ConnectingServer"), [this](const QVariant&) { connectingServer(); });
    // The connection is opened before the root screen is chosen.
    NetWorkEngine::shareInstance().connectToServer();
    login();
    initApplication();
    WXApi::registerApp(kWechatAppId);
    WeiboSDK::registerApp(kWeiboAppKey);
    window_->show();
    StatusBar::setStyle(StatusBar::Style::LightContent);
    followApplicationState();
    return true;
}

// A stored user id means someone signed in earlier: the timeline becomes the root; an empty one
// shows the splash.
void AppDelegate::login() {
    const QString userId =
        LogicManager::sharedInstance().getPersistenceStringWithKey(SettingsKeys::USERID);
    if (!userId.isEmpty())
        MainViewController::showAsRoot();
    else
        LogicManager::sharedInstance().setRootViewContrller(
            &SplashViewController::sharedInstance());
}

void AppDelegate::initApplication() {
    // Runs kServiceSetUpDelay later with this delegate passed as the owner; Weibo is registered a
    // second time here, after debug mode is switched on.
    MainQueue::shared().after(
        kServiceSetUpDelay,
        [] {
            WeiboSDK::enableDebugMode(true);
            WeiboSDK::registerApp(kWeiboAppKey);
            Analytics& analytics = Analytics::shared();
            analytics.setLogEnabled(false);
            analytics.setAppVersion(QCoreApplication::applicationVersion());
            analytics.startWithAppkey(kAnalyticsAppKey, 0, QString());
            analytics.updateOnlineConfig();
            analytics.setCrashReportEnabled(true);
            analytics.event(QStringLiteral("start"), kStartLabel);
        },
        this);
}

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(
    const QString& tokenDescription) {
    QString token = tokenDescription;
    // Angle brackets and spaces are stripped, so "<ab12 cd34>" becomes "ab12cd34"; a token left
    // empty is dropped.
    token.remove('<').remove('>').remove(' ');
    if (token.isEmpty()) return;
    UserInfo& myself = UserInfo::myselfInstance();
    // The token joins the user record only when someone is signed in (non-zero id and a key); it
    // is saved to settings either way.
    if (myself.userId != 0 && !myself.userKey.isEmpty()) {
        myself.userAPNsToken = token;
        myself.synchronize();
    }
    LogicManager::sharedInstance().setPersistenceData(token, SettingsKeys::apnsToken);
}

void AppDelegate::didFailToRegisterForRemoteNotificationsWithError(const QString& error) {
    qWarning("Failed to get token,err %s", qPrintable(error));
}

void AppDelegate::didReceiveRemoteNotification(const QVariantMap& payload) {
    // Each push adds one to the badge; the payload is only logged.
    Badge::setApplicationIconBadgeNumber(Badge::applicationIconBadgeNumber() + 1);
    for (auto it = payload.cbegin(); it != payload.cend(); ++it)
        qInfo("key: %s, value: %s", qPrintable(it.key()), qPrintable(it.value().toString()));
}

void AppDelegate::applicationWillEnterForeground() {
    Badge::setApplicationIconBadgeNumber(3);
}

void AppDelegate::applicationDidBecomeActive() {
    Badge::setApplicationIconBadgeNumber(0);
}

bool AppDelegate::openURL(const QUrl& url) {
    // A URL whose encoded text starts with "wb" goes to the Weibo handler; every other URL goes to
    // WeChat, whose reply reaches onResp.
    if (url.toString(QUrl::FullyEncoded).startsWith(QLatin1String("wb"))) {
        return WeiboSDK::handleOpenURL(url, [](const WBBaseResponse& response) {
            LogicManager::sharedInstance().didReceiveWeiboResponse(response);
        });
    }
    return WXApi::handleOpenURL(url,
                                [this](const SendMessageToWXResp& response) { onResp(response); });
}

void AppDelegate::onResp(const SendMessageToWXResp& response) {
    NotificationCenter::defaultCenter().postNotificationName(QStringLiteral("WXHandleResult"),
                                                             QVariant::fromValue(response));
}

void AppDelegate::followApplicationState() {
    // A desktop window becomes active when it gets the focus; coming back from hidden (or
    // suspended, on a phone) is entering the foreground.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this, previous = qGuiApp->applicationState()](Qt::ApplicationState state) mutable {
                // `previous` starts as the state when the connection is made and is updated on
                // each change, so Hidden then Active runs the foreground step (badge 3) and then
                // the active step (badge 0).
                const bool wasAway =
                    previous == Qt::ApplicationHidden || previous == Qt::ApplicationSuspended;
                previous = state;
                switch (state) {
                    case Qt::ApplicationActive:
                        if (wasAway) applicationWillEnterForeground();
                        applicationDidBecomeActive();
                        break;
                    case Qt::ApplicationInactive:
                        // Coming back from hidden only as far as inactive counts as entering the
                        // foreground, without becoming active; inactive from active is resigning.
                        if (wasAway)
                            applicationWillEnterForeground();
                        else
                            applicationWillResignActive();
                        break;
                    case Qt::ApplicationHidden:
                    case Qt::ApplicationSuspended:
                        applicationDidEnterBackground();
                        break;
                }
            });
}
