/*
 * Puts a secret's picture into a RemoteImageView, either by loading a photo address or by showing
 * a background resource as the placeholder image.
 */
#include "screens/feed/SecretPicture.h"

#include <QHash>
#include <QUrl>

#include "toolkit/art/Images.h"
#include "toolkit/controls/RemoteImageView.h"

void showSecretPicture(RemoteImageView* view, const QString& imageStr, bool nameAsIs) {
    if (imageStr.contains(QLatin1String("http"))) {
        // The placeholder is cleared so that a reused view does not show its old background while
        // the photo loads.
        view->setPlaceholderImage({});
        view->setImageURL(QUrl(imageStr));
        return;
    }
    // The URL is cleared so that a reused view stops showing the photo of the secret it showed
    // before.
    view->setImageURL(QUrl());
    const QString name = !nameAsIs && imageStr.contains(QLatin1String("12"))
                             ? QStringLiteral("img_secretCell_background_2")
                             : imageStr;
    // Rows redraw on every scroll: keep each background as an image, shared by every row.
    static QHash<QString, QImage> images;
    // The cache is never emptied and grows by one entry per distinct name. An empty name is stored
    // as a null image.
    auto it = images.find(name);
    if (it == images.end())
        it = images.insert(name, name.isEmpty() ? QImage() : imageNamed(name).toImage());
    view->setPlaceholderImage(*it);
}
