/*
 * Opens the source of each configured camera once and wraps it in a closure that a capture device
 * description carries. Each call of that closure pulls one frame and copies it into a newly
 * created BGRA pixel buffer, or gives null when no frame can be had.
 */
#include "platform/ar/CaptureCameras.h"

#include <cstring>
#include <memory>

namespace ar {
namespace {

CVPixelBufferRef pixelBufferOf(const Image& frame) {
    CVPixelBufferRef buffer;
    if (frame.empty() || frame.bgra.size() < size_t(frame.width) * size_t(frame.height) * 4 ||
        CVPixelBufferCreate(nullptr, size_t(frame.width), size_t(frame.height), kCVPixelFormatType_32BGRA, nullptr,
                            &buffer) != 0)
        return nullptr;
    // Copied row by row because a buffer's rows may be padded: a frame 6 pixels wide has 24 bytes
    // a row, while bytesPerRow() may be larger.
    const size_t row = size_t(frame.width) * 4;
    for (int y = 0; y < frame.height; ++y)
        std::memcpy(buffer->data() + size_t(y) * buffer->bytesPerRow(), frame.bgra.data() + size_t(y) * row, row);
    return buffer;
}

}  // namespace

std::vector<AVCaptureCameraDescription> captureCamerasOf(const CameraSettings& settings, double framesPerSecond,
                                                         std::string& error) {
    std::vector<AVCaptureCameraDescription> cameras;
    for (const CameraDescription& camera : settings.cameras) {
        std::string why;
        std::shared_ptr<CameraSource> source =
            camera.openSource
                ? camera.openSource()
                : openCameraSource(camera.source, camera.direction, camera.horizontalFieldOfViewDegrees, why);
        if (!source) {
            // An openSource callback has no way to fill why, hence the general sentence. A later
            // failure replaces an earlier one, and error can be set although other cameras are
            // returned.
            error = why.empty() ? "the camera's source did not open" : why;
            continue;
        }
        const bool front = camera.direction == CameraDirection::Front;
        AVCaptureCameraDescription capture;
        capture.localizedName = front ? "Front Camera" : "Back Camera";
        capture.position = front ? AVCaptureDevicePositionFront : AVCaptureDevicePositionBack;
        capture.liveFrameRate = framesPerSecond;
        // The closure shares ownership of the source, which keeps it open after this function
        // returns.
        capture.liveFrames = [source]() -> CVPixelBufferRef {
            Image frame;
            return source->nextFrame(frame) ? pixelBufferOf(frame) : nullptr;
        };
        cameras.push_back(std::move(capture));
    }
    return cameras;
}

}  // namespace ar
