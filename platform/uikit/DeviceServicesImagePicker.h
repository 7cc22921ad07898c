// UIImagePickerController: the system's photo picker, presented modally by
// the screens. Which sources the simulated device has (the photo library,
// the saved photos, the camera) is a setting that tests change. The user's
// side is played by the test: pickImage answers with an image (also the
// edited image: the headless crop keeps the whole picture) and cancel
// backs out; each reaches the delegate's did-finish-picking or did-cancel,
// and without a delegate the picker dismisses itself, as on the device.
#pragma once

#include "platform/uikit/UINavigationController.h"

#include <memory>
#include <string>
#include <vector>

class UIImage;
class UIImagePickerController;

enum UIImagePickerControllerSourceType : long {
    UIImagePickerControllerSourceTypePhotoLibrary = 0,
    UIImagePickerControllerSourceTypeCamera = 1,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

inline constexpr const char* kUTTypeImage = "public.image";
inline constexpr const char* kUTTypeMovie = "public.movie";

// What the device's info dictionary carried.
struct UIImagePickerMediaInfo {
    std::string mediaType;  // kUTTypeImage
    std::shared_ptr<UIImage> originalImage;
    // Set when editing is allowed.
    std::shared_ptr<UIImage> editedImage;
    CGRect cropRect{};
};

// As on the device, the picker's delegate is also its navigation delegate.
class UIImagePickerControllerDelegate : public virtual UINavigationControllerDelegate {
public:
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& /*picker*/,
                                                                    const UIImagePickerMediaInfo& /*info*/) {}
    virtual void imagePickerControllerDidCancel(UIImagePickerController& /*picker*/) {}
};

class UIImagePickerController : public UINavigationController {
public:
    UIImagePickerController();
    ~UIImagePickerController() override;

    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType type);
    // The device's side, for tests; every source is available by default.
    static void setSourceTypeAvailable(UIImagePickerControllerSourceType type, bool available);
    static void resetSourceTypes();
    // Images and movies for an available source; nothing otherwise.
    static std::vector<std::string> availableMediaTypesForSourceType(UIImagePickerControllerSourceType type);

    UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
    // A source the device does not have is refused (logged; unchanged).
    void setSourceType(UIImagePickerControllerSourceType type);
    const std::vector<std::string>& mediaTypes() const { return mediaTypes_; }
    void setMediaTypes(std::vector<std::string> types) { mediaTypes_ = std::move(types); }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allows) { allowsEditing_ = allows; }

    std::shared_ptr<UIImagePickerControllerDelegate> delegate() const { return delegate_.lock(); }
    // Also the navigation controller's delegate.
    void setDelegate(const std::shared_ptr<UIImagePickerControllerDelegate>& delegate) {
        delegate_ = delegate;
        UINavigationController::setDelegate(delegate);
    }

    // The user's choice of a photo (a null image is logged and ignored).
    void pickImage(const std::shared_ptr<UIImage>& image);
    // The user's cancel.
    void cancel();

private:
    UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceTypePhotoLibrary;
    std::vector<std::string> mediaTypes_{kUTTypeImage};
    bool allowsEditing_ = false;
    std::weak_ptr<UIImagePickerControllerDelegate> delegate_;
};
