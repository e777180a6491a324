/*
 * Carries one publish attempt from start to end as a chain of callbacks. A photo is encoded
 * through the main queue's background call and uploaded; both paths then build the content JSON
 * and look up the place. Whichever comes first, the location answer or a 5 s fallback, sends the
 * publish request, which starts a 10 s timer. The reply and the timer each set a flag, and the
 * object deletes itself only once both are set and no success overlay is still closing. The screen
 * is told of results only while current() holds.
 */
#include "screens/compose/SecretPublisher.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

#include "api/ComposeRequests.h"
#include "api/FeedRequests.h"
#include "screens/compose/PublishSecretViewController.h"
#include "services/LogicManager.h"
#include "toolkit/overlays/ProgressHud.h"

SecretPublisher::SecretPublisher(PublishSecretViewController* screen, ProgressHud* hud,
                                 QObject* parent)
    : QObject(parent), screen_(screen), hud_(hud) {}

// An older attempt whose screen has since started another one is no longer current, so it leaves
// the screen alone.
bool SecretPublisher::current() const {
    return screen_ && screen_->currentPublisher() == this;
}

QByteArray SecretPublisher::photoBytes(const QImage& photo) {
    // Drawn into a new bitmap: no text chunks, colour profile or anything else of the original
    // goes out with the pixels.
    QImage pixels(photo.size(), QImage::Format_RGB32);
    pixels.fill(Qt::black);
    QPainter painter(&pixels);
    painter.drawImage(0, 0, photo);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(50);
    writer.write(pixels);
    return bytes;
}

void SecretPublisher::publishBackground(const QString& text, int32_t index) {
    // A background is sent by reference: for example, index 3 becomes "id:3".
    const QString imgStr = QStringLiteral("id:%1").arg(index);
    if (current()) screen_->imgStr = imgStr;
    lookUpPlace(LogicManager::sharedInstance().objectToJsonString(
        QVariantMap{{QStringLiteral("content"), text}, {QStringLiteral("img"), imgStr}}));
}

void SecretPublisher::publishPhoto(const QString& text, const QImage& photo) {
    photo_ = true;
    // Encoding a photo of many megapixels would stall the screen: a worker does it.
    MainQueue::shared().runInBackground(
        [this, photo, text]() -> std::function<void()> {
            QByteArray bytes = photoBytes(photo);
            return [this, bytes, text] {
                ComposeRequests::uploadImage(
                    bytes,
                    [this, text](const ComposeRequests::Upload& upload) {
                        if (upload.ok) {
                            uploaded(text, upload.filename);
                            return;
                        }
                        qWarning("publish: upload failed: %s", qPrintable(upload.error));
                        // A failed upload never reached send, so no timer is running; the object
                        // deletes itself here, with no screen or hud update if it is not current.
                        if (current()) {
                            screen_->sendingEnded();
                            if (hud_) hud_->flash(ProgressHud::Mode::Text, kUploadFailed, 1.5);
                        }
                        deleteLater();
                    },
                    this);
            };
        },
        this);
}

void SecretPublisher::uploaded(const QString& text, const QString& filename) {
    const QString imgStr = ComposeRequests::downloadUrl(filename);
    if (current()) screen_->imgStr = imgStr;
    lookUpPlace(LogicManager::sharedInstance().objectToJsonString(
        QVariantMap{{QStringLiteral("content"), text}, {QStringLiteral("img"), imgStr}}));
}

void SecretPublisher::lookUpPlace(const QString& contentJson) {
    QPointer<SecretPublisher> self(this);
    // The service may call back more than once (a late fix, a late geocoder): one send.
    LogicManager::sharedInstance().queryLocation(
        [self, contentJson](int status, const QVariantMap& place) {
            if (self) self->send(status, place, contentJson);
        });
    // The fallback sends with status 0, which means no address. Whichever of the two calls comes
    // first wins, because send sets sent_.
    MainQueue::shared().after(
        kLocationWait, [this, contentJson] { send(0, {}, contentJson); }, this);
}

void SecretPublisher::send(int status, const QVariantMap& place, const QString& contentJson) {
    if (sent_) return;
    sent_ = true;
    // The place is sent only when the lookup reported status 1; any other status sends an empty
    // address.
    const QString addressJson =
        status == 1 ? LogicManager::sharedInstance().objectToJsonString(place) : QString();
    MainQueue::shared().after(
        kPublishTimeout, [this] { timedOut(); }, this);
    ComposeRequests::publishSecret(
        addressJson, contentJson,
        [this](const RequestResult& result) {
            replied(result.ok, static_cast<uint64_t>(result.number));
        },
        this);
}

void SecretPublisher::replied(bool ok, uint64_t feedId) {
    // A failed reply deletes the object only if the timer has already fired; otherwise timedOut
    // does it later.
    answered_ = true;
    if (screen_) screen_->endEditing();
    if (!ok) {
        finishIfDone();
        return;
    }
    if (feedId != 0) FeedRequests::collectFeed(feedId);
    succeeded_ = true;
    // closing_ keeps finishIfDone from deleting the object while the success overlay is still up;
    // close clears it once the overlay is hidden.
    closing_ = true;
    if (screen_) screen_->publishSucceeded();
    QPointer<PublishSecretViewController> screen = screen_;
    auto close = [this, screen] {
        if (screen) screen->goAway();
        closing_ = false;
        finishIfDone();
    };
    if (!hud_) {
        close();
        return;
    }
    hud_->setMode(ProgressHud::Mode::Text);
    hud_->setLabelText(photo_ ? kPhotoSucceeded : kBackgroundSucceeded);
    hud_->show(true);
    hud_->hide(true, kResultSeconds, close);
}

void SecretPublisher::timedOut() {
    timedOut_ = true;
    // The timer also fires after a success, and then it only sets its flag. A screen that still
    // exists but runs a newer attempt is left untouched.
    if (!succeeded_ && current()) {
        screen_->endEditing();
        screen_->sendingEnded();
        if (hud_) hud_->flash(ProgressHud::Mode::Text, kFailed, kResultSeconds);
    } else if (!succeeded_ && !screen_ && hud_) {
        // The screen was closed: the text shows over the one below.
        hud_->flash(ProgressHud::Mode::Text, kFailed, kResultSeconds);
    }
    finishIfDone();
}

void SecretPublisher::finishIfDone() {
    if (answered_ && timedOut_ && !closing_) deleteLater();
}
