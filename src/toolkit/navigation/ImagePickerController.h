#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <functional>

// The phone's image picker on a desktop: a file dialog over images (there is no camera, so
// the camera source picks a file the same way). The chooser is replaceable, so tests and the
// tour pick a file without a dialog. A picked photo is read upright (its orientation flag
// applied), with a small preview beside it.
class ImagePickerController : public QObject {
    Q_OBJECT
  public:
    enum class SourceType { PhotoLibrary, Camera };
    enum class CameraDevice { Rear, Front };
    enum class FlashMode { Off, Auto, On };
    static constexpr int kPreviewSide = 240;  // the preview's longer side, in pixels

    using FileChooser = std::function<QString(QWidget* parent)>;
    // Who picks the file; no chooser puts the file dialog back.
    static void setFileChooser(FileChooser chooser);
    // A desktop has no camera unless told so (tests).
    static void setCameraAvailable(bool available);
    static bool isSourceTypeAvailable(SourceType type);

    explicit ImagePickerController(QObject* parent = nullptr) : QObject(parent) {}

    SourceType sourceType = SourceType::PhotoLibrary;
    CameraDevice cameraDevice = CameraDevice::Rear;
    FlashMode cameraFlashMode = FlashMode::Auto;
    bool showsCameraControls = true;
    bool wantsFullScreenLayout = true;

    // The picked photo and its preview; a null photo when the file could not be read.
    std::function<void(const QImage& original, const QImage& preview)> didFinishPickingMedia;
    std::function<void()> didCancel;

    // Asks for a file (modal), then reports at the clock's next turn.
    void present(QWidget* host);
    void dismiss() { presented_ = false; }
    bool isPresented() const { return presented_; }

    // The image of the file, upright; a null image (and the reason) when it cannot be read.
    static QImage loadUpright(const QString& path, QString* error = nullptr);
    static QImage previewOf(const QString& path);

  private:
    bool presented_ = false;
};
