#include "screens/ExifJpeg.h"

#include <QBuffer>
#include <QtEndian>
#include <cmath>

namespace {

void u16(QByteArray& out, quint16 value) {
    out.append(static_cast<char>(value & 0xFF)).append(static_cast<char>(value >> 8));
}
void u32(QByteArray& out, quint32 value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}
void entry(QByteArray& out, quint16 tag, quint16 type, quint32 count, quint32 value) {
    u16(out, tag);
    u16(out, type);
    u32(out, count);
    u32(out, value);
}
// Degrees, minutes, seconds as three rationals.
void degrees(QByteArray& out, double value) {
    value = std::abs(value);
    const quint32 d = static_cast<quint32>(value);
    const quint32 m = static_cast<quint32>((value - d) * 60);
    const quint32 s100 = static_cast<quint32>(std::lround(((value - d) * 60 - m) * 60 * 100));
    for (auto [n, q] : {std::pair{d, 1u}, std::pair{m, 1u}, std::pair{s100, 100u}}) {
        u32(out, n);
        u32(out, q);
    }
}

}  // namespace

QByteArray ExifJpeg::encode(const QImage& image, int orientation, double latitude,
                            double longitude) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);

    // TIFF, little-endian: IFD0 at 8 with two entries, the GPS IFD after it, then the rationals.
    QByteArray tiff("II*\0", 4);
    u32(tiff, 8);
    const quint32 ifd0Size = 2 + 2 * 12 + 4;
    const quint32 gpsAt = 8 + ifd0Size;
    const quint32 gpsSize = 2 + 4 * 12 + 4;
    const quint32 latAt = gpsAt + gpsSize, lonAt = latAt + 24;
    u16(tiff, 2);
    entry(tiff, 0x0112, 3, 1, static_cast<quint32>(orientation));  // Orientation (SHORT)
    entry(tiff, 0x8825, 4, 1, gpsAt);                              // GPS IFD pointer
    u32(tiff, 0);
    u16(tiff, 4);
    entry(tiff, 0x0001, 2, 2, latitude >= 0 ? 'N' : 'S');
    entry(tiff, 0x0002, 5, 3, latAt);
    entry(tiff, 0x0003, 2, 2, longitude >= 0 ? 'E' : 'W');
    entry(tiff, 0x0004, 5, 3, lonAt);
    u32(tiff, 0);
    degrees(tiff, latitude);
    degrees(tiff, longitude);

    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray app1("\xFF\xE1", 2);
    const quint16 length = static_cast<quint16>(payload.size() + 2);
    app1.append(static_cast<char>(length >> 8)).append(static_cast<char>(length & 0xFF));
    app1 += payload;
    // Right after the start-of-image marker, where cameras put it.
    return jpeg.left(2) + app1 + jpeg.mid(2);
}

bool ExifJpeg::hasExif(const QByteArray& jpeg) {
    // After 0xFF the coded data has only 0x00 or a restart marker: FF E1 is the EXIF block.
    return jpeg.contains(QByteArray("Exif\0\0", 6)) || jpeg.contains("\xFF\xE1");
}
