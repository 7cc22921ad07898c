#include "app/frame/DownloadManagerStandIn.h"

#include "app/service/Utils.h"
#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSNotificationCenter.h"
#include "platform/foundation/Sandbox.h"
#include "platform/foundation/StringFormat.h"
#include "platform/uikit/UIColor.h"

#include <algorithm>
#include <filesystem>

namespace {

std::shared_ptr<DownloadManager>& sharedSlot() {
    static std::shared_ptr<DownloadManager> manager;
    return manager;
}

std::shared_ptr<DownloadIndicatorView>& indicatorSlot() {
    static std::shared_ptr<DownloadIndicatorView> indicator;
    return indicator;
}

}  // namespace

Value DownloadModel::toValue() const {
    return Value::dict({{"videoName", videoName}, {"videoimg", videoimg}, {"videocode", videocode},
                        {"videoUrl", videoUrl}, {"startTime", startTime}, {"wwanDown", wwanDown},
                        {"current", current}, {"total", total}});
}

DownloadModel DownloadModel::fromValue(const Value& v) {
    DownloadModel m;
    m.videoName = v["videoName"].stringValue();
    m.videoimg = v["videoimg"].stringValue();
    m.videocode = v["videocode"].stringValue();
    m.videoUrl = v["videoUrl"].stringValue();
    m.startTime = v["startTime"].stringValue();
    m.wwanDown = v["wwanDown"].stringValue();
    m.current = v["current"].stringValue();
    m.total = v["total"].stringValue();
    return m;
}

DownloadManager::DownloadManager() : zipPath_(Sandbox::cachesPath()) {
    std::error_code ignored;
    std::filesystem::create_directories(zipPath_ + "/downLoad", ignored);
}

std::shared_ptr<DownloadManager> DownloadManager::sharedDownloadManager() {
    auto& slot = sharedSlot();
    if (!slot) slot.reset(new DownloadManager());
    return slot;
}

void DownloadManager::resetShared() { sharedSlot().reset(); }

Value& DownloadManager::downDic() {
    if (!downDic_) {
        Value stored = Utils::loadDataFrom("download");
        downDic_ = stored.isDictionary() ? stored : Value::dict();
    }
    return *downDic_;
}

void DownloadManager::appFinishLaunching() {
    std::vector<DownloadModel> records;
    for (const auto& key : downDic().allKeys()) records.push_back(DownloadModel::fromValue(downDic()[key]));
    // Numeric order of the start-time texts.
    std::stable_sort(records.begin(), records.end(), [](const DownloadModel& a, const DownloadModel& b) {
        return a.startTime.size() != b.startTime.size() ? a.startTime.size() < b.startTime.size()
                                                        : a.startTime < b.startTime;
    });
    list_.insert(list_.end(), records.begin(), records.end());
}

void DownloadManager::cancelAllRequest() { ++cancels_; }

void DownloadManager::downLoadNewVideo(const DownloadModel& model) {
    if (!downDic().containsKey(model.videocode)) {
        downDic().setObjectForKey(model.toValue(), model.videocode);
        Utils::saveDataTo(downDic(), "download");
        if (model.videocode != kARResourceVideoCode) list_.push_back(model);
    }
    if (!model.videoUrl.empty()) queued_.push_back(model);
}

void DownloadManager::resetStart(const DownloadModel& model) {
    if (Utils::isConnectionAvailable() == kNetworkKindWiFi) downLoadNewVideo(model);
}

void DownloadManager::postStatus(const std::string& videoCode, const std::string& status, double progress) {
    Value info = Value::dict({{"videoID", videoCode}, {"status", status}});
    if (status == "download") info.setObjectForKey(NSString::stringWithFormat("%f", progress), "progress");
    NSNotificationCenter::defaultCenter()->postNotificationName(kDownloadTaskStatusChangeNotification, nullptr,
                                                                info);
}

void DownloadManager::finish(const DownloadModel& model) {
    downDic().removeObjectForKey(model.videocode);
    Utils::saveDataTo(downDic(), "download");
    Value finished = Utils::loadDataFrom("downloadFinish");
    if (!finished.isDictionary()) finished = Value::dict();
    finished.setObjectForKey(model.toValue(), model.videocode);
    Utils::saveDataTo(finished, "downloadFinish");
    NSNotificationCenter::defaultCenter()->postNotificationName(kDownloadFinishNotification, nullptr,
                                                                model.toValue());
}

std::shared_ptr<ZipLoadManager> ZipLoadManager::getInstance() {
    static const auto instance = [] {
        std::error_code ignored;
        std::filesystem::create_directories(Sandbox::documentsPath() + "/downLoad", ignored);
        return std::make_shared<ZipLoadManager>();
    }();
    return instance;
}

std::string ZipLoadManager::zipPath() const { return Sandbox::documentsPath(); }

DownloadIndicatorView::DownloadIndicatorView(CGRect frame, long type) : UIView(frame), type_(type) {
    setBackgroundColor(UIColor::whiteColor());
}

std::shared_ptr<DownloadIndicatorView> DownloadIndicatorView::shareWithFrameType(CGRect frame, long type) {
    auto& slot = indicatorSlot();
    if (!slot) slot = std::make_shared<DownloadIndicatorView>(frame, type);
    if (slot->isBegun()) slot->updateWithTotalBytesDownloadedBytes(1, slot->progress());
    return slot;
}

void DownloadIndicatorView::resetShared() { indicatorSlot().reset(); }

void DownloadIndicatorView::updateWithTotalBytesDownloadedBytes(double total, double done) {
    drawn_ = total > 0 ? done / total : 0;
}
