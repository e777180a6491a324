/*
 * Checks, re-encodes and stores uploaded images in one folder. store rejects in order of cost:
 * byte size, magic number, then the header's dimensions and pixel count. Only then does it decode,
 * holding one slot of the decoders semaphore, copy the pixels into a fresh image and encode them
 * again in the same format. writeDurably is the path to disk for both store and storeOwn: a .part
 * file is written, synced, checked and renamed, and then the folder is synced. load serves only
 * names matching isValidName.
 */
#include "Uploads.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QRegularExpression>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "Crypto.h"

namespace {

// A fresh image holding only the pixels: no text chunks, no colour profile, nothing else the
// decoder carried over.
QImage pixelsOnly(const QImage& decoded) {
    // Both 32-bit formats give the fresh image the same bytesPerLine as the source, so whole scan
    // lines can be copied.
    const QImage::Format format =
        decoded.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    const QImage source = decoded.convertToFormat(format);
    QImage clean(source.size(), format);
    const auto lineBytes = static_cast<std::size_t>(source.bytesPerLine());
    for (int y = 0; y < source.height(); ++y)
        std::memcpy(clean.scanLine(y), source.constScanLine(y), lineBytes);
    return clean;
}

bool writeAll(int fd, const QByteArray& bytes) {
    const char* data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, static_cast<std::size_t>(left));
        // An interrupted write is retried and a short one advances to write the rest. A zero count
        // is a failure, so the loop cannot spin.
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        left -= written;
    }
    return true;
}

}  // namespace

Uploads::Uploads(QString folder, qint64 maxBytes, qint64 maxPixels, int decoders)
    : folder_(std::move(folder)),
      maxBytes_(maxBytes),
      maxPixels_(maxPixels),
      decoders_(std::make_unique<std::counting_semaphore<>>(decoders)) {
    QDir().mkpath(folder_);
}

Uploads::~Uploads() = default;

bool Uploads::isValidName(const QString& name) {
    // Names are only ever ours: 32 hex digits and a known extension, so none reaches outside
    // the folder.
    static const QRegularExpression pattern(QStringLiteral("^[0-9a-f]{32}\\.(jpg|png)$"));
    return pattern.match(name).hasMatch();
}

QString Uploads::imageKind(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xD8\xFF")) return QStringLiteral("jpg");
    if (bytes.startsWith("\x89PNG\r\n\x1A\n")) return QStringLiteral("png");
    return {};
}

Uploads::Outcome Uploads::store(const QByteArray& bytes) const {
    if (bytes.size() > maxBytes_)
        return {std::nullopt, 413, QStringLiteral("image larger than %1 bytes").arg(maxBytes_)};
    const QString kind = imageKind(bytes);
    if (kind.isEmpty()) return {std::nullopt, 400, QStringLiteral("not a JPEG or PNG image")};
    const QByteArray format = kind == QStringLiteral("jpg") ? "jpeg" : "png";
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, format);
    // The pixel limit is checked from the size the reader reports, before reader.read() decodes
    // any pixels. The width-by-height product is taken in 64 bits.
    const QSize size = reader.size();
    if (!size.isValid()) return {std::nullopt, 400, QStringLiteral("not a JPEG or PNG image")};
    if (static_cast<qint64>(size.width()) * size.height() > maxPixels_)
        return {std::nullopt, 413, QStringLiteral("image has more than %1 pixels").arg(maxPixels_)};
    // The limit is maxPixels times 8 bytes, in MiB, plus 16. With 40,000,000 pixels that is
    // 320,000,000 / 1,048,576 = 305, so 321 MiB.
    reader.setAllocationLimit(static_cast<int>(maxPixels_ * 8 / (1 << 20)) + 16);  // MiB
    reader.setAutoTransform(true);  // the orientation tag goes; the picture stays upright

    // Decoding is where the memory goes: a few at a time, the others wait their turn.
    if (!decoders_->try_acquire_for(std::chrono::seconds(20)))
        return {std::nullopt, 503, QStringLiteral("busy decoding other images")};
    const QImage decoded = reader.read();
    // Released right after decoding, so encoding and writing do not hold a slot; a failed decode
    // still releases it.
    decoders_->release();
    if (decoded.isNull()) return {std::nullopt, 400, QStringLiteral("not a JPEG or PNG image")};

    QByteArray encoded;
    QBuffer out(&encoded);
    out.open(QIODevice::WriteOnly);
    QImageWriter writer(&out, format);
    if (kind == QStringLiteral("jpg")) writer.setQuality(kJpegQuality);
    if (!writer.write(pixelsOnly(decoded)))
        return {std::nullopt, 500, QStringLiteral("could not encode the image")};
    const QString name = Crypto::randomKey() + '.' + kind;
    if (!writeDurably(name, encoded))
        return {std::nullopt, 500, QStringLiteral("could not store the image")};
    return {name, 200, {}};
}

std::optional<QString> Uploads::storeOwn(const QByteArray& png) const {
    const QString name = Crypto::randomKey() + QStringLiteral(".png");
    if (!writeDurably(name, png)) return std::nullopt;
    return name;
}

bool Uploads::writeDurably(const QString& name, const QByteArray& bytes) const {
    const QByteArray finalPath = QFile::encodeName(QDir(folder_).filePath(name));
    const QByteArray partPath = finalPath + ".part";
    // With O_EXCL an existing .part file is never written over; the open fails instead.
    const int fd = ::open(partPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "upload %s: %s\n", partPath.constData(), std::strerror(errno));
        return false;
    }
    bool ok = writeAll(fd, bytes) && ::fsync(fd) == 0;
    // Saved before close, which may change errno.
    const int error = errno;
    ok = (::close(fd) == 0) && ok;
    struct stat written {};
    // The size on disk must equal the bytes given before rename makes the name visible.
    ok = ok && ::stat(partPath.constData(), &written) == 0 && written.st_size == bytes.size() &&
         ::rename(partPath.constData(), finalPath.constData()) == 0;
    if (!ok) {
        std::fprintf(stderr, "upload %s: %s\n", partPath.constData(), std::strerror(error));
        ::unlink(partPath.constData());
        return false;
    }
    // The name itself must survive a crash too.
    const int folder = ::open(QFile::encodeName(folder_).constData(), O_RDONLY | O_DIRECTORY);
    // A folder that cannot be synced is only reported: the file is complete and the upload still
    // succeeds.
    if (folder < 0 || ::fsync(folder) != 0)
        std::fprintf(stderr, "upload %s: the folder was not synced: %s\n", finalPath.constData(),
                     std::strerror(errno));
    if (folder >= 0) ::close(folder);
    return true;
}

std::optional<std::pair<QByteArray, QString>> Uploads::load(const QString& name) const {
    // Checked before any path is built, so only names of the pattern reach the folder.
    if (!isValidName(name)) return std::nullopt;
    QFile file(QDir(folder_).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // The type follows the extension, which isValidName limits to png or jpg.
    const QString type = name.endsWith(QStringLiteral(".png")) ? QStringLiteral("image/png")
                                                               : QStringLiteral("image/jpeg");
    return std::make_pair(file.readAll(), type);
}
