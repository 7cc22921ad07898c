// Stand-ins for the download side until the downloads room exists: the
// download record, the download manager with its archives, list and
// notifications but no transfer (a test, or nothing, reports progress
// through postStatus and finish), the folder holder of the list caches,
// and the shared circular download indicator.
#pragma once

#include "platform/foundation/Value.h"
#include "platform/uikit/UIView.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

inline constexpr const char* kDownloadTaskStatusChangeNotification = "kDownloadTaskStatusChangeNotification";
inline constexpr const char* kDownloadFinishNotification = "kDownloadFinishNotification";
inline constexpr const char* kARResourceVideoCode = "ARRESOURCE";

struct DownloadModel {
    std::string videoName, videoimg, videocode, videoUrl, startTime, wwanDown, current, total;

    Value toValue() const;
    static DownloadModel fromValue(const Value& value);
};

class DownloadManager {
public:
    static std::shared_ptr<DownloadManager> sharedDownloadManager();

    // The Caches folder; "downLoad" inside it exists once the manager does.
    const std::string& zipPath() const { return zipPath_; }
    void appFinishLaunching();
    std::vector<DownloadModel>& model_array_list() { return list_; }
    // Video code to record, read from the "download" archive on first use.
    Value& downDic();
    void setDownDic(std::optional<Value> dic) { downDic_ = std::move(dic); }
    void cancelAllRequest();
    void downLoadNewVideo(const DownloadModel& model);
    void resetStart(const DownloadModel& model);

    // What was queued (no transfer happens).
    const std::vector<DownloadModel>& queued() const { return queued_; }
    long cancelCount() const { return cancels_; }
    // The notifications a transfer would post.
    void postStatus(const std::string& videoCode, const std::string& status, double progress);
    // Moves the record from "download" to "downloadFinish" and posts the finish.
    void finish(const DownloadModel& model);
    // A fresh manager at the next sharedDownloadManager (tests).
    static void resetShared();

private:
    DownloadManager();

    std::string zipPath_;
    std::vector<DownloadModel> list_;
    std::optional<Value> downDic_;
    std::vector<DownloadModel> queued_;
    long cancels_ = 0;
};

class ZipLoadManager {
public:
    static std::shared_ptr<ZipLoadManager> getInstance();
    // The Documents folder, where the list caches lie.
    std::string zipPath() const;
};

// The one circular download indicator shared by every base screen.
class DownloadIndicatorView : public UIView {
public:
    // The first call makes it with that frame and type; later ones only
    // redraw it while it has begun.
    static std::shared_ptr<DownloadIndicatorView> shareWithFrameType(CGRect frame, long type);
    static void resetShared();

    explicit DownloadIndicatorView(CGRect frame, long type);
    long type() const { return type_; }
    bool isBegun() const { return begun_; }
    void setBegun(bool begun) { begun_ = begun; }
    double progress() const { return progress_; }
    void setProgress(double progress) { progress_ = progress; }
    void loadIndicator() {}
    void updateWithTotalBytesDownloadedBytes(double total, double done);
    double drawnFraction() const { return drawn_; }

private:
    long type_;
    bool begun_ = false;
    double progress_ = 0;
    double drawn_ = 0;
};
