#pragma once

#include <QImage>
#include <functional>

class ViewController;

// The screens of a photo capture, which the UI installs in the service hub: the choice sheet,
// the picker and the editor. The service hub decides the steps; the driver shows them and
// reports back to LogicManager (actionSheetClickedButtonAtIndex, imagePickerController…).
class ImagePickerDriver {
  public:
    enum class Source { Camera, PhotoLibrary };
    using EditorDone = std::function<void(int status, const QImage& image)>;

    virtual ~ImagePickerDriver() = default;
    // The screen that asked; the driver lets go of it when it is destroyed.
    virtual void setHostViewController(ViewController* host) = 0;
    virtual bool isCameraAvailable() const = 0;
    // No title; "拍照" (0), "相册" (1) and the cancel button "取消".
    virtual void showChoiceSheet() = 0;
    virtual void presentPicker(Source source) = 0;
    virtual void dismissPicker() = 0;
    // A new editor for this capture; it calls `done` with (1, image) or (0, nothing).
    virtual void createEditor(EditorDone done) = 0;
    // Gives the editor the photo and its preview, resets it, dismisses the picker and pushes
    // the editor on the host's navigation stack.
    virtual void pushEditor(const QImage& sourceImage, const QImage& previewImage) = 0;
};
