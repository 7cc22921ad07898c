/*
 * Turns an item into a queued transfer and follows its reports: the response headers make it
 * current, progress is broadcast, a finish or failure settles it, and the operation's end removes
 * it from the list. The handlers, requests_ and currentRequest_ share one Request per transfer,
 * whose reported flag tells whether an outcome was heard. Handlers reach the manager through a
 * weak pointer, so a report that outlives it does nothing. The AR pack takes a detour to a global
 * queue and is settled back on the main queue. Local file names are not stored but worked out from
 * the URL and the files present.
 */
#include "app/download/DownloadManager.h"

#include "app/download/ZipArchive.h"
#include "app/service/KeyWindowToast.h"
#include "app/service/Utils.h"
#include "platform/dispatch/DispatchQueue.h"
#include "platform/foundation/ActivityLog.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StringFormat.h"
#include "platform/net/BandwidthMeter.h"
#include "platform/net/FileDownload.h"
#include "platform/net/HTTPOperation.h"
#include "platform/social/UMeng.h"
#include "platform/uikit/DeviceServicesPhotoAlbum.h"
#include "platform/uikit/UIImage.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

std::shared_ptr<DownloadManager>& sharedManagerSlot() {
    static std::shared_ptr<DownloadManager> manager;
    return manager;
}

// The last path component of a URL's path, without query or fragment.
std::string lastPathComponentOfURL(const std::string& url) {
    std::string path = url.substr(0, url.find_first_of("?#"));
    const std::size_t scheme = path.find("://");
    if (scheme != std::string::npos) {
        const std::size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    const std::size_t last = path.find_last_of('/');
    return last == std::string::npos ? path : path.substr(last + 1);
}

// Accepts 1 to 128 letters, digits, dots, underscores and hyphens, with no leading dot. Names such
// as ".." or ones with percent escapes therefore never become part of a path; plainFileName uses a
// hash of the URL for them.
bool isPlainFileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(),
                       [](unsigned char c) { return std::isalnum(c) || c == '.' || c == '_' || c == '-'; });
}

std::string lowerHex(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The plain name of the URL, or a name made from the whole URL.
std::string plainFileName(const std::string& url) {
    const std::string last = lastPathComponentOfURL(url);
    if (isPlainFileName(last)) return last;
    return lowerHex(Utils::md5(url));
}

// Splits at the last dot, and a dot in front does not count. Together with extensionOf it gives
// the whole name back: "1001-4k.mp4" is "1001-4k" and ".mp4".
std::string stemOf(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

std::string extensionOf(const std::string& name) {
    const std::size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot);
}

// The whole file's size, also when only the rest of it is sent; -1 when unknown.
std::int64_t wholeSizeOf(const HTTPResponse& response) {
    const std::int64_t whole = response.contentRange().whole;
    return whole >= 0 ? whole : response.expectedContentLength();
}

// "download 1001-4k.mp4: started (384533 bytes)" on the terminal: one line
// when a download starts, fails (with its cause) or ends.
void logDownload(const DownloadModel& item, const std::string& what) {
    activityLog("download " + lastPathComponentOfURL(item.videoUrl()) + ": " + what);
}

void logDownloadStart(const DownloadModel& item, const HTTPResponse& response) {
    const std::int64_t size = wholeSizeOf(response);
    const std::int64_t first = response.contentRange().first;
    const std::string sizeText = size >= 0 ? std::to_string(size) : std::string("unknown");
    if (first > 0) logDownload(item, "resumed at byte " + std::to_string(first) + " of " + sizeText);
    else logDownload(item, "started (" + sizeText + " bytes)");
}

void logDownloadFailure(const DownloadModel& item, const HTTPError& error) {
    // A cancellation arrives by the failure path too, so only its code tells a pause from a real
    // failure.
    if (error.code == NSURLErrorCancelled) logDownload(item, "paused");
    else logDownload(item, "failed: " + error.localizedDescription);
}

std::string documentsFolder(const char* name) { return Sandbox::documentsPath() + "/" + name; }

// Reads the archive anew at each call. Changes to the returned records last only if saveDic writes
// them back.
DownloadManager::DownDic loadDownDic(const char* archive) {
    DownloadManager::DownDic dic;
    for (auto& entry : NSKeyedUnarchiver::decodeDictionaryOfClass<DownloadModel>(Utils::loadDataFrom(archive)))
        dic.push_back(std::move(entry));
    return dic;
}

// Replaces the whole archive, so dic must hold every record that is to be kept, not just the
// changed one.
void saveDic(const DownloadManager::DownDic& dic, const char* archive) {
    Utils::deleteDataFile(archive);
    Utils::saveDataTo(NSKeyedArchiver::encodeDictionary(dic), archive);
}

}  // namespace

DownloadManager::DownloadManager() {
    zipPath_ = Sandbox::cachesPath();
    std::error_code ignored;
    fs::create_directories(zipPath_ + "/downLoad", ignored);
    // With a width of 1, later requests wait in the queue; they are already in requests_, so they
    // can be cancelled while waiting.
    networkQueue_.setMaxConcurrentOperationCount(1);
}

// The weak pointers in the handlers no longer lock at this point, so these cancellations post
// nothing.
DownloadManager::~DownloadManager() { networkQueue_.cancelAllOperations(); }

std::shared_ptr<DownloadManager> DownloadManager::sharedDownloadManager() {
    auto& slot = sharedManagerSlot();
    // The constructor is private, which rules out make_shared. The manager must still be owned by
    // a shared_ptr, because the handlers depend on weak_from_this.
    if (!slot) slot.reset(new DownloadManager());
    return slot;
}

void DownloadManager::resetShared() {
    if (auto& slot = sharedManagerSlot()) {
        slot->requests_.clear();
        slot->networkQueue_.cancelAllOperations();
    }
    sharedManagerSlot().reset();
}

// Hands out the cached records themselves: callers edit them in place and call saveDownDic to make
// the change last.
DownloadManager::DownDic& DownloadManager::downDic() {
    if (!downDic_) downDic_ = loadDownDic("download");
    return *downDic_;
}

void DownloadManager::saveDownDic() { saveDic(downDic(), "download"); }

// Null until a transfer's headers arrive, and again once that transfer finishes or fails.
std::shared_ptr<HTTPOperation> DownloadManager::currentRequest() const {
    return currentRequest_ ? currentRequest_->operation : nullptr;
}

// Below 1048576 bytes the unit is KB, from there on MB. The shifts drop the remainder: 512000
// gives "500KB/s" and 1572864 gives "1MB/s".
std::string DownloadManager::speedText(std::uint64_t bandwidth) {
    const bool kilo = bandwidth < 1048576;
    const double amount = static_cast<double>(kilo ? bandwidth >> 10 : bandwidth >> 20);
    return NSString::stringWithFormat("%.f%@", amount, std::string(kilo ? "KB/s" : "MB/s"));
}

// Looks through both the unfinished and the finished records. An entry with the same code or the
// same URL does not count as another, since it stands for the same video or the same file.
bool DownloadManager::fileNameClaimedByOther(const std::shared_ptr<DownloadModel>& item,
                                             const std::string& name) const {
    const auto claims = [&](const DownDic& dic) {
        return std::any_of(dic.begin(), dic.end(), [&](const auto& entry) {
            const auto& other = entry.second;
            return other && other->videocode() != item->videocode() && other->videoUrl() != item->videoUrl() &&
                   localFileName(other) == name;
        });
    };
    // The cast is needed because downDic() may load the archive on first use.
    return claims(const_cast<DownloadManager*>(this)->downDic()) || claims(loadDownDic("downloadFinish"));
}

// Puts the first eight hex digits of the URL's MD5 before the extension: "1001.mp4" with a hash
// starting 3fa9c1d2 becomes "1001-3fa9c1d2.mp4". The mark depends on the URL alone, so it comes
// out the same after a restart.
std::string DownloadManager::markedFileName(const std::shared_ptr<DownloadModel>& item) const {
    const std::string plain = plainFileName(item->videoUrl());
    return stemOf(plain) + "-" + lowerHex(Utils::md5(item->videoUrl())).substr(0, 8) + extensionOf(plain);
}

std::string DownloadManager::localFileName(const std::shared_ptr<DownloadModel>& item) const {
    // A marked name, once chosen, shows in its files.
    const std::string marked = markedFileName(item);
    std::error_code ignored;
    // Both places count: the temporary file vouches for the marked name while the transfer is
    // unfinished, the finished file afterwards. With neither present the answer falls back to the
    // plain name.
    if (fs::exists(zipPath_ + "/downLoad/" + marked, ignored) ||
        fs::exists(NSHomeDirectory() + "/tmp/" + stemOf(marked) + ".temp", ignored))
        return marked;
    return plainFileName(item->videoUrl());
}

std::string DownloadManager::downloadedFilePath(const std::shared_ptr<DownloadModel>& item) const {
    return zipPath_ + "/" + NSString::stringWithFormat("downLoad/%@", localFileName(item));
}

std::string DownloadManager::temporaryFilePath(const std::shared_ptr<DownloadModel>& item) const {
    return NSHomeDirectory() + "/tmp/" + NSString::stringWithFormat("%@.temp", stemOf(localFileName(item)));
}

void DownloadManager::downLoadNewVideo(const std::shared_ptr<DownloadModel>& item) {
    if (!item) return;
    MobClick::event("vrdownload");
    downLoadRequst(item);
    // The AR pack is queued like a video but kept out of the list of videos, as in
    // appFinishLaunching.
    if (item->videocode() != kARResourceVideoCode) modelArrayList_.push_back(item);
}

// Starts or resumes an item: settles its local name, records it as unfinished, then builds the
// transfer and queues it. The name has to be settled first, because both paths below are derived
// from it.
void DownloadManager::downLoadRequst(const std::shared_ptr<DownloadModel>& item) {
    if (!item || item->videoUrl().empty()) return;
    // A second video whose URL ends in a name another item uses gets a
    // name of its own; an empty temporary file records the choice.
    const std::string plain = plainFileName(item->videoUrl());
    if (localFileName(item) == plain && fileNameClaimedByOther(item, plain)) {
        std::error_code ignored;
        fs::create_directories(NSHomeDirectory() + "/tmp", ignored);
        // Opening for append creates the file without cutting off any bytes in it. From here on
        // localFileName finds this file and answers with the marked name.
        std::ofstream(NSHomeDirectory() + "/tmp/" + stemOf(markedFileName(item)) + ".temp", std::ios::app);
    }
    // A resumed item is already recorded and must not be listed twice. A new one is saved before
    // its transfer starts, so it is still known if the application ends midway.
    if (!VornDictionary::visibleObject(downDic(), item)) {
        downDic().emplace_back(item->videocode(), item);
        saveDownDic();
    }

    auto request = std::make_shared<Request>();
    request->item = item;
    HTTPFileDownload download;
    download.request.URL = item->videoUrl();
    download.destinationPath = downloadedFilePath(item);
    download.temporaryPath = temporaryFilePath(item);
    download.allowResume = true;
    // Lets a cancellation reach the failed handler, which is what posts the "pause".
    download.reportsCancellation = true;
    std::error_code ignored;
    fs::create_directories(fs::path(download.temporaryPath).parent_path(), ignored);

    // The handlers hold the request until it is forgotten (a cancelled one
    // may report after its end); forgetting breaks the loop through the
    // operation.
    std::weak_ptr<DownloadManager> weak = weak_from_this();
    // Fits a step to any handler's signature: it locks the manager, skips the step if the manager
    // is gone, and passes the request ahead of the handler's own arguments.
    const auto with = [weak, request](auto step) {
        return [weak, request, step](const auto&... args) {
            if (auto self = weak.lock()) step(*self, request, args...);
        };
    };
    HTTPFileDownloadHandlers handlers;
    handlers.didReceiveResponseHeaders =
        with([](DownloadManager& self, const std::shared_ptr<Request>& request, const HTTPResponse& response) {
            self.requestDidReceiveResponseHeaders(request, response);
        });
    handlers.progress = with([](DownloadManager& self, const std::shared_ptr<Request>& request, std::int64_t received,
                                std::int64_t expected) { self.requestProgress(request, received, expected); });
    handlers.finished = with([](DownloadManager& self, const std::shared_ptr<Request>& request, const HTTPResponse&) {
        self.requestFinished(request);
    });
    handlers.failed = with([](DownloadManager& self, const std::shared_ptr<Request>& request, const HTTPError& error) {
        self.requestFailed(request, error);
    });
    request->operation = fileDownloadOperation(std::move(download), std::move(handlers));
    request->operation->addEndObserver(
        with([](DownloadManager& self, const std::shared_ptr<Request>& request) { self.forget(request); }));
    // Listed before it is queued, so that cancelWhere and forget can find it from the moment the
    // operation may run.
    requests_.push_back(request);
    networkQueue_.addOperation(request->operation);
}

// Runs when the operation ends, whatever the outcome. A request that has already reported gets no
// second outcome from here.
void DownloadManager::forget(const std::shared_ptr<Request>& request) {
    requests_.erase(std::remove(requests_.begin(), requests_.end(), request), requests_.end());
    // Cancelled after its last bytes came in, it ends without a word: still a pause.
    if (!request->reported)
        requestFailed(request,
                      HTTPError{NSURLErrorCancelled, "The request was cancelled.", request->item->videoUrl(), 0});
    // Later, off the operation's own call: a cancellation report may still come.
    dispatch_async(dispatch_get_main_queue(), [request] { request->operation = nullptr; });
}

void DownloadManager::postPause(const std::shared_ptr<DownloadModel>& item) {
    NSNotificationCenter::defaultCenter()->postNotificationName(
        kDownloadTaskStatusChangeNotification, nullptr,
        Value::dict({{"videoID", item->videocode()}, {"status", "pause"}}));
}

void DownloadManager::requestDidReceiveResponseHeaders(const std::shared_ptr<Request>& request,
                                                       const HTTPResponse& response) {
    const auto& item = request->item;
    logDownloadStart(*item, response);
    if (currentRequest_ && currentRequest_ != request && currentRequest_->item->videoName() != item->videoName())
        postPause(item);
    const std::int64_t size = wholeSizeOf(response);
    // Bytes to megabytes: 384533 bytes are about 0.37. An unknown size, -1, becomes 0.
    request->fileLength = size > 0 ? static_cast<float>(size) / 1024 / 1024 : 0;
    currentRequest_ = request;
    const double total = std::atof(item->total().c_str());
    // A total recorded earlier wins over the response, but only if its whole part is not zero:
    // "35.2" is kept, while "0.4" or an empty text counts as 0 and is written again from the
    // response.
    if (static_cast<long long>(total) != 0) request->fileLength = static_cast<float>(total);
    else item->setTotal(NSString::stringWithFormat("%.1f", static_cast<double>(request->fileLength)));
    currentItem_ = item;
    saveDownDic();
}

void DownloadManager::requestProgress(const std::shared_ptr<Request>& request, std::int64_t received,
                                      std::int64_t expected) {
    // An unknown expected size reports a progress of 0 rather than dividing by it.
    const double p = expected > 0 ? static_cast<double>(received) / static_cast<double>(expected) : 0;
    const std::string speed = speedText(HTTPAverageBandwidth());
    // The report speaks of its own item, whichever is current.
    const auto item = request->item;
    // The megabytes done are estimated from the share, rounded to whole numbers: half of 35.2 is
    // 17.6, so the notification's total reads "18M/35M".
    const std::string done = NSString::stringWithFormat("%.f", static_cast<double>(request->fileLength) * p);
    NSNotificationCenter::defaultCenter()->postNotificationName(
        kDownloadTaskStatusChangeNotification, nullptr,
        Value::dict({{"videoID", item->videocode()},
                     {"speed", speed},
                     {"progress", NSString::stringWithFormat("%f", p)},
                     {"total", NSString::stringWithFormat("%@M/%.fM", done, static_cast<double>(request->fileLength))},
                     {"status", "download"}}));
    // Checked at every report, so leaving Wi-Fi is noticed while a transfer is running. Any state
    // other than Wi-Fi counts, and the requests still waiting in the queue are stopped along with
    // this one.
    const int kind = Utils::isConnectionAvailable();
    if (kind != kNetworkKindWiFi) {
        // Only downloads without consent stop; those the user agreed to go on.
        if (item->wwanDown() != "yes") cancelWhere([](const Request& r) { return r.item->wwanDown() != "yes"; });
    } else {
        // Consent lasts only until Wi-Fi is back; the next switch to a mobile network needs a new
        // one.
        item->setWwanDown("no");
    }
}

void DownloadManager::requestFinished(const std::shared_ptr<Request>& request) {
    // Without this, forget would take the finished transfer for a silent cancellation and post a
    // "pause".
    request->reported = true;
    if (currentRequest_ == request) currentRequest_ = nullptr;
    const auto item = request->item;
    std::error_code ignored;
    if (item->videocode() == kARResourceVideoCode && fs::exists(downloadedFilePath(item), ignored)) {
        // The item stays among the unfinished ones until the unzip succeeds; completeItem is then
        // called from the main queue.
        installArPack(item);
        return;
    }
    completeItem(item);
}

// Moves an item from the unfinished to the finished records. The notification goes out first, so
// its observers still find the item in downDic and not yet in "downloadFinish".
void DownloadManager::completeItem(const std::shared_ptr<DownloadModel>& item) {
    logDownload(*item, "done");
    modelArrayList_.erase(std::remove(modelArrayList_.begin(), modelArrayList_.end(), item), modelArrayList_.end());
    NSNotificationCenter::defaultCenter()->postNotificationName(
        kDownloadFinishNotification, std::shared_ptr<const void>(item), item->fieldDictionary());
    DownDic finished = loadDownDic("downloadFinish");
    // Removed before it is added, so that an item downloaded again is listed once.
    VornDictionary::removeObject(finished, item);
    finished.emplace_back(item->videocode(), item);
    saveDic(finished, "downloadFinish");
    // Done after the finished archive is written: if the application ends between the two, the
    // item is in both archives rather than in neither.
    VornDictionary::removeObject(downDic(), item);
    saveDownDic();
}

// Unzips and loads the pictures away from the main thread, then returns to it for everything that
// touches the manager. The weak pointer lets the manager go away meanwhile; the unzip still runs
// to its end, but nothing is reported.
void DownloadManager::installArPack(const std::shared_ptr<DownloadModel>& item) {
    const std::string zip = downloadedFilePath(item);
    std::weak_ptr<DownloadManager> weak = weak_from_this();
    dispatch_async(dispatch_get_global_queue(0, 0), [weak, item, zip] {
        const std::string folder = documentsFolder("DownVRZip.app");
        const bool unzipped = OpenZipUnzipto(zip, folder);
        std::vector<std::shared_ptr<UIImage>> pictures;
        if (unzipped) {
            pictures = jpgPicturesIn(folder + "/gs6");
        } else {
            // A refused pack is not kept: the next attempt fetches it afresh.
            std::error_code ignored;
            fs::remove(zip, ignored);
        }
        dispatch_async(dispatch_get_main_queue(), [weak, item, unzipped, pictures] {
            auto self = weak.lock();
            if (!self) return;
            if (!unzipped) {
                // The transfer itself had succeeded, so requestFailed is not involved, and its log
                // line, "pause" and block call are made here. The item remains in downDic and can
                // be started again.
                const HTTPError error{NSURLErrorCannotDecodeContentData, "The AR pack is not a whole zip.",
                                      item->videoUrl(), 0};
                logDownloadFailure(*item, error);
                self->postPause(item);
                if (self->downLoadBlock_) self->downLoadBlock_(error);
                return;
            }
            self->completeItem(item);
            savePicturesThenToast(pictures, "AR海报已保存到相册");
        });
    });
}

std::vector<std::shared_ptr<UIImage>> DownloadManager::jpgPicturesIn(const std::string& folder) {
    std::error_code ec;
    std::vector<std::string> paths;
    // With the error code, a folder that cannot be opened gives an empty list instead of an
    // exception. The comparison is case-sensitive, so ".JPG" files are passed over.
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".jpg") paths.push_back(entry.path().string());
    // Directory order is unspecified; sorting makes the pictures come out in the same order each
    // time.
    std::sort(paths.begin(), paths.end());
    std::vector<std::shared_ptr<UIImage>> pictures;
    for (const auto& path : paths)
        if (auto image = UIImage::imageWithContentsOfFile(path)) pictures.push_back(image);
    return pictures;
}

void DownloadManager::savePicturesThenToast(const std::vector<std::shared_ptr<UIImage>>& pictures,
                                            const std::string& toast) {
    // With nothing to save no callback would ever come, so the toast is shown at once.
    if (pictures.empty()) {
        showKeyWindowToast(toast, 0.5);
        return;
    }
    // Shared by the callbacks, which may run after this method has returned. The count is complete
    // before the first save, so with three pictures it goes 3, 2, 1, 0 and only the last callback
    // can show the toast.
    auto remaining = std::make_shared<std::size_t>(pictures.size());
    auto failed = std::make_shared<bool>(false);
    for (const auto& picture : pictures)
        UIImageWriteToSavedPhotosAlbum(picture, [remaining, failed, toast](const std::shared_ptr<UIImage>&,
                                                                           const std::optional<std::string>& error) {
            // One failed save is enough to keep the toast from showing, even if the later ones
            // succeed.
            if (error) *failed = true;
            if (--*remaining == 0 && !*failed) showKeyWindowToast(toast, 0.5);
        });
}

bool DownloadManager::OpenZipUnzipto(const std::string& zipPath, const std::string& folder) {
    std::string reason;
    if (ZipArchive::installZipInto(zipPath, folder, &reason)) return true;
    DLog("error");
    DLog(reason);
    return false;
}

// Serves failures and cancellations alike, so downLoadBlock_ is called for a pause too and has to
// look at the error code to tell them apart. The item's record is left in place, which is what
// makes a later resume possible.
void DownloadManager::requestFailed(const std::shared_ptr<Request>& request, const HTTPError& error) {
    request->reported = true;
    if (currentRequest_ == request) currentRequest_ = nullptr;
    logDownloadFailure(*request->item, error);
    postPause(request->item);
    if (downLoadBlock_) downLoadBlock_(error);
}

void DownloadManager::cancelWhere(const std::function<bool(const Request&)>& matches) {
    // Works on a copy, since a cancellation can lead to forget, which erases from requests_ and
    // would upset the loop.
    const auto chosen = requests_;
    // Each reports its cancellation as a failure, which posts its "pause".
    for (const auto& request : chosen)
        if (matches(*request) && request->operation) request->operation->cancel();
}

// Stops every request with the item's code, queued or running. Only the transfer goes: the record
// in downDic and the entry in modelArrayList_ remain.
void DownloadManager::removeRequst(const std::shared_ptr<DownloadModel>& item) {
    if (!item) return;
    const std::string code = item->videocode();
    cancelWhere([&](const Request& r) { return r.item->videocode() == code; });
}

void DownloadManager::cancelAllRequest() {
    cancelWhere([](const Request&) { return true; });
}

// Restarts an item according to the network: at once on Wi-Fi, after the user's consent on a
// mobile network, and not at all otherwise.
void DownloadManager::resetStart(const std::shared_ptr<DownloadModel>& item) {
    if (!item) return;
    switch (Utils::isConnectionAvailable()) {
    case kNetworkKindMobile: {
        // Kept here because the alert's answer brings only a button index, not the item.
        currentItem_ = item;
        auto alert =
            std::make_shared<UIAlertView>("提示", "您现在使用的是移动网络，继续下载可能产生超额流量费用。",
                                          shared_from_this(), "取消下载", std::vector<std::string>{"继续下载"});
        alert->show();
        break;
    }
    case kNetworkKindWiFi: downLoadRequst(item); break;
    default: break;
    }
}

void DownloadManager::alertViewClickedButtonAtIndex(UIAlertView&, long buttonIndex) {
    // Index 1 is the button that goes on with the download; the cancel button, 0, leaves the item
    // stopped.
    if (buttonIndex != 1 || !currentItem_) return;
    // Must come before the request: without consent the first progress report on a mobile network
    // would cancel it again.
    currentItem_->setWwanDown("yes");
    downLoadRequst(currentItem_);
}

// Fills the list of videos from the unfinished records without starting any of them. It appends,
// so a second call would list the same items twice.
void DownloadManager::appFinishLaunching() {
    Items items;
    for (const auto& [code, item] : downDic())
        if (item && item->videocode() != kARResourceVideoCode) items.push_back(item);
    // Oldest start first. A start time that is not a number counts as 0 and goes ahead of positive
    // ones; items with equal times keep the order of the archive.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
        return std::atof(a->startTime().c_str()) < std::atof(b->startTime().c_str());
    });
    modelArrayList_.insert(modelArrayList_.end(), items.begin(), items.end());
}
