/*
 * Sets up the shared manager from the "download" archive, and runs the button that fetches a
 * picture pack and saves its pictures. A tap goes from downloadVR, through a fetch if the zip is
 * missing, to unzipAndSave, which unzips on a background queue and finishes on the main queue. The
 * button takes no touches from the tap until that last step, so one run ends before another
 * starts. The callbacks hold the button weakly and do nothing to it once it is gone.
 */
#include "app/download/ZipLoadManager.h"

#include "app/service/KeyWindowToast.h"
#include "app/service/ServiceActions.h"
#include "app/service/Utils.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/Sandbox.h"
#include "platform/net/FileDownload.h"
#include "platform/net/HTTPOperation.h"
#include "platform/uikit/DeviceServicesPhotoAlbum.h"
#include "platform/uikit/UIImage.h"
#include "platform/uikit/UIScreen.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

constexpr const char* kPictureFolder = "DownVRImgZip.app";

DownloadManager::DownDic loadTagDic() {
    DownloadManager::DownDic dic;
    for (auto& entry : NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(Utils::loadDataFrom("download")))
        dic.push_back(std::move(entry));
    return dic;
}

}  // namespace

// The static is initialised once, even with several threads calling, and initZipPath has finished
// before a caller gets the manager.
std::shared_ptr<ZipLoadManager> ZipLoadManager::getInstance() {
    static const std::shared_ptr<ZipLoadManager> instance = [] {
        auto manager = std::make_shared<ZipLoadManager>();
        manager->initZipPath();
        return manager;
    }();
    return instance;
}

std::string ZipLoadManager::zipPath() const { return Sandbox::documentsPath(); }

void ZipLoadManager::initZipPath() {
    std::error_code ignored;
    fs::create_directories(zipPath() + "/downLoad", ignored);
    tagDic_ = loadTagDic();
    // A count taken at load time, so it agrees with tagDic_ as read from the archive.
    tag_ = static_cast<int>(tagDic_.size());
    queue_.setMaxConcurrentOperationCount(1);
}

// The setup follows construction because it registers the button, as a shared object, as its own
// target. The given frame is replaced there by one worked out from the screen.
std::shared_ptr<DownLoadVRButton> DownLoadVRButton::initWithFrame(CGRect frame) {
    auto button = std::make_shared<DownLoadVRButton>(frame);
    button->initMyView();
    return button;
}

void DownLoadVRButton::initMyView() {
    const CGRect screen = UIScreen::mainScreen()->bounds();
    const double w = screen.size.width, h = screen.size.height;
    // The button sits against the right edge, a little below the middle. A 375 by 667 screen gives
    // x = 317 and y = 333.5 + 64 = 397.5, with a side of 58. Heights other than 667 and 736 take
    // the last branch: 320 by 568 gives x = 270, y = 339 and a side of 50.
    if (h == 667) setFrame(CGRectMake(w - 58, h * 0.5 + 64, 58, 58));
    else if (h == 736) setFrame(CGRectMake(w - 64, h * 0.5 + 71, 64, 64));
    else setFrame(CGRectMake(w - 50, h * 0.5 + 55, 50, 50));
    setImageForState(UIImage::imageNamed("download_icon"), UIControlStateNormal);
    setAlpha(0.5);
    addTargetActionForControlEvents(sharedAs<DownLoadVRButton>(), &DownLoadVRButton::downloadVR,
                                    UIControlEventTouchUpInside);
}

bool DownLoadVRButton::isFileExistAtPath(const std::string& path) {
    // With the error code overload, a path that cannot be examined reads as missing instead of
    // throwing.
    std::error_code ignored;
    return fs::exists(path, ignored);
}

std::string DownLoadVRButton::packFilePath(const std::string& fileName) {
    return Sandbox::documentsPath() + "/" + kPictureFolder + "/" + fileName;
}

void DownLoadVRButton::downloadVR() {
    // Touches come back in the main-queue block of unzipAndSave, so every way out of this method
    // has to lead there.
    setUserInteractionEnabled(false);
    const std::string zip = packFilePath("gs6.zip");
    // The pack itself, not its folder, says whether it was fetched: a folder
    // left by a failed attempt would otherwise stop every later fetch.
    if (isFileExistAtPath(zip)) {
        unzipAndSave(zip);
        return;
    }
    std::error_code ignored;
    fs::create_directories(fs::path(zip).parent_path(), ignored);
    fs::create_directories(NSTemporaryDirectory(), ignored);
    HTTPFileDownload download;
    download.request.URL = serviceStaticFileAddress(kServiceARPack);
    download.destinationPath = zip;
    download.temporaryPath = NSTemporaryDirectory() + "/gs6.zip.temp";
    download.allowResume = false;
    HTTPFileDownloadHandlers handlers;
    std::weak_ptr<DownLoadVRButton> weak = sharedAs<DownLoadVRButton>();
    // A failed fetch writes nothing; the unzip then finds no zip.
    handlers.finished = [weak, zip](const HTTPResponse&) {
        if (auto self = weak.lock()) self->unzipAndSave(zip);
    };
    // A failure takes the same road as success because unzipAndSave is also what makes the button
    // usable again.
    handlers.failed = [weak, zip](const HTTPError&) {
        if (auto self = weak.lock()) self->unzipAndSave(zip);
    };
    fileDownloadOperation(std::move(download), std::move(handlers))->start();
}

void DownLoadVRButton::unzipAndSave(const std::string& zip) {
    std::weak_ptr<DownLoadVRButton> weak = sharedAs<DownLoadVRButton>();
    // Unzipping and loading the pictures are slow, so they stay off the main queue. The zip path
    // is copied into the block, which may outlive the caller's string.
    dispatch_async(dispatch_get_global_queue(0, 0), [weak, zip] {
        const std::string folder = fs::path(zip).parent_path().string();
        // A missing zip stops at the first test, so the unzip is tried just on a file that is
        // there.
        const bool unzipped = isFileExistAtPath(zip) && OpenZipUnzipto(zip, folder);
        // A pack that is no whole zip is not kept, or no later tap would
        // fetch it again.
        if (!unzipped) {
            std::error_code ignored;
            fs::remove(zip, ignored);
        }
        const auto pictures =
            unzipped ? DownloadManager::jpgPicturesIn(folder) : std::vector<std::shared_ptr<UIImage>>();
        // Views may be touched on the main queue alone, so the results are handed over by value.
        dispatch_async(dispatch_get_main_queue(), [weak, unzipped, pictures] {
            auto self = weak.lock();
            if (!self) return;
            // Comes before the test of unzipped, so that a failed run also leaves the button ready
            // for another tap.
            self->setUserInteractionEnabled(true);
            // Nothing was saved: no toast that says it was.
            if (!unzipped) return;
            DownloadManager::savePicturesThenToast(pictures, "已保存到相册");
        });
    });
}
