/*
 * Finds a picture by name and recolours pictures. imageNamed checks the shared pixmap cache first,
 * then the three drawn-art sources in turn, and last the resource files by extension. Whatever it
 * finds is cached under the bare name, so later calls skip the drawing or loading. tintedImage
 * repaints a pixmap's visible pixels in one colour.
 */
#include "toolkit/art/Images.h"

#include "toolkit/art/GeneratedArt.h"
#include "toolkit/art/IconArt.h"
#include "toolkit/art/SplashArt.h"

#include <QFile>
#include <QPainter>
#include <QPixmapCache>

QPixmap imageNamed(const QString& name) {
    if (name.isEmpty()) return {};
    QPixmap pixmap;
    if (QPixmapCache::find(name, &pixmap)) return pixmap;
    QImage art = GeneratedArt::forName(name);
    if (art.isNull()) art = IconArt::forName(name);
    if (art.isNull()) art = SplashArt::forName(name);
    if (!art.isNull()) {
        pixmap = QPixmap::fromImage(art);
        // Drawn art is made at twice its point size, so the 116-pixel app icon lays out as 58
        // points.
        pixmap.setDevicePixelRatio(2);  // drawn at twice the point size
        QPixmapCache::insert(name, pixmap);
        return pixmap;
    }
    // The first extension whose file exists and loads wins, so an .svg shadows a .png of the same
    // name.
    for (const char* extension : {".svg", ".png", ".jpg"}) {
        const QString path = QStringLiteral(":/images/") + name + QLatin1String(extension);
        if (QFile::exists(path) && pixmap.load(path)) {
            QPixmapCache::insert(name, pixmap);
            return pixmap;
        }
    }
    return {};
}

QPixmap tintedImage(const QPixmap& picture, const QColor& colour) {
    if (picture.isNull()) return picture;
    QPixmap tinted(picture.size());
    tinted.setDevicePixelRatio(picture.devicePixelRatio());
    tinted.fill(Qt::transparent);
    QPainter painter(&tinted);
    painter.drawPixmap(0, 0, picture);
    // SourceIn keeps only what lies under the drawn pixels, with their alpha, so the fill takes
    // the picture's shape.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The painter works in device-independent units on a pixmap with a ratio, so the fill is sized
    // in points, not pixels.
    painter.fillRect(QRectF(QPointF(0, 0), picture.deviceIndependentSize()), colour);
    return tinted;
}
