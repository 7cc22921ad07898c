// The AR camera device: one of the machine's cameras, initialised for a
// direction, started and stopped, with its flash torch and focus mode.
// What each camera is (its frame source, whether it has a torch, which
// focus modes it takes) is a setting (CameraSettings); a direction without
// a camera, or one whose source does not open, is refused.
#pragma once

#include "platform/ar/ArTypes.h"
#include "platform/ar/CameraSource.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ar {

struct CameraDescription {
    CameraDirection direction = CameraDirection::Back;
    std::string source = "sequence";  // see CameraSource.h
    bool hasTorch = true;
    std::vector<int32_t> focusModes = {0, 1, 2};
    double horizontalFieldOfViewDegrees = 60;
    // When set, opens the frame source instead of the source setting.
    std::function<std::unique_ptr<CameraSource>()> openSource;
};

struct CameraSettings {
    std::vector<CameraDescription> cameras;
    // The machine's cameras: a back camera whose source is the setting
    // VELORA_AR_CAMERA ("sequence" when unset), and a front one only when
    // VELORA_AR_FRONT_CAMERA names a source (without a torch).
    static CameraSettings fromEnvironment();
};

class CameraDevice {
public:
    explicit CameraDevice(CameraSettings settings = CameraSettings::fromEnvironment());
    ~CameraDevice();
    CameraDevice(const CameraDevice&) = delete;
    CameraDevice& operator=(const CameraDevice&) = delete;

    void setSettings(CameraSettings settings);
    const CameraSettings& settings() const { return settings_; }

    // Default means back. False when the camera is initialised already, when
    // the machine has no camera facing that way, or when its source does
    // not open (the reason is logged).
    bool init(CameraDirection direction);
    // Stops it first when started; false when not initialised.
    bool deinit();
    // False when not initialised; starting a started camera succeeds.
    bool start();
    bool stop();
    bool isInitialized() const { return source_ != nullptr; }
    bool isStarted() const { return started_; }
    CameraDirection direction() const { return direction_; }

    // False (nothing changes) when not initialised or without a torch;
    // turning it off always works on an initialised camera.
    bool setFlashTorchMode(bool on);
    bool torchOn() const { return torch_; }
    // False (the mode stays) when not initialised or the camera does not
    // take the mode.
    bool setFocusMode(int32_t mode);
    int32_t focusMode() const { return focusMode_; }

    // Of the initialised camera; zero otherwise.
    CameraIntrinsics intrinsics() const;

    // Takes the next frame while started; false when stopped or the source
    // fails. The frame stays the latest until the next capture.
    bool captureFrame();
    const Image& latestFrame() const { return latest_; }
    // How many frames were captured since initialisation.
    int64_t frameCount() const { return frames_; }

private:
    const CameraDescription* describe(CameraDirection direction) const;

    CameraSettings settings_;
    std::unique_ptr<CameraSource> source_;
    const CameraDescription* current_ = nullptr;
    CameraDirection direction_ = CameraDirection::Default;
    bool started_ = false;
    bool torch_ = false;
    int32_t focusMode_ = 0;
    Image latest_;
    int64_t frames_ = 0;
};

}
