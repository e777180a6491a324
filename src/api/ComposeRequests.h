#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

#include "api/RequestResult.h"

// The operations of writing a secret, one function each: the photo upload over HTTP, the
// publish request and the collect of the new secret.
class ComposeRequests {
  public:
    // ok with the stored file's name, or not ok with a reason (transport, status, no name).
    struct Upload {
        bool ok = false;
        QString filename;
        QString error;
    };
    using UploadDone = std::function<void(const Upload&)>;

    // Posts the photo's bytes as the form "upload_image" (file part "file") to "form.cgi" at
    // the server's HTTP address. `done` runs once, on the main thread, unless `owner` is gone.
    static void uploadImage(const QByteArray& jpeg, UploadDone done,
                            const QObject* owner = nullptr);
    // "<HTTP address>/download-image.cgi?<filename>" (the name as received, not escaped).
    static QString downloadUrl(const QString& filename);
    static QString uploadUrl();

    // Publishes: ok when the server took it; `number` holds the new secret's id when the
    // reply carried it (`answered` with ok and number 0 when it was cut off).
    static void publishSecret(const QString& addressJson, const QString& contentJson,
                              RequestDone done, const QObject* owner = nullptr);
};
