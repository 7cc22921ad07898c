/*
 * Answers for a process-wide list of described cameras and for the permission to use them, both
 * kept behind one mutex. When a path is set, statuses are reread from that file before they are
 * looked up or changed, and written back once decided. An access request is settled by the stored
 * status, by the prompt, or by the grants flag, in that order. Prompt and handlers run from the
 * main queue without the mutex, so they may call back into this class. A device's own lock flag
 * and frame durations are not covered by the mutex.
 */
#include "platform/media/AVCaptureDevice.h"

#include "platform/foundation/AVMediaTypes.h"
#include "platform/foundation/DebugLog.h"
#include "platform/foundation/PropertyList.h"
#include "platform/media/AVAsset.h"

#include "platform/dispatch/DispatchQueue.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <mutex>

namespace {

// The mutex is not recursive: the helpers that expect it held must not lock it again.
std::mutex& cameraMutex() {
    static std::mutex mutex;
    return mutex;
}

// Access needs cameraMutex. The devices are shared, so those already handed out survive a new
// list.
std::vector<std::shared_ptr<AVCaptureDevice>>& cameraList() {
    static std::vector<std::shared_ptr<AVCaptureDevice>> cameras;
    return cameras;
}

// The defaults matter: resetAuthorization assigns a new object to return to no statuses, no
// prompt, no file and requests that are granted.
struct Authorization {
    std::map<std::string, AVAuthorizationStatus> statuses;
    bool grants = true;
    long requests = 0;
    AVCaptureDevice::AccessPrompt prompt;
    // Handlers of the requests waiting for the prompt's answer, by media type.
    std::map<std::string, std::vector<std::function<void(bool)>>> waiting;
    std::string path;  // where the statuses are kept; empty: nowhere
};

// Guarded by cameraMutex.
Authorization& authorization() {
    static Authorization a;
    return a;
}

// Guards the cast from an integer in the file to the enum.
bool isKnownStatus(long long value) {
    return value == AVAuthorizationStatusNotDetermined || value == AVAuthorizationStatusRestricted ||
           value == AVAuthorizationStatusDenied || value == AVAuthorizationStatusAuthorized;
}

// The kept statuses as the file holds them now: a file deleted or changed
// while the program runs counts, as the device's own settings do when an
// application asks. Called with cameraMutex held; nothing kept, nothing read.
void readStatuses(Authorization& a) {
    if (a.path.empty()) return;
    // Clearing comes before the file is looked for, so a deleted file puts every media type back
    // to not determined.
    a.statuses.clear();
    if (!std::ifstream(a.path)) return;
    const Value stored = dictionaryWithContentsOfFile(a.path);
    if (!stored.isDictionary()) return;
    // Entries with another type or an unknown number are skipped, and the next save leaves them
    // out of the file.
    for (const auto& [type, value] : stored.dictionaryValue())
        if (value.isInteger() && isKnownStatus(value.integerValue()))
            a.statuses[type] = static_cast<AVAuthorizationStatus>(value.integerValue());
}

// Called with cameraMutex held.
void saveStatuses(const Authorization& a) {
    if (a.path.empty()) return;
    Value dictionary = Value::dict();
    // Undetermined types are left out, because a missing entry reads back as the same thing.
    for (const auto& [type, status] : a.statuses)
        if (status != AVAuthorizationStatusNotDetermined)
            dictionary.setObjectForKey(Value(static_cast<long long>(status)), type);
    if (!writeToFileAtomically(dictionary, a.path, true))
        DLog("ERR:the camera's permission could not be kept in " + a.path);
}

// Takes the prompt's answer: records it, then passes it to all requests that were waiting for this
// media type. A repeated answer changes the status but finds no handlers left to call.
void answerAccess(const std::string& mediaType, bool granted) {
    std::vector<std::function<void(bool)>> handlers;
    {
        std::lock_guard lock(cameraMutex());
        auto& a = authorization();
        // Rereading first keeps what the file now says about other media types when it is saved
        // again.
        readStatuses(a);
        a.statuses[mediaType] = granted ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
        saveStatuses(a);
        handlers = std::move(a.waiting[mediaType]);
        // With the entry gone, a later undetermined request is first in its list again and brings
        // up a new prompt.
        a.waiting.erase(mediaType);
    }
    // The handlers were moved out under the lock and are queued after it is released; empty ones
    // are allowed and skipped.
    for (auto& handler : handlers)
        if (handler)
            dispatch_async(dispatch_get_main_queue(), [granted, handler = std::move(handler)] { handler(granted); });
}

// A microsecond timescale keeps 1/30 s and 1/60 s close enough for durations.
constexpr CMTimeScale kRangeTimescale = 1000000;

CMTime durationOfRate(double rate) {
    // Written as a negation so that NaN is refused along with zero and negative rates.
    if (!(rate > 0)) return kCMTimeInvalid;
    return CMTimeMakeWithSeconds(1.0 / rate, kRangeTimescale);
}

}  // namespace

// Rate and duration are reciprocal, so the bounds swap: a range of 1 to 30 frames per second has a
// shortest duration of about 33333 microseconds and a longest of 1 s.
CMTime AVFrameRateRange::minFrameDuration() const { return durationOfRate(maxFrameRate); }
CMTime AVFrameRateRange::maxFrameDuration() const { return durationOfRate(minFrameRate); }

AVCaptureDevice::AVCaptureDevice(AVCaptureCameraDescription description) : description_(std::move(description)) {
    // A camera described without an active format keeps a null format_.
    if (!description_.hasActiveFormat) return;
    auto format = std::make_shared<AVCaptureDeviceFormat>();
    format->videoSupportedFrameRateRanges = description_.frameRateRanges;
    // A format always offers at least one range; 1 to 30 stands in when the description lists
    // none.
    if (format->videoSupportedFrameRateRanges.empty()) format->videoSupportedFrameRateRanges.push_back({1, 30});
    format_ = std::move(format);
}

void AVCaptureDevice::setCameras(std::vector<AVCaptureCameraDescription> cameras) {
    std::vector<std::shared_ptr<AVCaptureDevice>> devices;
    devices.reserve(cameras.size());
    // The devices are built before the lock is taken, so the mutex is held only to replace the
    // list.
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
    readStatuses(authorization());
    auto& statuses = authorization().statuses;
    auto found = statuses.find(mediaType);
    // The lookup adds no entry; a media type without one is not determined.
    return found == statuses.end() ? AVAuthorizationStatusNotDetermined : found->second;
}

void AVCaptureDevice::requestAccessForMediaTypeCompletionHandler(const std::string& mediaType,
                                                                 std::function<void(bool granted)> handler) {
    bool granted;
    {
        std::lock_guard lock(cameraMutex());
        auto& a = authorization();
        readStatuses(a);
        ++a.requests;
        // The reference stays valid while other entries are added to the map, but readStatuses
        // clears the map and so has to run before this line.
        auto& status = a.statuses.try_emplace(mediaType, AVAuthorizationStatusNotDetermined).first->second;
        if (status == AVAuthorizationStatusNotDetermined && a.prompt) {
            auto& waiting = a.waiting[mediaType];
            waiting.push_back(std::move(handler));
            // Of two requests made before an answer, the first brings up the prompt and the second
            // only joins the list; one answer serves both.
            if (waiting.size() > 1) return;  // the prompt already asks
            // The block carries its own copy of the prompt, so replacing it meanwhile does not
            // affect this request. Running it later, without the mutex, lets it answer at once,
            // since answerAccess takes that mutex.
            dispatch_async(dispatch_get_main_queue(), [prompt = a.prompt, mediaType] {
                prompt(mediaType, [mediaType](bool allowed) { answerAccess(mediaType, allowed); });
            });
            return;
        }
        // Without a prompt the grants flag decides, and the result is stored, so changing the flag
        // later does not alter a type already decided.
        if (status == AVAuthorizationStatusNotDetermined) {
            status = a.grants ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
            saveStatuses(a);
        }
        granted = status == AVAuthorizationStatusAuthorized;
    }
    // A request without a handler has still been counted and recorded.
    if (!handler) return;
    dispatch_async(dispatch_get_main_queue(), [granted, handler = std::move(handler)] { handler(granted); });
}

void AVCaptureDevice::setAccessPrompt(AccessPrompt prompt) {
    std::lock_guard lock(cameraMutex());
    authorization().prompt = std::move(prompt);
}

void AVCaptureDevice::keepAuthorizationIn(const std::string& path) {
    std::lock_guard lock(cameraMutex());
    auto& a = authorization();
    a.path = path;
    // A non-empty path replaces the statuses in memory with those of the file; an empty one leaves
    // them and ends the saving.
    readStatuses(a);
}

void AVCaptureDevice::setAuthorizationStatusForMediaType(const std::string& mediaType, AVAuthorizationStatus status) {
    std::lock_guard lock(cameraMutex());
    auto& a = authorization();
    readStatuses(a);
    a.statuses[mediaType] = status;
    saveStatuses(a);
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
    // The path is forgotten too, so the file itself stays as it was.
    authorization() = Authorization{};
}

bool AVCaptureDevice::supportsPreset(const AVCaptureSessionPreset& preset) const {
    const auto& presets = description_.presets;
    // An empty preset list means that every preset is supported.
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
    // This is a flag, not a count: locking twice succeeds, and one unlock ends both.
    locked_ = true;
    return true;
}

void AVCaptureDevice::unlockForConfiguration() { locked_ = false; }

void AVCaptureDevice::setActiveVideoMinFrameDuration(CMTime duration) {
    // Without the configuration lock the call is ignored silently. The duration is not compared
    // with the supported ranges.
    if (locked_) minFrameDuration_ = duration;
}

void AVCaptureDevice::setActiveVideoMaxFrameDuration(CMTime duration) {
    if (locked_) maxFrameDuration_ = duration;
}
