#include "platform/ar/CameraDevice.h"

#include "platform/ar/ArLog.h"

#include <algorithm>
#include <cstdlib>

namespace ar {

CameraSettings CameraSettings::fromEnvironment() {
    CameraSettings settings;
    CameraDescription back;
    if (const char* source = std::getenv("VELORA_AR_CAMERA"); source != nullptr && *source != '\0')
        back.source = source;
    settings.cameras.push_back(back);
    if (const char* source = std::getenv("VELORA_AR_FRONT_CAMERA"); source != nullptr && *source != '\0') {
        CameraDescription front;
        front.direction = CameraDirection::Front;
        front.source = source;
        front.hasTorch = false;
        settings.cameras.push_back(front);
    }
    return settings;
}

CameraDevice::CameraDevice(CameraSettings settings) : settings_(std::move(settings)) {}

CameraDevice::~CameraDevice() = default;

void CameraDevice::setSettings(CameraSettings settings) {
    deinit();
    settings_ = std::move(settings);
}

const CameraDescription* CameraDevice::describe(CameraDirection direction) const {
    for (const CameraDescription& camera : settings_.cameras)
        if (camera.direction == direction) return &camera;
    return nullptr;
}

bool CameraDevice::init(CameraDirection direction) {
    if (isInitialized()) return false;
    if (direction == CameraDirection::Default) direction = CameraDirection::Back;
    const CameraDescription* camera = describe(direction);
    if (camera == nullptr) return false;
    std::unique_ptr<CameraSource> source;
    std::string error;
    if (camera->openSource) source = camera->openSource();
    else source = openCameraSource(camera->source, direction, camera->horizontalFieldOfViewDegrees, error);
    if (source == nullptr) {
        logWarning("camera not opened: " + (error.empty() ? std::string("its source gave no frames") : error));
        return false;
    }
    source_ = std::move(source);
    current_ = camera;
    direction_ = direction;
    focusMode_ = 0;
    torch_ = false;
    frames_ = 0;
    latest_ = Image();
    return true;
}

bool CameraDevice::deinit() {
    if (!isInitialized()) return false;
    stop();
    source_.reset();
    current_ = nullptr;
    direction_ = CameraDirection::Default;
    torch_ = false;
    latest_ = Image();
    return true;
}

bool CameraDevice::start() {
    if (!isInitialized()) return false;
    started_ = true;
    return true;
}

bool CameraDevice::stop() {
    if (!isInitialized()) return false;
    started_ = false;
    torch_ = false;
    return true;
}

bool CameraDevice::setFlashTorchMode(bool on) {
    if (!isInitialized() || (on && !current_->hasTorch)) return false;
    torch_ = on;
    return true;
}

bool CameraDevice::setFocusMode(int32_t mode) {
    if (!isInitialized()) return false;
    const std::vector<int32_t>& modes = current_->focusModes;
    if (std::find(modes.begin(), modes.end(), mode) == modes.end()) return false;
    focusMode_ = mode;
    return true;
}

CameraIntrinsics CameraDevice::intrinsics() const { return source_ ? source_->intrinsics() : CameraIntrinsics(); }

bool CameraDevice::captureFrame() {
    if (!started_ || !source_->nextFrame(latest_)) return false;
    ++frames_;
    return true;
}

}
