#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantMap>

#include "core/MainQueue.h"

class ProgressHud;
class PublishSecretViewController;

// One attempt at publishing a secret: for a photo the upload first, then the place, the
// publish request with its 10 s time-out, and after a success the collect. It outlives the
// compose screen (closing the screen does not stop a publish under way) and speaks through the
// navigation controller's progress overlay; it tells the screen, while there is one, what
// became of the attempt. It goes when its reply and its time-out have both been heard.
class SecretPublisher : public QObject {
    Q_OBJECT
  public:
    static constexpr double kPublishTimeout = 10;
    // A location lookup that never answers (services off) is not waited for longer.
    static constexpr double kLocationWait = 5;
    static constexpr double kResultSeconds = 1;
    static inline const QString kBackgroundSucceeded = QStringLiteral("发表成功,审核中...");
    static inline const QString kPhotoSucceeded = QStringLiteral("发送秘密成功");
    static inline const QString kFailed = QStringLiteral("发布秘密失败");
    static inline const QString kUploadFailed = QStringLiteral("图片上传失败，请重试");

    SecretPublisher(PublishSecretViewController* screen, ProgressHud* hud, QObject* parent);

    void publishBackground(const QString& text, int32_t index);
    void publishPhoto(const QString& text, const QImage& photo);

    // The photo as uploaded: its pixels alone, as JPEG at quality 0.5.
    static QByteArray photoBytes(const QImage& photo);

  private:
    void uploaded(const QString& text, const QString& filename);
    void lookUpPlace(const QString& contentJson);
    void send(int status, const QVariantMap& place, const QString& contentJson);
    void replied(bool ok, uint64_t feedId);
    void timedOut();
    bool current() const;
    void finishIfDone();

    QPointer<PublishSecretViewController> screen_;
    QPointer<ProgressHud> hud_;
    bool photo_ = false;
    bool sent_ = false;
    bool answered_ = false;
    bool timedOut_ = false;
    bool succeeded_ = false;
    bool closing_ = false;
};
