/*
 * Lets the user replace their photo: an action sheet offers camera or album, the chosen picker
 * returns an edited image, and that image goes onto the photo button and up to the service.
 * Control runs through delegate callbacks, so the screen itself acts as delegate of both the sheet
 * and the picker. Deferred steps hold the screen weakly and do nothing once it is gone.
 */
#include "app/account/PhotoChanger.h"

#include "app/service/MRUserInfo.h"
#include "app/service/NetWorkUtil.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/DebugLog.h"
#include "platform/uikit/DeviceServicesPhotoAlbum.h"
#include "platform/uikit/UIButton.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIViewController.h"

// Casts the screen to this interface, so the pointer shares the screen's ownership; it is null if
// the screen's class does not derive from PhotoChanger.
std::shared_ptr<PhotoChanger> PhotoChanger::self() { return std::dynamic_pointer_cast<PhotoChanger>(photoScreen()); }

void PhotoChanger::pictureEvetn() {
    auto sheet =
        std::make_shared<UIActionSheet>("", self(), "取消", "", std::vector<std::string>{"拍照", "从相册选择"});
    sheet->setActionSheetStyle(UIActionSheetStyleBlackTranslucent);
    sheet->showInView(photoScreen()->view());
}

// Choices are matched by title, not index, so these literals must stay equal to those in
// pictureEvetn. "取消" matches neither branch and does nothing.
void PhotoChanger::actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex) {
    const std::string title = actionSheet.buttonTitleAtIndex(buttonIndex);
    if (title == "拍照") {
        if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera))
            presentPicker(UIImagePickerControllerSourceTypeCamera);
    } else if (title == "从相册选择") {
        presentPicker(UIImagePickerControllerSourceTypePhotoLibrary);
    }
}

void PhotoChanger::presentPicker(UIImagePickerControllerSourceType source) {
    auto picker = std::make_shared<UIImagePickerController>();
    if (source == UIImagePickerControllerSourceTypeCamera) {
        picker->setSourceType(source);
    } else if (UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary)) {
        picker->setSourceType(UIImagePickerControllerSourceTypePhotoLibrary);
        picker->setMediaTypes(
            UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceTypePhotoLibrary));
    }
    // Editing must stay on, since the finish callback reads only editedImage.
    picker->setAllowsEditing(true);
    picker->setDelegate(self());
    std::weak_ptr<UIViewController> weak = photoScreen();
    // The block keeps the picker alive until the main queue presents it, after the current
    // callback has returned.
    dispatch_async(dispatch_get_main_queue(), [weak, picker] {
        if (auto screen = weak.lock()) screen->presentViewControllerAnimatedCompletion(picker, true);
    });
}

void PhotoChanger::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                                      const UIImagePickerMediaInfo& info) {
    auto image = info.editedImage;
    picker.dismissViewControllerAnimatedCompletion(true);
    if (!image) {
        DLog("the pick holds no image; the photo stays");
        return;
    }
    // Only a new camera shot is saved; an album pick is already there.
    if (picker.sourceType() == UIImagePickerControllerSourceTypeCamera) UIImageWriteToSavedPhotosAlbum(image, nullptr);
    std::weak_ptr<PhotoChanger> weak = self();
    // NSEC_PER_SEC / 2 is half a second, so photoPicked below runs before saveImage.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, static_cast<std::int64_t>(NSEC_PER_SEC / 2)),
                   dispatch_get_main_queue(), [weak, image] {
                       if (auto changer = weak.lock()) changer->saveImage(image);
                   });
    photoPicked(image);
}

void PhotoChanger::imagePickerControllerDidCancel(UIImagePickerController& picker) {
    picker.dismissViewControllerAnimatedCompletion(true);
}

void PhotoChanger::saveImage(const std::shared_ptr<UIImage>& image) {
    if (!image) return;
    if (auto button = photoButton()) {
        button->setImageForState(image, UIControlStateNormal);
        button->setContentMode(UIViewContentModeScaleAspectFill);
    }
    // The button already shows the image before the upload ends; the success handler captures
    // nothing of the screen and stores the reply's "photo" in the shared user info.
    NetWorkUtil::uploadImageSuccessFailShowHud(
        image, [](const Value& reply) { MRUserInfo::sharedMRUserInfo()->setPhoto(reply["photo"].stringValue()); },
        [] {}, true, photoScreen());
}
