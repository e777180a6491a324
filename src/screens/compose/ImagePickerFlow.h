#pragma once

#include <QObject>
#include <QPointer>

#include "screens/compose/ImageEditorViewController.h"
#include "services/ImagePickerDriver.h"

class ImagePickerController;

// The screens of a photo capture on this platform: the action sheet, the image picker (made on
// the first capture and reused) and a new image editor for every capture.
class ImagePickerFlow : public QObject, public ImagePickerDriver {
    Q_OBJECT
  public:
    // Installs the one flow of the process in the service hub.
    static void install();
    static ImagePickerFlow& shared();

    void setHostViewController(ViewController* host) override;
    bool isCameraAvailable() const override;
    void showChoiceSheet() override;
    void presentPicker(Source source) override;
    void dismissPicker() override;
    void createEditor(EditorDone done) override;
    void pushEditor(const QImage& sourceImage, const QImage& previewImage) override;

    ImagePickerController* imagePicker() const { return imagePicker_; }
    ImageEditorViewController* imageEditor() const { return imageEditor_; }
    int editorsCreated() const { return editorsCreated_; }

  private:
    ImagePickerFlow() = default;
    QPointer<ViewController> host_;
    ImagePickerController* imagePicker_ = nullptr;
    QPointer<ImageEditorViewController> imageEditor_;
    int editorsCreated_ = 0;
};
