// The photo album in the sandbox.
#include "platform/uikit/DeviceServicesPhotoAlbum.h"

#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/Sandbox.h"
#include "platform/uikit/UIImage.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

namespace {
// Atomic, so it can be read and set without albumMutex.
std::atomic<bool> accessDenied{false};
std::mutex albumMutex;  // saves from several queues do not pick one name

bool isAlbumFile(const std::string& name) {
    // Four characters of prefix, four for the number and four of extension make 12, with the
    // extension starting at index 8.
    return name.size() == 12 && name.rfind("IMG_", 0) == 0 && name.substr(8) == ".PNG";
}
}  // namespace

std::string PhotoAlbum::folderPath() { return Sandbox::rootPath() + "/Media/DCIM"; }

std::vector<std::string> PhotoAlbum::savedImagePaths() {
    std::vector<std::string> paths;
    std::string folder = folderPath();
    for (const auto& name : NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder)) {
        if (isAlbumFile(name)) paths.push_back(folder + "/" + name);
    }
    // The numbers are padded to four digits, so sorting by text also sorts by number, whatever
    // order the directory listing has.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool PhotoAlbum::isAccessDenied() { return accessDenied.load(); }

void PhotoAlbum::setAccessDenied(bool denied) { accessDenied.store(denied); }

namespace {
// Returns the error text, or nothing once the file is written. The image is encoded before the
// lock is taken, so other saves do not wait for it.
std::optional<std::string> saveToAlbum(const std::shared_ptr<UIImage>& image) {
    if (PhotoAlbum::isAccessDenied()) return std::string("User denied access");
    if (!image) return std::string("No image to save");
    auto png = UIImagePNGRepresentation(image);
    if (!png) return std::string("The image could not be encoded");
    // Held from the listing to the write: the next number comes from the files on disk, so another
    // save must not list them in between.
    std::lock_guard<std::mutex> lock(albumMutex);
    auto files = NSFileManager::defaultManager();
    std::string folder = PhotoAlbum::folderPath();
    std::string error;
    if (!files->createDirectoryAtPathWithIntermediateDirectories(folder, true, &error)) return error;
    int next = 1;
    for (const auto& name : files->contentsOfDirectoryAtPath(folder)) {
        // One past the highest number, without filling gaps: IMG_0001.PNG and IMG_0003.PNG lead to
        // 4.
        if (isAlbumFile(name)) next = std::max(next, std::atoi(name.substr(4, 4).c_str()) + 1);
    }
    // A fifth digit would no longer match isAlbumFile. Once IMG_9999.PNG exists saves are refused,
    // even if lower numbers are free.
    if (next > 9999) return std::string("The photo album is full");
    char name[32];
    std::snprintf(name, sizeof name, "IMG_%04d.PNG", next);
    if (!writeDataToFile(*png, folder + "/" + name, true, &error)) return error;
    return std::nullopt;
}
}  // namespace

void UIImageWriteToSavedPhotosAlbum(const std::shared_ptr<UIImage>& image, UIImageSaveCompletion completion) {
    // Encoding and writing finish on the calling thread before this returns; only the completion
    // is deferred.
    auto error = saveToAlbum(image);
    if (!completion) return;
    dispatch_async(dispatch_get_main_queue(),
                   [image, error, completion = std::move(completion)] { completion(image, error); });
}
