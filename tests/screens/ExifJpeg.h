#pragma once

#include <QByteArray>
#include <QImage>

// A camera's JPEG for tests: the image encoded by Qt, with an EXIF block (written here byte by
// byte) carrying an orientation flag and a GPS position, as a phone's camera writes them.
namespace ExifJpeg {

QByteArray encode(const QImage& image, int orientation, double latitude, double longitude);
// Whether JPEG bytes carry an EXIF block or any of its GPS tags' bytes.
bool hasExif(const QByteArray& jpeg);

}  // namespace ExifJpeg
