/*
 * Connects the photo source sheet, the system picker and the editor to LogicManager, which gets
 * the picker's results and the sheet's choice through the callbacks set here. A single
 * process-wide instance is registered by install. setHostViewController must come before
 * showChoiceSheet or presentPicker will do anything. createEditor and then pushEditor hand a
 * captured image to a new ImageEditorViewController and push it onto the host's navigation stack.
 */
#include "screens/compose/ImagePickerFlow.h"

#include "screens/compose/ImageEditorViewController.h"
#include "services/LogicManager.h"
#include "toolkit/navigation/ImagePickerController.h"
#include "toolkit/navigation/NavigationController.h"
#include "toolkit/overlays/ActionSheet.h"

ImagePickerFlow& ImagePickerFlow::shared() {
    // The instance is never deleted, so the pointer handed to LogicManager stays valid.
    static auto* instance = new ImagePickerFlow;  // lives for the whole process
    return *instance;
}

void ImagePickerFlow::install() {
    LogicManager::sharedInstance().setImagePickerDriver(&shared());
}

void ImagePickerFlow::setHostViewController(ViewController* host) {
    host_ = host;
    // The picker is made once, owned by this object and kept across host changes; later calls only
    // change the host.
    if (!imagePicker_) {
        imagePicker_ = new ImagePickerController(this);
        imagePicker_->wantsFullScreenLayout = false;
        imagePicker_->didFinishPickingMedia = [](const QImage& original, const QImage& preview) {
            LogicManager::sharedInstance().imagePickerControllerDidFinishPickingMedia(original,
                                                                                      preview);
        };
        imagePicker_->didCancel = [] {
            LogicManager::sharedInstance().imagePickerControllerDidCancel();
        };
    }
}

bool ImagePickerFlow::isCameraAvailable() const {
    return ImagePickerController::isSourceTypeAvailable(ImagePickerController::SourceType::Camera);
}

void ImagePickerFlow::showChoiceSheet() {
    if (!host_) return;
    auto* sheet = new ActionSheet(
        QString(), QStringLiteral("取消"), {QStringLiteral("拍照"), QStringLiteral("相册")}, host_,
        [](int index) { LogicManager::sharedInstance().actionSheetClickedButtonAtIndex(index); });
    sheet->setObjectName(QStringLiteral("photoSheet"));
}

void ImagePickerFlow::presentPicker(Source source) {
    if (!host_ || !imagePicker_) return;
    if (source == Source::Camera) {
        imagePicker_->sourceType = ImagePickerController::SourceType::Camera;
        // The camera opens on the front lens with automatic flash.
        imagePicker_->cameraDevice = ImagePickerController::CameraDevice::Front;
        imagePicker_->cameraFlashMode = ImagePickerController::FlashMode::Auto;
        imagePicker_->showsCameraControls = true;
    } else {
        imagePicker_->sourceType = ImagePickerController::SourceType::PhotoLibrary;
    }
    imagePicker_->present(host_->window());
}

void ImagePickerFlow::dismissPicker() {
    if (imagePicker_) imagePicker_->dismiss();
}

void ImagePickerFlow::createEditor(EditorDone done) {
    // The editor of an earlier capture that was never shown goes.
    if (imageEditor_ && !imageEditor_->parent()) delete imageEditor_;
    imageEditor_ = new ImageEditorViewController;
    ++editorsCreated_;
    imageEditor_->setDoneCallback(std::move(done));
}

void ImagePickerFlow::pushEditor(const QImage& sourceImage, const QImage& previewImage) {
    if (!imageEditor_) return;
    imageEditor_->setSourceImage(sourceImage);
    // The preview is set after the source because a new source clears the preview; reset then
    // places the start frame for the new source's size.
    imageEditor_->setPreviewImage(previewImage);
    imageEditor_->reset(false);
    dismissPicker();
    NavigationController* stack = host_ ? host_->navigationController() : nullptr;
    // Without a navigation stack the editor stays unparented, and the next createEditor deletes
    // it.
    if (!stack) return;
    stack->pushViewController(imageEditor_, true);
}
