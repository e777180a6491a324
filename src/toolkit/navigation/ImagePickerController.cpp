/*
 * Picks an image file for ImagePickerController. present() gets a path from the installed chooser,
 * or from a file dialog when none is set. On a later turn of the main queue it reports an empty
 * path as a cancel, and otherwise passes on the upright image and its preview, unless dismiss()
 * came first. The chooser and the camera flag are function statics shared by every controller.
 */
#include "toolkit/navigation/ImagePickerController.h"

#include <QFileDialog>
#include <QImageReader>

#include "core/MainQueue.h"

namespace {

ImagePickerController::FileChooser& chooser() {
    static ImagePickerController::FileChooser instance;
    return instance;
}

bool& cameraAvailable() {
    static bool available = false;
    return available;
}

// A modal dialog limited to common image extensions. Cancelling it returns an empty path.
QString dialog(QWidget* parent) {
    return QFileDialog::getOpenFileName(
        parent, QStringLiteral("选择照片"), QString(),
        QStringLiteral("图片 (*.jpg *.jpeg *.png *.bmp *.gif *.webp)"));
}

}  // namespace

void ImagePickerController::setFileChooser(FileChooser fileChooser) {
    chooser() = std::move(fileChooser);
}

void ImagePickerController::setCameraAvailable(bool available) {
    cameraAvailable() = available;
}

bool ImagePickerController::isSourceTypeAvailable(SourceType type) {
    // The photo library is always offered. The camera is offered only after
    // setCameraAvailable(true).
    return type == SourceType::PhotoLibrary || cameraAvailable();
}

void ImagePickerController::present(QWidget* host) {
    presented_ = true;
    const QString path = chooser() ? chooser()(host) : dialog(host);
    // The path is taken now, while the report is queued, so the callbacks run after present() has
    // returned.
    MainQueue::shared().after(
        0,
        [this, path] {
            // A dismiss() before the queued turn drops the report, including a cancel.
            if (!presented_) return;
            if (path.isEmpty()) {
                if (didCancel) didCancel();
                return;
            }
            QString error;
            const QImage original = loadUpright(path, &error);
            // The preview is decoded only when the full image was read, so a failed read reports
            // two null images.
            const QImage preview = original.isNull() ? QImage() : previewOf(path);
            if (didFinishPickingMedia) didFinishPickingMedia(original, preview);
        },
        this);
}

QImage ImagePickerController::loadUpright(const QString& path, QString* error) {
    QImageReader reader(path);
    // Applies the file's orientation flag, so the image comes back upright.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull() && error) *error = reader.errorString();
    return image;
}

QImage ImagePickerController::previewOf(const QString& path) {
    QImageReader reader(path);
    reader.setAutoTransform(true);
    // Scaled while decoding (JPEG decodes at a fraction of its size): cheap for a big photo.
    const QSize stored = reader.size();
    // Example: a 4000 × 3000 photo is decoded at 240 × 180. A 200 × 150 one is read at its own
    // size.
    if (stored.isValid() && std::max(stored.width(), stored.height()) > kPreviewSide)
        reader.setScaledSize(stored.scaled(kPreviewSide, kPreviewSide, Qt::KeepAspectRatio));
    return reader.read();
}
