/*
 * Asks to link address-book friends. The button swaps the picture, shows a spinner with the
 * loading text and removes itself, and then the hub reads the contacts. The contacts go to the
 * server as JSON. The timeline becomes root either when the upload succeeds or after
 * kUploadTimeout seconds, whichever comes first.
 */
#include "screens/account/PhoneIntroViewController.h"

#include <QLabel>
#include <QPointer>

#include "api/AccountRequests.h"
#include "screens/feed/MainViewController.h"
#include "services/LogicManager.h"
#include "services/SettingsKeys.h"
#include "toolkit/art/Fonts.h"
#include "toolkit/art/Images.h"
#include "toolkit/controls/PillButton.h"
#include "toolkit/overlays/ActivityIndicator.h"

PhoneIntroViewController::PhoneIntroViewController() {
    setObjectName(QStringLiteral("PhoneIntroViewController"));
}

void PhoneIntroViewController::viewDidLoad() {
    phoneBGImagView_ = new QLabel(this);
    phoneBGImagView_->setObjectName(QStringLiteral("phoneBGImagView"));
    phoneBGImagView_->setGeometry(0, 0, 320, 568);
    phoneBGImagView_->setScaledContents(true);
    phoneBGImagView_->setPixmap(imageNamed(QStringLiteral("img_phone1")));

    phoneFriendsBtn_ =
        new PillButton(QStringLiteral("关联通讯录好友"), PillButton::Style::Filled, this);
    phoneFriendsBtn_->setObjectName(QStringLiteral("phoneFriendsBtn"));
    phoneFriendsBtn_->setGeometry(40, 450, 240, 44);
    connect(phoneFriendsBtn_, &QPushButton::clicked, this,
            &PhoneIntroViewController::linkFriendsBtnAcion);
}

void PhoneIntroViewController::linkFriendsBtnAcion() {
    phoneBGImagView_->setPixmap(imageNamed(QStringLiteral("img_phone2")));
    indicator_ = new ActivityIndicator(this, QColor(0xD0, 0x24, 0x6C));
    indicator_->setObjectName(QStringLiteral("indicator"));
    indicator_->setGeometry(150, 280, 20, 20);
    indicator_->startAnimating();
    indicatorLabel_ = new QLabel(kLoadingText, this);
    indicatorLabel_->setObjectName(QStringLiteral("indicatorLabel"));
    indicatorLabel_->setGeometry(70, 300, 180, 40);
    indicatorLabel_->setFont(getFontWith(false, 18));
    indicatorLabel_->setAlignment(Qt::AlignCenter);
    indicatorLabel_->setStyleSheet(QStringLiteral("color: #D0246C;"));
    indicatorLabel_->show();
    // The button is hidden at once and deleted on a later event-loop pass, so it cannot be tapped
    // twice; the null pointer marks it gone.
    phoneFriendsBtn_->hide();
    phoneFriendsBtn_->deleteLater();
    phoneFriendsBtn_ = nullptr;

    // The callback may arrive after this screen is gone; the QPointer is null then and the upload
    // is skipped.
    QPointer<PhoneIntroViewController> self(this);
    LogicManager& hub = LogicManager::sharedInstance();
    hub.getContactFriends([&hub, self](int status, const QVariantMap& result) {
        // Status -1 stores 2 under the phone book setting and opens the timeline without
        // uploading. Statuses other than 1 and -1 change nothing.
        if (status == -1) {
            hub.setPersistenceData(2, SettingsKeys::PhoneBook);
            MainViewController::showAsRoot();
            return;
        }
        if (status != 1) return;
        const QString json = hub.objectToJsonString(result.value(QStringLiteral("dic")));
        if (self) self->uploadContacts(json);
    });
}

void PhoneIntroViewController::uploadContacts(const QString& phoneBookJson) {
    // Whatever the server does, the timeline opens after 15 s; the upload's success opens it
    // at once and ends the wait, so nothing comes back to replace a later root.
    uploadTimeout_ = MainQueue::shared().after(
        kUploadTimeout, [] { MainViewController::showAsRoot(); }, this);
    AccountRequests::updateContractList(
        phoneBookJson,
        [this](const RequestResult& result) {
            // A failed upload leaves the timer armed, so the timeline still opens at the timeout.
            if (!result.ok) return;
            MainQueue::shared().cancel(uploadTimeout_);
            // Zero marks that no timeout is pending.
            uploadTimeout_ = 0;
            indicator_->stopAnimating();
            indicatorLabel_->hide();
            MainViewController::showAsRoot();
        },
        this);
}
