#include "platform/media/AVCaptureDevice.h"

#include "platform/foundation/AVMediaTypes.h"
#include "platform/media/AVAsset.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace {

std::mutex& cameraMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::shared_ptr<AVCaptureDevice>>& cameraList() {
    static std::vector<std::shared_ptr<AVCaptureDevice>> cameras;
    return cameras;
}

struct Authorization {
    std::map<std::string, AVAuthorizationStatus> statuses;
    bool grants = true;
    long requests = 0;
};

// Guarded by cameraMutex.
Authorization& authorization() {
    static Authorization a;
    return a;
}

// A microsecond timescale keeps 1/30 s and 1/60 s close enough for durations.
constexpr CMTimeScale kRangeTimescale = 1000000;

CMTime durationOfRate(double rate) {
    if (!(rate > 0)) return kCMTimeInvalid;
    return CMTimeMakeWithSeconds(1.0 / rate, kRangeTimescale);
}

}  // namespace

CMTime AVFrameRateRange::minFrameDuration() const { return durationOfRate(maxFrameRate); }
CMTime AVFrameRateRange::maxFrameDuration() const { return durationOfRate(minFrameRate); }

AVCaptureDevice::AVCaptureDevice(AVCaptureCameraDescription description) : description_(std::move(description)) {
    if (!description_.hasActiveFormat) return;
    auto format = std::make_shared<AVCaptureDeviceFormat>();
    format->videoSupportedFrameRateRanges = description_.frameRateRanges;
    if (format->videoSupportedFrameRateRanges.empty()) format->videoSupportedFrameRateRanges.push_back({1, 30});
    format_ = std::move(format);
}

void AVCaptureDevice::setCameras(std::vector<AVCaptureCameraDescription> cameras) {
    std::vector<std::shared_ptr<AVCaptureDevice>> devices;
    devices.reserve(cameras.size());
    for (auto& camera : cameras) devices.push_back(std::make_shared<AVCaptureDevice>(std::move(camera)));
    std::lock_guard lock(cameraMutex());
    cameraList() = std::move(devices);
}

std::vector<std::shared_ptr<AVCaptureDevice>> AVCaptureDevice::devicesWithMediaType(const std::string& mediaType) {
    if (mediaType != AVMediaTypeVideo) return {};
    std::lock_guard lock(cameraMutex());
    return cameraList();
}

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string& mediaType) {
    std::lock_guard lock(cameraMutex());
    auto& statuses = authorization().statuses;
    auto found = statuses.find(mediaType);
    return found == statuses.end() ? AVAuthorizationStatusNotDetermined : found->second;
}

void AVCaptureDevice::requestAccessForMediaTypeCompletionHandler(const std::string& mediaType,
                                                                 std::function<void(bool granted)> handler) {
    bool granted;
    {
        std::lock_guard lock(cameraMutex());
        auto& a = authorization();
        ++a.requests;
        auto& status = a.statuses.try_emplace(mediaType, AVAuthorizationStatusNotDetermined).first->second;
        if (status == AVAuthorizationStatusNotDetermined)
            status = a.grants ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
        granted = status == AVAuthorizationStatusAuthorized;
    }
    if (!handler) return;
    dispatch_async(dispatch_get_main_queue(), [granted, handler = std::move(handler)] { handler(granted); });
}

void AVCaptureDevice::setAuthorizationStatusForMediaType(const std::string& mediaType, AVAuthorizationStatus status) {
    std::lock_guard lock(cameraMutex());
    authorization().statuses[mediaType] = status;
}

void AVCaptureDevice::setUserGrantsAccess(bool grants) {
    std::lock_guard lock(cameraMutex());
    authorization().grants = grants;
}

long AVCaptureDevice::accessRequestCount() {
    std::lock_guard lock(cameraMutex());
    return authorization().requests;
}

void AVCaptureDevice::resetAuthorization() {
    std::lock_guard lock(cameraMutex());
    authorization() = Authorization{};
}

bool AVCaptureDevice::supportsPreset(const AVCaptureSessionPreset& preset) const {
    const auto& presets = description_.presets;
    return presets.empty() || std::find(presets.begin(), presets.end(), preset) != presets.end();
}

bool AVCaptureDevice::lockForConfiguration(std::shared_ptr<NSError>* error) {
    if (error) *error = nullptr;
    if (!description_.lockable) {
        if (error)
            *error =
                NSError::make(AVFoundationErrorDomain, AVErrorOperationNotAllowed, "Cannot Use " + localizedName());
        return false;
    }
    locked_ = true;
    return true;
}

void AVCaptureDevice::unlockForConfiguration() { locked_ = false; }

void AVCaptureDevice::setActiveVideoMinFrameDuration(CMTime duration) {
    if (locked_) minFrameDuration_ = duration;
}

void AVCaptureDevice::setActiveVideoMaxFrameDuration(CMTime duration) {
    if (locked_) maxFrameDuration_ = duration;
}
