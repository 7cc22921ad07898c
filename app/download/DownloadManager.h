// DownloadManager: the application's one download queue, for the videos the
// user chose and the AR resource pack. One file at a time; each goes to a
// temporary file that a later attempt resumes with a byte range, and is
// moved to Caches/downLoad when complete. The unfinished items are kept in
// the archive "download", the finished ones in "downloadFinish".
//
// Every progress report posts "kDownloadTaskStatusChangeNotification" with
// the speed, progress and size of the item the report is about; a failure
// or cancellation posts its status "pause"; a completion posts
// "kDownloadFinishNotification" with the item. Downloads over a mobile
// network need the item's consent ("wwanDown" "yes"). The AR pack is
// unzipped into Documents/DownVRZip.app before it counts as finished: a
// pack that does not unzip whole (or names a path outside its folder)
// leaves the old pack as it was and is reported as failed.
//
// Main thread only; the transfers run on the transport's thread and the
// unzip on a global queue.
#pragma once

#include "app/download/DownloadModel.h"
#include "app/service/VornDictionary.h"
#include "platform/net/HTTPError.h"
#include "platform/net/HTTPOperationQueue.h"
#include "platform/net/HTTPResponse.h"
#include "platform/uikit/UIAlertView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class HTTPOperation;
class UIImage;

inline constexpr const char* kDownloadTaskStatusChangeNotification = "kDownloadTaskStatusChangeNotification";
inline constexpr const char* kDownloadFinishNotification = "kDownloadFinishNotification";

class DownloadManager final : public UIAlertViewDelegate, public std::enable_shared_from_this<DownloadManager> {
public:
    using Items = std::vector<std::shared_ptr<DownloadModel>>;
    using DownDic = VornDictionary::RecordsByKey<DownloadModel>;

    static std::shared_ptr<DownloadManager> sharedDownloadManager();
    // Cancels everything and makes a fresh manager at the next use (tests).
    static void resetShared();
    ~DownloadManager() override;

    void downLoadNewVideo(const std::shared_ptr<DownloadModel>& item);
    void downLoadRequst(const std::shared_ptr<DownloadModel>& item);
    void resetStart(const std::shared_ptr<DownloadModel>& item);
    void removeRequst(const std::shared_ptr<DownloadModel>& item);
    void cancelAllRequest();
    void appFinishLaunching();

    Items& model_array_list() { return modelArrayList_; }
    // The Caches folder; downloads go to its "downLoad".
    const std::string& zipPath() const { return zipPath_; }
    // Loaded from the archive "download" on first use.
    DownDic& downDic();
    // Nothing makes the next read load the archive again.
    void setDownDic(std::optional<DownDic> dic) { downDic_ = std::move(dic); }
    std::shared_ptr<HTTPOperation> currentRequest() const;
    std::function<void(const HTTPError&)> downLoadBlock() const { return downLoadBlock_; }
    void setDownLoadBlock(std::function<void(const HTTPError&)> block) { downLoadBlock_ = std::move(block); }
    // The item whose reply headers arrived last, or the restart waiting for
    // the user's answer about the mobile network.
    const std::shared_ptr<DownloadModel>& currentItem() const { return currentItem_; }
    // Requests queued or running.
    std::size_t requestCount() const { return requests_.size(); }
    // Rewrites the archive "download" from downDic.
    void saveDownDic();
    // Unzips the pack into the folder; false (and "error" logged) when the
    // zip cannot be opened or is refused, the folder then unchanged.
    static bool OpenZipUnzipto(const std::string& zipPath, const std::string& folder);

    // The local file name of an item: the last path component of its URL
    // when that is a plain file name, else a name made from the URL; and,
    // for a second video whose URL ends in the same name as another
    // recorded item's, that name with a mark of its own URL.
    std::string localFileName(const std::shared_ptr<DownloadModel>& item) const;
    // Caches/downLoad/<local file name>, where the finished file lies.
    std::string downloadedFilePath(const std::shared_ptr<DownloadModel>& item) const;
    // <home>/tmp/<local file name without extension>.temp.
    std::string temporaryFilePath(const std::shared_ptr<DownloadModel>& item) const;

    // The "jpg" files at the top of the folder, loaded (any thread).
    static std::vector<std::shared_ptr<UIImage>> jpgPicturesIn(const std::string& folder);
    // Saves them to the album; the toast shows once every save succeeded.
    static void savePicturesThenToast(const std::vector<std::shared_ptr<UIImage>>& pictures, const std::string& toast);

    // "500KB/s", "1MB/s".
    static std::string speedText(std::uint64_t bytesPerSecond);

    void alertViewClickedButtonAtIndex(UIAlertView& alertView, long buttonIndex) override;

private:
    struct Request {
        std::shared_ptr<HTTPOperation> operation;
        std::shared_ptr<DownloadModel> item;
        float fileLength = 0;   // megabytes of the whole file
        bool reported = false;  // finished or failed was heard
    };

    DownloadManager();
    void postPause(const std::shared_ptr<DownloadModel>& item);
    void requestDidReceiveResponseHeaders(const std::shared_ptr<Request>& request, const HTTPResponse& response);
    void requestProgress(const std::shared_ptr<Request>& request, std::int64_t received, std::int64_t expected);
    void requestFinished(const std::shared_ptr<Request>& request);
    void requestFailed(const std::shared_ptr<Request>& request, const HTTPError& error);
    void completeItem(const std::shared_ptr<DownloadModel>& item);
    void installArPack(const std::shared_ptr<DownloadModel>& item);
    void cancelWhere(const std::function<bool(const Request&)>& matches);
    void forget(const std::shared_ptr<Request>& request);
    bool fileNameClaimedByOther(const std::shared_ptr<DownloadModel>& item, const std::string& name) const;
    std::string markedFileName(const std::shared_ptr<DownloadModel>& item) const;

    HTTPOperationQueue networkQueue_;
    std::string zipPath_;
    Items modelArrayList_;
    std::optional<DownDic> downDic_;
    std::vector<std::shared_ptr<Request>> requests_;
    std::shared_ptr<Request> currentRequest_;
    std::shared_ptr<DownloadModel> currentItem_;
    std::function<void(const HTTPError&)> downLoadBlock_;
};
