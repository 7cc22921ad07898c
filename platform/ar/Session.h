// The AR kit's session, which the scene's main AR behaviour drives: it
// initialises the camera and the object tracker, loads and activates the
// data sets it is given, and then, once per engine frame (update), takes
// the camera's next frame and tracks it, so that every trackable's status
// and pose follow the picture. It tells registered callbacks about an
// initialisation error, the start and pauses; each registration is
// answered at once when the session is already in that state. Everything
// runs on the thread that drives it (the engine's main thread).
#pragma once

#include "platform/ar/CameraDevice.h"
#include "platform/ar/ObjectTracker.h"
#include "platform/ar/StateManager.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ar {

// Initialisation errors (0: none).
enum InitError : int32_t {
    kInitErrorNone = 0,
    kInitErrorNoCamera = -1,            // no camera faces the way asked, or its source does not open
    kInitErrorCameraAccessDenied = -2,  // the device's camera access is denied or restricted
    kInitErrorNoDataSet = -3,           // none of the data sets given loaded
};
// A fixed sentence for each error; empty for 0 and unknown codes.
const char* initErrorText(int32_t code);

struct StartOptions {
    CameraDirection direction = CameraDirection::Back;
    // Data set files to load and activate, in order.
    std::vector<std::string> dataSets;
};

using CallbackId = uint64_t;

class Session {
public:
    explicit Session(CameraSettings settings = CameraSettings::fromEnvironment());
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Initialises the camera and starts it, loads and activates the data
    // sets and starts the tracker, then tells the started callbacks. On
    // an error stops there, keeps the error and tells the error callbacks;
    // false then. A session initialises once until deinitialize.
    bool initialize(const StartOptions& options);
    // Stops and releases everything; errors, state and data sets are gone
    // (callbacks stay registered).
    void deinitialize();
    int32_t initError() const { return initError_; }
    bool isStarted() const { return started_; }

    // The application going to the background (true) and back: pausing
    // stops the camera (and its torch) and resuming starts it again, then
    // the pause callbacks hear the flag. Frames are not taken while paused.
    void setPaused(bool paused);
    bool isPaused() const { return paused_; }

    // One engine frame: when started and not paused, the camera's next
    // frame, tracked. False when no frame was taken.
    bool update();

    // Called at once when the session holds an error.
    CallbackId registerInitErrorCallback(std::function<void(int32_t code)> callback);
    bool unregisterInitErrorCallback(CallbackId id);
    // Called at once when the session is started.
    CallbackId registerStartedCallback(std::function<void()> callback);
    bool unregisterStartedCallback(CallbackId id);
    // Called at once (with true) when the session is paused.
    CallbackId registerPauseCallback(std::function<void(bool paused)> callback);
    bool unregisterPauseCallback(CallbackId id);

    CameraDevice& cameraDevice() { return camera_; }
    ObjectTracker& objectTracker() { return tracker_; }
    StateManager& stateManager() { return states_; }

private:
    template <typename Function>
    struct Registration {
        CallbackId id;
        Function callback;
    };
    bool fail(int32_t code);

    CameraDevice camera_;
    ObjectTracker tracker_;
    StateManager states_{tracker_};
    int32_t initError_ = kInitErrorNone;
    bool started_ = false;
    bool paused_ = false;
    CallbackId nextId_ = 1;
    std::vector<Registration<std::function<void(int32_t)>>> errorCallbacks_;
    std::vector<Registration<std::function<void()>>> startedCallbacks_;
    std::vector<Registration<std::function<void(bool)>>> pauseCallbacks_;
};

// The device's one AR kit, which the scripts' bindings reach (NativeCalls.h).
Session& sharedSession();

}
