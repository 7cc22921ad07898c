// UIImagePickerController: the sources of the simulated device and the answers.
#include "platform/uikit/DeviceServicesImagePicker.h"

#include "platform/foundation/DebugLog.h"
#include "platform/uikit/UIImage.h"

#include <array>
#include <mutex>

namespace {
std::mutex sourcesMutex;
// Indexed by the source type's value: 0 photo library, 1 camera, 2 saved photos. Read and written
// under sourcesMutex.
std::array<bool, 3> sources{true, true, true};

// Keeps the index within 0 to 2; a value such as 3 is turned away before it reaches the array.
bool knownSource(UIImagePickerControllerSourceType type) {
    return type >= UIImagePickerControllerSourceTypePhotoLibrary &&
           type <= UIImagePickerControllerSourceTypeSavedPhotosAlbum;
}
}  // namespace

UIImagePickerController::UIImagePickerController() : UINavigationController() {}

UIImagePickerController::~UIImagePickerController() = default;

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType type) {
    if (!knownSource(type)) return false;
    std::lock_guard<std::mutex> lock(sourcesMutex);
    return sources[static_cast<std::size_t>(type)];
}

void UIImagePickerController::setSourceTypeAvailable(UIImagePickerControllerSourceType type, bool available) {
    if (!knownSource(type)) return;
    std::lock_guard<std::mutex> lock(sourcesMutex);
    sources[static_cast<std::size_t>(type)] = available;
}

void UIImagePickerController::resetSourceTypes() {
    std::lock_guard<std::mutex> lock(sourcesMutex);
    sources = {true, true, true};
}

std::vector<std::string>
UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceType type) {
    if (!isSourceTypeAvailable(type)) return {};
    return {kUTTypeImage, kUTTypeMovie};
}

// Availability is checked at this moment only: a source withdrawn later stays selected.
void UIImagePickerController::setSourceType(UIImagePickerControllerSourceType type) {
    if (!isSourceTypeAvailable(type)) {
        DLog("Source type " + std::to_string(static_cast<long>(type)) + " not available");
        return;
    }
    sourceType_ = type;
}

void UIImagePickerController::pickImage(const std::shared_ptr<UIImage>& image) {
    if (!image) {
        DLog("pickImage without an image");
        return;
    }
    // Holds the picker until the method returns, since the delegate or the dismissal may let go of
    // other references to it.
    auto keep = sharedAs<UIImagePickerController>();
    UIImagePickerMediaInfo info;
    info.mediaType = kUTTypeImage;
    info.originalImage = image;
    // The crop rectangle is in pixels: an image of 100 x 50 points at scale 2 gives 200 x 100.
    // Without editing, editedImage stays null and cropRect zero.
    if (allowsEditing_) {
        info.editedImage = image;
        CGSize s = image->size();
        info.cropRect = CGRectMake(0, 0, s.width * image->scale(), s.height * image->scale());
    }
    // The delegate is held weakly, so one that has been destroyed counts as none and the picker
    // dismisses itself. With a live delegate nothing is dismissed here; that is left to the
    // delegate.
    if (auto delegate = this->delegate()) {
        delegate->imagePickerControllerDidFinishPickingMediaWithInfo(*this, info);
    } else {
        dismissViewControllerAnimatedCompletion(true);
    }
}

void UIImagePickerController::cancel() {
    auto keep = sharedAs<UIImagePickerController>();
    if (auto delegate = this->delegate()) {
        delegate->imagePickerControllerDidCancel(*this);
    } else {
        dismissViewControllerAnimatedCompletion(true);
    }
}
