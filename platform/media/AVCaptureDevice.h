// AVCaptureDevice: the cameras of this machine. There is no camera here, so
// a camera is a video file whose frames it shows, looping, as if filmed
// live (AVCaptureSession.h delivers them). The camera list is empty until
// setCameras describes some; the application's start-up or a test does.
//
// Each camera has one active format with its frame-rate ranges, takes the
// session presets its description allows, and can be locked for
// configuration to set its frame durations.
//
// The authorisation of each media type is a setting of the simulated
// device (not determined until a test or a request decides it). Asking for
// access while it is not determined takes the answer a test gave for the
// user (granted unless set otherwise) and makes it the status; the handler
// runs on the main queue afterwards.
#pragma once

#include "platform/foundation/AVMediaTypes.h"
#include "platform/foundation/NSError.h"
#include "platform/media/CMTime.h"
#include "platform/media/CVPixelBuffer.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

enum AVCaptureDevicePosition : long {
    AVCaptureDevicePositionUnspecified = 0,
    AVCaptureDevicePositionBack = 1,
    AVCaptureDevicePositionFront = 2,
};

enum AVAuthorizationStatus : long {
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted = 1,
    AVAuthorizationStatusDenied = 2,
    AVAuthorizationStatusAuthorized = 3,
};

using AVCaptureSessionPreset = std::string;
inline const AVCaptureSessionPreset AVCaptureSessionPreset352x288 = "AVCaptureSessionPreset352x288";
inline const AVCaptureSessionPreset AVCaptureSessionPreset640x480 = "AVCaptureSessionPreset640x480";
inline const AVCaptureSessionPreset AVCaptureSessionPreset1280x720 = "AVCaptureSessionPreset1280x720";
inline const AVCaptureSessionPreset AVCaptureSessionPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
inline const AVCaptureSessionPreset AVCaptureSessionPresetHigh = "AVCaptureSessionPresetHigh";

struct AVFrameRateRange {
    double minFrameRate = 0;
    double maxFrameRate = 0;
    // 1 / maxFrameRate and 1 / minFrameRate.
    CMTime minFrameDuration() const;
    CMTime maxFrameDuration() const;
};

struct AVCaptureDeviceFormat {
    std::vector<AVFrameRateRange> videoSupportedFrameRateRanges;
};

// What a camera of this machine is.
struct AVCaptureCameraDescription {
    std::string localizedName;
    AVCaptureDevicePosition position = AVCaptureDevicePositionBack;
    std::string videoPath;  // the file whose frames it shows
    // When set, a live picture in place of the file: each call hands the
    // next frame (32BGRA), or null when none can be had; frames come at
    // liveFrameRate a second.
    std::function<CVPixelBufferRef()> liveFrames;
    double liveFrameRate = 30;
    // The presets its sessions take; empty: every preset.
    std::vector<AVCaptureSessionPreset> presets;
    // Its active format's ranges; empty: one range of 1 to 30 frames a second.
    std::vector<AVFrameRateRange> frameRateRanges;
    bool hasActiveFormat = true;
    bool lockable = true;
};

class AVCaptureDevice {
public:
    // Replaces the cameras; devices handed out before keep their description.
    static void setCameras(std::vector<AVCaptureCameraDescription> cameras);
    // The cameras for AVMediaTypeVideo, in the order given; none for other types.
    static std::vector<std::shared_ptr<AVCaptureDevice>> devicesWithMediaType(const std::string& mediaType);

    static AVAuthorizationStatus authorizationStatusForMediaType(const std::string& mediaType);
    static void requestAccessForMediaTypeCompletionHandler(const std::string& mediaType,
                                                           std::function<void(bool granted)> handler);
    // The system's question to the user for a media type; the user's choice
    // goes to answer (true: allowed), on the main queue.
    using AccessPrompt = std::function<void(const std::string& mediaType, std::function<void(bool granted)> answer)>;
    // With a prompt, a request while the status is not determined asks the
    // user through it (once, on the main queue) instead of taking
    // setUserGrantsAccess's answer: the status stays not determined until
    // the answer makes it authorised or denied, and then the handlers of
    // every request made meanwhile run. Empty: no prompt (the tests' default).
    static void setAccessPrompt(AccessPrompt prompt);
    // Keeps the statuses in a property list at path, as the device keeps the
    // user's choices across launches: read at every question, written at
    // every change, so that deleting it while the program runs has the next
    // question asked again. An unreadable file counts as no choice made;
    // empty: memory only.
    static void keepAuthorizationIn(const std::string& path);

    // The simulated device's side, for tests.
    static void setAuthorizationStatusForMediaType(const std::string& mediaType, AVAuthorizationStatus status);
    // What the user answers the next access requests.
    static void setUserGrantsAccess(bool grants);
    // How many access requests were made since the last reset.
    static long accessRequestCount();
    // Every status back to not determined, the user granting, no requests,
    // no prompt and no file.
    static void resetAuthorization();

    const std::string& localizedName() const { return description_.localizedName; }
    AVCaptureDevicePosition position() const { return description_.position; }
    const std::string& videoPath() const { return description_.videoPath; }
    const std::function<CVPixelBufferRef()>& liveFrames() const { return description_.liveFrames; }
    double liveFrameRate() const { return description_.liveFrameRate; }
    bool supportsPreset(const AVCaptureSessionPreset& preset) const;

    // nullptr for a camera without one.
    std::shared_ptr<const AVCaptureDeviceFormat> activeFormat() const { return format_; }

    // False, with an error, for a camera that cannot be locked.
    bool lockForConfiguration(std::shared_ptr<NSError>* error);
    void unlockForConfiguration();
    bool isLockedForConfiguration() const { return locked_; }
    // Invalid until set; setting needs the lock and is ignored without it.
    CMTime activeVideoMinFrameDuration() const { return minFrameDuration_; }
    void setActiveVideoMinFrameDuration(CMTime duration);
    CMTime activeVideoMaxFrameDuration() const { return maxFrameDuration_; }
    void setActiveVideoMaxFrameDuration(CMTime duration);

    explicit AVCaptureDevice(AVCaptureCameraDescription description);

private:
    AVCaptureCameraDescription description_;
    std::shared_ptr<const AVCaptureDeviceFormat> format_;
    bool locked_ = false;
    CMTime minFrameDuration_ = kCMTimeInvalid;
    CMTime maxFrameDuration_ = kCMTimeInvalid;
};
