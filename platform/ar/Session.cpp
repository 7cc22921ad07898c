/*
 * Drives the camera and the tracker through one life cycle: initialize, then update once per
 * frame, then deinitialize. Three flags carry the state: the held error, started and paused. Each
 * is set before its callbacks run, so a callback that queries the session or registers another one
 * sees the new state. Registrations share one id counter and outlive deinitialize.
 */
#include "platform/ar/Session.h"

#include "platform/ar/ArLog.h"
#include "platform/foundation/AVMediaTypes.h"
#include "platform/media/AVCaptureDevice.h"

#include <algorithm>

namespace ar {

namespace {

template <typename List>
bool removeRegistration(List& list, CallbackId id) {
    const auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.id == id; });
    if (found == list.end()) return false;
    list.erase(found);
    return true;
}

// A copy, so that callbacks may register and unregister while called.
template <typename List, typename... Arguments>
void callAll(const List& list, Arguments... arguments) {
    // A callback added during the round is not in the copy; its own registration answers it
    // instead, so it is not told twice. One removed during the round is still called.
    const List calling = list;
    for (const auto& entry : calling) entry.callback(arguments...);
}

}

const char* initErrorText(int32_t code) {
    switch (code) {
    case kInitErrorNoCamera: return "The camera could not be opened.";
    case kInitErrorCameraAccessDenied: return "Access to the camera is not allowed. Allow it in the settings.";
    case kInitErrorNoDataSet: return "The AR targets could not be loaded.";
    default: return "";
    }
}

Session::Session(CameraSettings settings) : camera_(std::move(settings)) {}

bool Session::initialize(const StartOptions& options) {
    // A held error blocks a new attempt just as a running session does; deinitialize clears both.
    if (started_ || initError_ != kInitErrorNone) return false;
    const AVAuthorizationStatus access = AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo);
    if (access == AVAuthorizationStatusDenied || access == AVAuthorizationStatusRestricted)
        return fail(kInitErrorCameraAccessDenied);
    if (!camera_.init(options.direction) || !camera_.start()) return fail(kInitErrorNoCamera);
    int loaded = 0;
    for (const std::string& path : options.dataSets) {
        if (DataSet* dataSet = tracker_.loadDataSet(path)) {
            tracker_.activateDataSet(dataSet);
            ++loaded;
        }
    }
    // Some data sets may fail: with three paths and one that loads, the session starts. An empty
    // list is no error either. Only when paths were given and none loaded is the running camera
    // released again.
    if (!options.dataSets.empty() && loaded == 0) {
        camera_.deinit();
        return fail(kInitErrorNoDataSet);
    }
    tracker_.start();
    started_ = true;
    callAll(startedCallbacks_);
    return true;
}

void Session::deinitialize() {
    tracker_.stop();
    for (DataSet* dataSet : tracker_.dataSets()) tracker_.destroyDataSet(dataSet);
    camera_.deinit();
    // The flags are reset without telling the callbacks, so neither a start nor a pause is
    // reported as ended here.
    initError_ = kInitErrorNone;
    started_ = false;
    paused_ = false;
}

// Always returns false, so that initialize can record the error, report it and leave in one
// statement.
bool Session::fail(int32_t code) {
    initError_ = code;
    logWarning(std::string("not started: ") + initErrorText(code));
    callAll(errorCallbacks_, code);
    return false;
}

void Session::setPaused(bool paused) {
    // Repeating the current state neither touches the camera nor calls back.
    if (paused == paused_) return;
    paused_ = paused;
    // Before the start there is no running camera to switch, but the flag is still kept and
    // reported.
    if (started_) {
        if (paused) camera_.stop();
        else camera_.start();
    }
    callAll(pauseCallbacks_, paused);
}

bool Session::update() {
    // The order matters: captureFrame comes last, so no frame is taken from the camera while the
    // session is stopped or paused.
    if (!started_ || paused_ || !camera_.captureFrame()) return false;
    tracker_.trackFrame(camera_.latestFrame(), camera_.intrinsics());
    return true;
}

CallbackId Session::registerInitErrorCallback(std::function<void(int32_t)> callback) {
    const CallbackId id = nextId_++;
    errorCallbacks_.push_back({id, callback});
    // Runs before the id is returned, so a callback answered here does not know its own id yet.
    if (initError_ != kInitErrorNone) callback(initError_);
    return id;
}

bool Session::unregisterInitErrorCallback(CallbackId id) { return removeRegistration(errorCallbacks_, id); }

CallbackId Session::registerStartedCallback(std::function<void()> callback) {
    const CallbackId id = nextId_++;
    startedCallbacks_.push_back({id, callback});
    if (started_) callback();
    return id;
}

bool Session::unregisterStartedCallback(CallbackId id) { return removeRegistration(startedCallbacks_, id); }

CallbackId Session::registerPauseCallback(std::function<void(bool)> callback) {
    const CallbackId id = nextId_++;
    pauseCallbacks_.push_back({id, callback});
    if (paused_) callback(true);
    return id;
}

bool Session::unregisterPauseCallback(CallbackId id) { return removeRegistration(pauseCallbacks_, id); }

Session& sharedSession() {
    // Built on the first call, which is also when the default camera settings are read from the
    // environment.
    static Session session;
    return session;
}

}
