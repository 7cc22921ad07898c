/*
 * Films through the platform's capture session and hands the frames to the engine.
 * KovexInitCameraCapture fills a CameraCapture record with device, input, output and session, and
 * the session then runs between the start call and a pause or stop. Each frame reaches the
 * delegate on the main queue; it stores the image and size in the record, asks the texture source
 * for a native texture and reports it through WebCamTextureFrameArrived. The extents and read-back
 * functions work from that stored image. A record copies the installed source when it opens, so
 * its sampling pointer goes back to the functions that made it.
 */
#include "Runtime/Textures/CameraCapture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "platform/foundation/AVMediaTypes.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVCaptureSession.h"

namespace
{
class FrameDelegate : public AVCaptureVideoDataOutputSampleBufferDelegate
{
public:
    explicit FrameDelegate(CameraCapture* capture) : m_Capture(capture) {}
    void captureOutputDidOutputSampleBufferFromConnection(AVCaptureOutput&, const CMSampleBufferRef& sample,
                                                          AVCaptureConnection&) override;
    // Not owned: the record holds this delegate through a shared_ptr, so the pointer back is a
    // plain one.
    CameraCapture* m_Capture;
};

CameraFrameTextureSource& InstalledTextureSource()
{
    static CameraFrameTextureSource source;
    return source;
}

struct PresetRow
{
    int width;
    const AVCaptureSessionPreset* preset;
};
// Widths must ascend, because PickPresetFromWidthHeight keeps the earlier row on a tie. Rows hold
// the presets' addresses, so a preset's value is read when it is picked, not when the table is
// built.
const PresetRow kPresets[] = {{352, &AVCaptureSessionPreset352x288},
                              {640, &AVCaptureSessionPreset640x480},
                              {1280, &AVCaptureSessionPreset1280x720},
                              {1920, &AVCaptureSessionPreset1920x1080}};
} // namespace

struct CameraCapture
{
    std::shared_ptr<AVCaptureDevice> device;
    std::shared_ptr<AVCaptureDeviceInput> input;
    std::shared_ptr<AVCaptureVideoDataOutput> output;
    std::shared_ptr<AVCaptureSession> session;
    std::shared_ptr<FrameDelegate> delegate;
    CameraFrameTextureSource textures;
    // Null when there is no texture source or its open gave nothing; frames then carry texture 0
    // and count as not flipped.
    void* sampling = nullptr;
    CVImageBufferRef image; // the last frame's
    void* userData = nullptr;
    uint64_t width = 0, height = 0;
};

void FrameDelegate::captureOutputDidOutputSampleBufferFromConnection(AVCaptureOutput&, const CMSampleBufferRef& sample,
                                                                     AVCaptureConnection&)
{
    CameraCapture& capture = *m_Capture;
    CVImageBufferRef image = CMSampleBufferGetImageBuffer(sample);
    // A sample without an image leaves the previous frame and its size in place, and the engine is
    // not told.
    if (!image)
        return;
    // Stored before the engine is called, so a read-back made from inside
    // WebCamTextureFrameArrived already gets this frame.
    capture.image = std::move(image);
    capture.width = CVPixelBufferGetWidth(capture.image);
    capture.height = CVPixelBufferGetHeight(capture.image);
    const intptr_t texture = capture.sampling ? capture.textures.sample(capture.sampling, sample) : 0;
    WebCamTextureFrameArrived(texture, capture.userData);
}

void SetCameraFrameTextureSource(const CameraFrameTextureSource& source)
{
    // A source lacking one of the four functions counts as none, so the rest of the code tests
    // open or the sampling record and calls the others unchecked.
    const bool complete = source.open && source.sample && source.flipped && source.close;
    InstalledTextureSource() = complete ? source : CameraFrameTextureSource{};
}

const char* KovexCaptureMediaType(int mediaKind)
{
    switch (mediaKind)
    {
    case kCaptureMediaVideo:
        return AVMediaTypeVideo;
    case kCaptureMediaAudio:
        return AVMediaTypeAudio;
    default:
        return nullptr;
    }
}

int KovexCaptureAuthorizationStatus(int mediaKind)
{
    const char* mediaType = KovexCaptureMediaType(mediaKind);
    if (mediaType == nullptr)
        return kCaptureDenied;
    switch (AVCaptureDevice::authorizationStatusForMediaType(mediaType))
    {
    case AVAuthorizationStatusNotDetermined:
        return kCaptureNotDetermined;
    case AVAuthorizationStatusAuthorized:
        return kCaptureAuthorized;
    default:
        return kCaptureDenied;
    }
}

void KovexEnumerateVideoDevices(VideoDeviceCallback callback, void* context)
{
    for (const auto& device : AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo))
        callback(device->localizedName().c_str(), device->position() == AVCaptureDevicePositionFront, context);
}

AVCaptureSessionPreset PickPresetFromWidthHeight(const AVCaptureSession& session, int width, int)
{
    const AVCaptureSessionPreset* chosen = nullptr;
    // Starts far below the known widths so that the first row the session takes wins for ordinary
    // requests. For 800 the distances are 448, 160, 480 and 1120, giving 640; if the session
    // refuses 640, the 352 row stays best until 1280, whose 480 does not beat 448.
    long long bestWidth = -10000;
    for (const PresetRow& row : kPresets)
    {
        // Strictly nearer only: a tie keeps the earlier, smaller preset.
        if (std::llabs(static_cast<long long>(width) - row.width) <
                std::llabs(static_cast<long long>(width) - bestWidth) &&
            session.canSetSessionPreset(*row.preset))
        {
            chosen = row.preset;
            bestWidth = row.width;
        }
    }
    return chosen ? *chosen : AVCaptureSessionPresetHigh;
}

std::optional<AVFrameRateRange> PickFrameRateRange(const AVCaptureDevice& device, float frameRate)
{
    const std::shared_ptr<const AVCaptureDeviceFormat> format = device.activeFormat();
    if (!format || format->videoSupportedFrameRateRanges.empty())
        return std::nullopt;
    const std::vector<AVFrameRateRange>& ranges = format->videoSupportedFrameRateRanges;
    const AVFrameRateRange* chosen = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const AVFrameRateRange& range : ranges)
    {
        // A rate inside the range has distance 0. For 24, a 2 to 15 range is 9 away and a 15 to 30
        // range 0, so the second is chosen.
        const double clamped = std::clamp<double>(frameRate, range.minFrameRate, range.maxFrameRate);
        const double distance = std::fabs(frameRate - clamped);
        if (distance < bestDistance)
        {
            chosen = &range;
            bestDistance = distance;
        }
    }
    // A NaN or infinite rate gives no distance below the starting infinity; the first range stands
    // in.
    return chosen ? *chosen : ranges.front();
}

namespace
{
// With the camera locked, its frame durations come from the range nearest
// the rate; without a range the output carries the rate. A camera that
// cannot be locked keeps its own rate.
void ApplyFrameRate(AVCaptureDevice& device, AVCaptureVideoDataOutput& output, float frameRate)
{
    std::shared_ptr<NSError> error;
    if (!device.lockForConfiguration(&error))
        return;
    if (const std::optional<AVFrameRateRange> range = PickFrameRateRange(device, frameRate))
    {
        // The range's own limits are set, not the requested rate: 24 against a 15 to 30 range lets
        // a frame last from 1/30 to 1/15 of a second.
        device.setActiveVideoMinFrameDuration(range->minFrameDuration());
        device.setActiveVideoMaxFrameDuration(range->maxFrameDuration());
    }
    else if (frameRate >= 1)
    {
        // The rate becomes the time scale with its fraction cut off, 30 giving 1/30 of a second;
        // below 1 it would be zero, hence the test above.
        output.setMinFrameDuration(CMTimeMake(1, static_cast<CMTimeScale>(frameRate)));
    }
    device.unlockForConfiguration();
}

// Needs capture.delegate set beforehand. On false the record may be partly filled, and the caller
// deletes it.
bool InitCapture(CameraCapture& capture, const std::shared_ptr<AVCaptureDevice>& device, int width, int height,
                 float frameRate)
{
    // A denied or restricted camera is never opened; one not yet asked about
    // goes ahead as an authorized one.
    if (KovexCaptureAuthorizationStatus(kCaptureMediaVideo) == kCaptureDenied)
        return false;
    capture.device = device;
    std::shared_ptr<NSError> error;
    capture.input = AVCaptureDeviceInput::deviceInputWithDeviceError(device, &error);
    capture.output = AVCaptureVideoDataOutput::make();
    if (!capture.input || !capture.output)
        return false;
    // When the main queue falls behind, late frames are dropped instead of piling up.
    capture.output->setAlwaysDiscardsLateVideoFrames(true);
    ApplyFrameRate(*device, *capture.output, frameRate);
    capture.output->setSampleBufferDelegateQueue(capture.delegate, dispatch_get_main_queue());
    // Four bytes a pixel, which KovexCameraCaptureReadToMemory relies on for its row sizes.
    capture.output->setVideoSettings(
        Value::dict({{kCVPixelBufferPixelFormatTypeKey, Value(static_cast<long>(kCVPixelFormatType_32BGRA))}}));
    capture.session = AVCaptureSession::make();
    if (!capture.session->canAddInput(capture.input) || !capture.session->canAddOutput(capture.output))
        return false;
    capture.session->addInput(capture.input);
    capture.session->addOutput(capture.output);
    // Chosen after the input has joined, so the session's answers take this camera into account.
    capture.session->setSessionPreset(PickPresetFromWidthHeight(*capture.session, width, height));
    capture.textures = InstalledTextureSource();
    // Opened after the last failure return, so a failed init has no sampling record to close.
    capture.sampling = capture.textures.open ? capture.textures.open() : nullptr;
    capture.width = capture.height = 0;
    return true;
}
} // namespace

CameraCapture* KovexInitCameraCapture(int deviceIndex, int width, int height, int frameRate, void* userData)
{
    const auto devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
    // The index counts in the same device query that KovexEnumerateVideoDevices lists; an empty
    // list refuses every index.
    if (deviceIndex < 0 || deviceIndex >= int(devices.size()))
        return nullptr;
    auto* capture = KOVEX_NEW(CameraCapture, MemLabel::Texture);
    capture->delegate = std::make_shared<FrameDelegate>(capture);
    if (!InitCapture(*capture, devices[deviceIndex], width, height, static_cast<float>(frameRate)))
    {
        KOVEX_DELETE(capture, MemLabel::Texture);
        return nullptr;
    }
    // Set in time for the first frame, since the session is not started until
    // KovexStartCameraCapture.
    capture->userData = userData;
    return capture;
}

void KovexStartCameraCapture(CameraCapture* capture)
{
    capture->session->startRunning();
}

void KovexPauseCameraCapture(CameraCapture* capture)
{
    // The record keeps its last image and size, so both can still be read while paused.
    capture->session->stopRunning();
}

void KovexStopCameraCapture(CameraCapture* capture)
{
    if (capture == nullptr)
        return;
    // Frames are stopped before the session is taken apart, and the sampling record is closed
    // while the capture that holds its close function still exists.
    capture->session->stopRunning();
    capture->session->removeInput(capture->input);
    capture->session->removeOutput(capture->output);
    if (capture->sampling)
        capture->textures.close(capture->sampling);
    KOVEX_DELETE(capture, MemLabel::Texture);
}

void KovexCameraCaptureExtents(CameraCapture* capture, int* width, int* height)
{
    *width = static_cast<int>(capture->width);
    *height = static_cast<int>(capture->height);
}

void KovexCameraCaptureReadToMemory(CameraCapture* capture, void* destination, int width, int height)
{
    const CVImageBufferRef& frame = capture->image;
    // Before the first frame there is no image, and the destination is left untouched.
    if (!frame || destination == nullptr || width <= 0 || height <= 0)
        return;
    if (CVPixelBufferLockBaseAddress(frame, kCVPixelBufferLock_ReadOnly) != kCVReturnSuccess)
        return;
    const auto* source = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(frame));
    // Rows in the frame may be padded beyond width x 4 bytes, so the source steps by this and the
    // destination by its own width.
    const size_t rowBytes = CVPixelBufferGetBytesPerRow(frame);
    const int frameHeight = static_cast<int>(CVPixelBufferGetHeight(frame));
    // Callers pass the current extents; other sizes are cut to the frame's.
    const int rows = std::min(height, frameHeight);
    // With a 352-wide frame and a width of 640, each row gets 1408 bytes and the next starts 2560
    // further on; the gap is not written.
    const size_t copy = size_t(std::min(width, int(CVPixelBufferGetWidth(frame)))) * 4;
    // Textures hold their rows bottom-up: the image's last row goes first.
    // Copied straight from the locked frame, without a block in between.
    for (int y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(destination) + size_t(y) * size_t(width) * 4,
                    source + size_t(frameHeight - 1 - y) * rowBytes, copy);
    CVPixelBufferUnlockBaseAddress(frame, kCVPixelBufferLock_ReadOnly);
}

// The media layer's cameras film upright.
int KovexCameraCaptureVideoRotationDeg(CameraCapture*)
{
    return 0;
}

bool KovexCameraCaptureVerticallyMirrored(CameraCapture* capture)
{
    return capture->sampling != nullptr && capture->textures.flipped(capture->sampling);
}
