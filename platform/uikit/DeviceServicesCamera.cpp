// The camera's authorisation of the simulated device.
#include "platform/uikit/DeviceServicesCamera.h"

#include "platform/dispatch/DispatchQueue.h"

#include <map>
#include <mutex>

namespace {
struct Authorization {
    // Guards the three fields below; each function here takes it before touching them.
    std::mutex mutex;
    std::map<std::string, AVAuthorizationStatus> statuses;
    bool grants = true;
    long requests = 0;
};
Authorization& authorization() {
    static Authorization a;
    return a;
}
} // namespace

AVAuthorizationStatus AVCaptureDevice::authorizationStatusForMediaType(const std::string& mediaType) {
    auto& a = authorization();
    std::lock_guard<std::mutex> lock(a.mutex);
    auto it = a.statuses.find(mediaType);
    return it == a.statuses.end() ? AVAuthorizationStatusNotDetermined : it->second;
}

void AVCaptureDevice::requestAccessForMediaTypeCompletionHandler(
    const std::string& mediaType, std::function<void(bool granted)> handler) {
    // Declared outside the block so that the answer outlives the lock.
    bool granted;
    {
        auto& a = authorization();
        std::lock_guard<std::mutex> lock(a.mutex);
        // Counts each request, including those for a type already decided.
        ++a.requests;
        auto& status = a.statuses.try_emplace(mediaType, AVAuthorizationStatusNotDetermined).first->second;
        // Only the first request takes the user's answer. Once a type is denied,
        // setUserGrantsAccess(true) does not change it until the status is set or everything is
        // reset. A restricted type stays restricted and reports false.
        if (status == AVAuthorizationStatusNotDetermined) {
            status = a.grants ? AVAuthorizationStatusAuthorized : AVAuthorizationStatusDenied;
        }
        granted = status == AVAuthorizationStatusAuthorized;
    }
    if (!handler) return;
    // The lock is released by now, so the handler may call back into these functions. It gets the
    // answer as it was at the request, even if the status changes before it runs.
    dispatch_async(dispatch_get_main_queue(), [granted, handler = std::move(handler)] { handler(granted); });
}

void AVCaptureDevice::setAuthorizationStatusForMediaType(const std::string& mediaType,
                                                         AVAuthorizationStatus status) {
    auto& a = authorization();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.statuses[mediaType] = status;
}

void AVCaptureDevice::setUserGrantsAccess(bool grants) {
    auto& a = authorization();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.grants = grants;
}

long AVCaptureDevice::accessRequestCount() {
    auto& a = authorization();
    std::lock_guard<std::mutex> lock(a.mutex);
    return a.requests;
}

// Handlers already queued on the main queue still run, with the answers they captured.
void AVCaptureDevice::resetAuthorization() {
    auto& a = authorization();
    std::lock_guard<std::mutex> lock(a.mutex);
    a.statuses.clear();
    a.grants = true;
    a.requests = 0;
}
