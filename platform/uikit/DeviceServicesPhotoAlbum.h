// The photo album: UIImageWriteToSavedPhotosAlbum writes the image as a
// PNG file into the album folder of the sandbox ("Media/DCIM" below its
// root, files "IMG_0001.PNG", "IMG_0002.PNG", ...). It may be called on
// any thread; the completion runs on the main thread afterwards with the
// error text, or nothing on success, as the device reported to its
// target. A test may deny the application access to the photos, as the
// user could; saves then fail.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIImage;

using UIImageSaveCompletion =
    std::function<void(const std::shared_ptr<UIImage>& image, const std::optional<std::string>& error)>;

void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, UIImageSaveCompletion completion);

class PhotoAlbum {
public:
    // The album folder (made on the first save).
    static std::string folderPath();
    // The saved files, in saving order.
    static std::vector<std::string> savedImagePaths();
    static bool isAccessDenied();
    static void setAccessDenied(bool denied);
};
