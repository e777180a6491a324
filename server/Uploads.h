#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>
#include <semaphore>

// Stored photos: JPEG or PNG images within a byte and a pixel budget, decoded (a few at a time)
// and encoded again, so nothing but their pixels is kept: no bytes appended after the image,
// no metadata. Each is on disk in full under a random name before it is reported stored.
class Uploads {
  public:
    static constexpr int kJpegQuality = 90;

    struct Outcome {
        std::optional<QString> name;
        int status = 200;  // the HTTP status to answer with
        QString error;
    };

    Uploads(QString folder, qint64 maxBytes, qint64 maxPixels, int decoders);
    ~Uploads();

    Outcome store(const QByteArray& bytes) const;
    // A PNG the server drew itself (the demo's photos): stored as it is.
    std::optional<QString> storeOwn(const QByteArray& png) const;
    // The bytes and content type of a stored name; nothing for unknown or malformed names.
    std::optional<std::pair<QByteArray, QString>> load(const QString& name) const;

    static bool isValidName(const QString& name);
    // "jpg" or "png" by the file's magic number.
    static QString imageKind(const QByteArray& bytes);
    const QString& folder() const { return folder_; }
    qint64 maxBytes() const { return maxBytes_; }

  private:
    bool writeDurably(const QString& name, const QByteArray& bytes) const;

    QString folder_;
    qint64 maxBytes_;
    qint64 maxPixels_;
    std::unique_ptr<std::counting_semaphore<>> decoders_;
};
