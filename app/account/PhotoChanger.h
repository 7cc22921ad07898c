// Changing the profile photo, as the mine screen and the member centre do
// it: a sheet offers the camera or the album, the picker's edited image is
// shown at once and uploaded half a second later, and the session's photo
// follows a successful upload. A pick that yields no image (a movie chosen
// from the album) shows and uploads nothing.
#pragma once

#include "platform/uikit/DeviceServicesImagePicker.h"
#include "platform/uikit/UIActionSheet.h"

#include <memory>

class UIButton;
class UIImage;
class UIViewController;

class PhotoChanger : public UIActionSheetDelegate, public UIImagePickerControllerDelegate {
public:
    void pictureEvetn();
    // Shows the image as the photo and uploads it.
    void saveImage(const std::shared_ptr<UIImage>& image);

    void actionSheetClickedButtonAtIndex(UIActionSheet& actionSheet, long buttonIndex) override;
    void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
                                                            const UIImagePickerMediaInfo& info) override;
    void imagePickerControllerDidCancel(UIImagePickerController& picker) override;

protected:
    virtual std::shared_ptr<UIViewController> photoScreen() = 0;
    virtual std::shared_ptr<UIButton> photoButton() = 0;
    // Right after the pick, before the upload.
    virtual void photoPicked(const std::shared_ptr<UIImage>& image) = 0;

private:
    void presentPicker(UIImagePickerControllerSourceType source);
    std::shared_ptr<PhotoChanger> self();
};
