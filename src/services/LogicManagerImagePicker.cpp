/*
 * Drives image picking for a host view controller. getImage stores the caller's callback, then
 * either offers a camera-or-library choice sheet or, when no camera exists, opens the photo
 * library directly. Each path creates an editor before the picker appears, and a picked image is
 * pushed into that editor. Only the editor's confirmed result reaches the stored callback. Without
 * a picker driver every step does nothing and the callback is never called.
 */
#include <QtDebug>

#include "platform/Analytics.h"
#include "services/ImagePickerDriver.h"
#include "services/LogicManager.h"

void LogicManager::getImage(ViewController* host, ImagePickerCallback block) {
    imagePikerCallBack = std::move(block);
    if (!imagePickerDriver_) return;
    imagePickerDriver_->setHostViewController(host);
    if (imagePickerDriver_->isCameraAvailable())
        imagePickerDriver_->showChoiceSheet();
    else
        showPhotoLibrary();
}

// Index 0 opens the camera and 1 the library; any other index does nothing.
void LogicManager::actionSheetClickedButtonAtIndex(int buttonIndex) {
    if (buttonIndex == 0)
        showCamera();
    else if (buttonIndex == 1)
        showPhotoLibrary();
}

void LogicManager::showCamera() {
    Analytics::shared().event(QStringLiteral("take_photos"));
    initEditController();
    if (imagePickerDriver_) imagePickerDriver_->presentPicker(ImagePickerDriver::Source::Camera);
}

void LogicManager::showPhotoLibrary() {
    initEditController();
    if (imagePickerDriver_)
        imagePickerDriver_->presentPicker(ImagePickerDriver::Source::PhotoLibrary);
}

void LogicManager::initEditController() {
    if (!imagePickerDriver_) return;
    // The editor reports back through the callback stored by getImage, so a later getImage
    // replaces whoever receives the result.
    imagePickerDriver_->createEditor([this](int status, const QImage& image) {
        // Only a confirmed editor reaches the caller.
        if (status == 1 && imagePikerCallBack) imagePikerCallBack(1, image);
    });
}

void LogicManager::imagePickerControllerDidFinishPickingMedia(const QImage& original,
                                                              const QImage& preview) {
    if (original.isNull()) {
        qWarning("Failed to get asset from library");
        return;
    }
    if (imagePickerDriver_) imagePickerDriver_->pushEditor(original, preview);
}

void LogicManager::imagePickerControllerDidCancel() {
    if (imagePickerDriver_) imagePickerDriver_->dismissPicker();
}
