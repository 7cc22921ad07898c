#include "Runtime/Textures/CameraCapture.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/foundation/AVMediaTypes.h"
#include "platform/media/AVAssetReader.h"
#include "platform/media/AVCaptureSession.h"
#include "platform/media/gles/CVOpenGLESTextureCache.h"

namespace
{
class FrameDelegate : public AVCaptureVideoDataOutputSampleBufferDelegate
{
public:
    explicit FrameDelegate(CameraCapture* capture) : m_Capture(capture) {}
    void captureOutputDidOutputSampleBufferFromConnection(AVCaptureOutput&, const CMSampleBufferRef& sample,
                                                          AVCaptureConnection&) override;
    CameraCapture* m_Capture;
};
}

struct CameraCapture
{
    std::shared_ptr<AVCaptureSession> session = AVCaptureSession::make();
    std::shared_ptr<AVCaptureVideoDataOutput> output = AVCaptureVideoDataOutput::make();
    std::shared_ptr<FrameDelegate> delegate;
    CVPixelBufferRef latest;
    CVOpenGLESTextureCacheRef cache;
    CVOpenGLESTextureRef texture;
    void* userData = nullptr;
};

void FrameDelegate::captureOutputDidOutputSampleBufferFromConnection(AVCaptureOutput&, const CMSampleBufferRef& sample,
                                                                     AVCaptureConnection&)
{
    CameraCapture& capture = *m_Capture;
    capture.latest = CMSampleBufferGetImageBuffer(sample);
    if (!capture.latest)
        return;
    intptr_t name = 0;
    if (std::shared_ptr<EAGLContext> context = EAGLContext::currentContext())
    {
        if (!capture.cache)
            CVOpenGLESTextureCacheCreate(nullptr, nullptr, context, nullptr, &capture.cache);
        // The previous frame's texture goes back to the cache for reuse.
        capture.texture.reset();
        CVOpenGLESTextureCacheFlush(capture.cache, 0);
        const GLsizei width = GLsizei(CVPixelBufferGetWidth(capture.latest));
        const GLsizei height = GLsizei(CVPixelBufferGetHeight(capture.latest));
        if (capture.cache && CVOpenGLESTextureCacheCreateTextureFromImage(
                                 nullptr, capture.cache, capture.latest, nullptr, GL_TEXTURE_2D, GL_RGBA, width, height,
                                 GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0, &capture.texture) == 0)
            name = intptr_t(CVOpenGLESTextureGetName(capture.texture));
    }
    WebCamTextureFrameArrived(name, capture.userData);
}

void KovexEnumerateVideoDevices(VideoDeviceCallback callback, void* context)
{
    for (const auto& device : AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo))
        callback(device->localizedName().c_str(), device->position() == AVCaptureDevicePositionFront, context);
}

CameraCapture* KovexInitCameraCapture(int deviceIndex, int, int, int frameRate, void* userData)
{
    const auto devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
    if (deviceIndex < 0 || deviceIndex >= int(devices.size()))
        return nullptr;
    std::shared_ptr<NSError> error;
    auto input = AVCaptureDeviceInput::deviceInputWithDeviceError(devices[deviceIndex], &error);
    if (!input)
        return nullptr;
    auto* capture = new CameraCapture;
    capture->userData = userData;
    capture->delegate = std::make_shared<FrameDelegate>(capture);
    capture->session->addInput(input);
    capture->output->setSampleBufferDelegateQueue(capture->delegate, dispatch_get_main_queue());
    capture->output->setVideoSettings(
        Value::dict({{kCVPixelBufferPixelFormatTypeKey, Value(static_cast<long>(kCVPixelFormatType_32BGRA))}}));
    if (frameRate > 0)
        capture->output->setMinFrameDuration(CMTimeMake(1, frameRate));
    if (!capture->session->canAddOutput(capture->output))
    {
        delete capture;
        return nullptr;
    }
    capture->session->addOutput(capture->output);
    capture->session->startRunning();
    return capture;
}

void KovexStartCameraCapture(CameraCapture* capture)
{
    capture->session->startRunning();
}

void KovexPauseCameraCapture(CameraCapture* capture)
{
    capture->session->stopRunning();
}

void KovexStopCameraCapture(CameraCapture* capture)
{
    if (capture == nullptr)
        return;
    capture->session->stopRunning();
    capture->texture.reset();
    capture->cache.reset();
    delete capture;
}

void KovexCameraCaptureExtents(CameraCapture* capture, int* width, int* height)
{
    *width = capture->latest ? int(CVPixelBufferGetWidth(capture->latest)) : 0;
    *height = capture->latest ? int(CVPixelBufferGetHeight(capture->latest)) : 0;
}

void KovexCameraCaptureReadToMemory(CameraCapture* capture, void* destination, int width, int height)
{
    const CVPixelBufferRef& frame = capture->latest;
    if (!frame || destination == nullptr)
        return;
    CVPixelBufferLockBaseAddress(frame, 1);
    const auto* source = static_cast<const uint8_t*>(CVPixelBufferGetBaseAddress(frame));
    const size_t rowBytes = CVPixelBufferGetBytesPerRow(frame);
    const int rows = std::min(height, int(CVPixelBufferGetHeight(frame)));
    const size_t copy = size_t(std::min(width, int(CVPixelBufferGetWidth(frame)))) * 4;
    for (int y = 0; y < rows; ++y)
        std::memcpy(static_cast<uint8_t*>(destination) + size_t(y) * width * 4, source + y * rowBytes, copy);
    CVPixelBufferUnlockBaseAddress(frame, 1);
}

// The media layer's cameras film upright and unmirrored.
int KovexCameraCaptureVideoRotationDeg(CameraCapture*)
{
    return 0;
}

bool KovexCameraCaptureVerticallyMirrored(CameraCapture*)
{
    return false;
}
