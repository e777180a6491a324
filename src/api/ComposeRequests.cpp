/*
 * Builds the upload and download addresses from the current server's HTTP base, posts image bytes
 * with form fields, and publishes secrets through RequestSender. uploadImage has no RequestSender,
 * so it applies the owner rule itself: done runs when no owner was given, or while the owner still
 * exists.
 */
#include "api/ComposeRequests.h"

#include <QPointer>

#include "api/RequestSender.h"
#include "api/SignedInUser.h"
#include "core/ServerConfig.h"
#include "net/NetWorkEngine.h"
#include "wire/PublishSecretReply.h"

QString ComposeRequests::uploadUrl() {
    return ServerConfig::current().httpBaseUrl() + QStringLiteral("/form.cgi");
}

QString ComposeRequests::downloadUrl(const QString& filename) {
    // The filename becomes the whole query string, as given.
    return ServerConfig::current().httpBaseUrl() + QStringLiteral("/download-image.cgi?") +
           filename;
}

void ComposeRequests::uploadImage(const QByteArray& jpeg, UploadDone done, const QObject* owner) {
    auto finish = [done = std::move(done), hasOwner = owner != nullptr,
                   guard = QPointer<const QObject>(owner)](const Upload& upload) {
        if (done && (!hasOwner || guard)) done(upload);
    };
    // The bytes go in the field "file"; the operation and fileext fields are the same for every
    // upload.
    NetWorkEngine::shareInstance().postWithData(
        uploadUrl(), jpeg, QStringLiteral("file"),
        {{QStringLiteral("operation"), QStringLiteral("upload_image")},
         {QStringLiteral("fileext"), QStringLiteral("png")}},
        [finish](QNetworkReply*, const QVariant& json) {
            Upload upload;
            const QVariant name = json.toMap().value(QStringLiteral("filename"));
            // Only a text name can go into the address.
            if (name.typeId() == QMetaType::QString && !name.toString().isEmpty()) {
                upload.ok = true;
                upload.filename = name.toString();
            } else {
                upload.error = QStringLiteral("no filename in the reply");
            }
            finish(upload);
        },
        [finish](QNetworkReply*, const QString& error) {
            // A transport error passes its text through unchanged.
            finish(Upload{false, {}, error});
        });
}

void ComposeRequests::publishSecret(const QString& addressJson, const QString& contentJson,
                                    RequestDone done, const QObject* owner) {
    const SignedInUser user = SignedInUser::now();
    Package request(Operation::PublishSecret);
    request.publishSecretWithUserId(user.userId, user.userKey, addressJson.toStdString(),
                                    contentJson.toStdString());
    RequestSender::send(
        request,
        [](Package& reply, RequestResult& result) {
            const PublishSecretReply::Outcome outcome =
                PublishSecretReply::handlePublishSecret(reply);
            result.ok = outcome.published;
            // A publish without a feed id reports number 0.
            result.number = static_cast<int64_t>(outcome.feedId.value_or(0));
        },
        std::move(done), owner);
}
