#include "platform/ar/CameraSource.h"

#include "platform/ar/TargetPicture.h"
#include "platform/ar/PictureCodec.h"
#include "platform/foundation/AVMediaTypes.h"
#include "platform/media/AVCaptureDevice.h"
#include "platform/media/MediaDecoding.h"

#include <cstring>
#include <fstream>

namespace ar {

namespace {

constexpr int kMaxFrameSide = 4096;
constexpr size_t kMaxPictureFileBytes = 16 * 1024 * 1024;

class SequenceSource final : public CameraSource {
public:
    explicit SequenceSource(PerspectiveSequence sequence) : sequence_(std::move(sequence)) {}
    bool nextFrame(Image& frame) override {
        frame = sequence_.render(next_);
        next_ = (next_ + 1) % sequence_.settings().frameCount;
        return true;
    }
    CameraIntrinsics intrinsics() const override { return sequence_.intrinsics(); }

private:
    PerspectiveSequence sequence_;
    int next_ = 0;
};

// A video file's frames in order, from its start again after its end.
class VideoSource final : public CameraSource {
public:
    VideoSource(std::string path, double fieldOfView) : path_(std::move(path)), fieldOfView_(fieldOfView) {}

    // Decodes the first frame, which gives the size.
    bool open(std::string& error) {
        decoder_ = std::make_unique<media_internal::VideoDecoder>();
        if (!decoder_->open(path_, 0, error)) return false;
        return decode(pending_, error);
    }
    bool nextFrame(Image& frame) override {
        if (!pending_.empty()) {
            frame = std::move(pending_);
            pending_ = Image();
            return true;
        }
        std::string error;
        return decode(frame, error);
    }
    CameraIntrinsics intrinsics() const override {
        return CameraIntrinsics::fromHorizontalFieldOfView(width_, height_, fieldOfView_);
    }

private:
    bool decode(Image& frame, std::string& error) {
        CMSampleBufferRef sample;
        media_internal::DecodeResult result = decoder_->next(sample, error);
        if (result == media_internal::DecodeResult::End) {
            decoder_ = std::make_unique<media_internal::VideoDecoder>();
            if (!decoder_->open(path_, 0, error)) return false;
            result = decoder_->next(sample, error);
        }
        if (result != media_internal::DecodeResult::Frame) return false;
        return copyFrame(CMSampleBufferGetImageBuffer(sample), frame, error);
    }

    bool copyFrame(const CVPixelBufferRef& buffer, Image& frame, std::string& error) {
        const int width = int(CVPixelBufferGetWidth(buffer)), height = int(CVPixelBufferGetHeight(buffer));
        if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide ||
            (width_ != 0 && (width != width_ || height != height_))) {
            error = path_ + " has frames of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
            return false;
        }
        width_ = width;
        height_ = height;
        frame.width = width;
        frame.height = height;
        frame.bgra.resize(size_t(width) * size_t(height) * 4);
        CVPixelBufferLockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
        const auto* rows = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(buffer));
        const size_t stride = CVPixelBufferGetBytesPerRow(buffer);
        for (int y = 0; y < height; ++y)
            std::memcpy(frame.bgra.data() + size_t(y) * size_t(width) * 4, rows + size_t(y) * stride,
                        size_t(width) * 4);
        CVPixelBufferUnlockBaseAddress(buffer, kCVPixelBufferLock_ReadOnly);
        return true;
    }

    std::string path_;
    double fieldOfView_;
    std::unique_ptr<media_internal::VideoDecoder> decoder_;
    Image pending_;
    int width_ = 0, height_ = 0;
};

std::unique_ptr<CameraSource> openVideo(const std::string& path, double fieldOfView, std::string& error) {
    auto source = std::make_unique<VideoSource>(path, fieldOfView);
    if (!source->open(error)) {
        if (error.empty()) error = path + " has no video frames";
        return nullptr;
    }
    return source;
}

bool readPicture(const std::string& path, Image& picture, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open " + path;
        return false;
    }
    std::string bytes(kMaxPictureFileBytes + 1, '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    bytes.resize(size_t(in.gcount()));
    if (bytes.size() > kMaxPictureFileBytes || !decodePicture(bytes, kMaxFrameSide, picture, error)) {
        if (bytes.size() > kMaxPictureFileBytes) error = "too large a file";
        error = path + ": " + error;
        return false;
    }
    return true;
}

}

std::unique_ptr<CameraSource> makeSequenceSource(PerspectiveSequence sequence) {
    return std::make_unique<SequenceSource>(std::move(sequence));
}

std::unique_ptr<CameraSource> openCameraSource(const std::string& setting, CameraDirection direction,
                                               double horizontalFieldOfViewDegrees, std::string& error) {
    SequenceSettings settings;
    settings.horizontalFieldOfViewDegrees = horizontalFieldOfViewDegrees;
    if (setting == "sequence") return makeSequenceSource(PerspectiveSequence(makeTargetPicture(), settings));
    if (setting.rfind("sequence:", 0) == 0) {
        Image picture;
        if (!readPicture(setting.substr(9), picture, error)) return nullptr;
        return makeSequenceSource(PerspectiveSequence(std::move(picture), settings));
    }
    if (setting.rfind("video:", 0) == 0) return openVideo(setting.substr(6), horizontalFieldOfViewDegrees, error);
    if (setting == "capture") {
        const AVCaptureDevicePosition position =
            direction == CameraDirection::Front ? AVCaptureDevicePositionFront : AVCaptureDevicePositionBack;
        for (const auto& device : AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo))
            if (device->position() == position)
                return openVideo(device->videoPath(), horizontalFieldOfViewDegrees, error);
        error = "no capture device faces that way";
        return nullptr;
    }
    error = "unknown camera source \"" + setting + "\"";
    return nullptr;
}

}
