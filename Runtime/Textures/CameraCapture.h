// The camera interface webcam textures drive, over the media layer's
// cameras: listing them, opening one at a requested size and frame rate
// (never while camera access is denied), and one capture per texture whose
// frames reach the engine as textures of the rendering API, read into
// memory on request. This file knows no graphics API: the textures come
// from the frame texture source the shell installs (its texture cache).
// Frames arrive on the main queue; main thread only.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/media/AVCaptureDevice.h"
#include "platform/media/CVPixelBuffer.h"

class AVCaptureSession;
struct CameraCapture;

// How a captured frame becomes a texture of the rendering API without a
// copy of its pixels. The shell installs its texture cache with the
// rendering API; without a source a frame has texture 0 and only its
// pixels can be read.
struct CameraFrameTextureSource
{
    // A sampling record for one capture (null when it cannot make textures).
    void* (*open)() = nullptr;
    // The frame's native texture, 0 when none could be made; the previous
    // frame's texture goes back to the source.
    intptr_t (*sample)(void* sampling, const CMSampleBufferRef& frame) = nullptr;
    // Whether the current frame's texture is stored upside down.
    bool (*flipped)(void* sampling) = nullptr;
    void (*close)(void* sampling) = nullptr;
};
// A capture keeps the source it opened with; an empty source takes it away
// from later captures.
void SetCameraFrameTextureSource(const CameraFrameTextureSource& source);

// Media kinds of the authorization query.
enum
{
    kCaptureMediaVideo = 1,
    kCaptureMediaAudio = 2,
};
enum
{
    kCaptureNotDetermined = 0,
    kCaptureAuthorized = 1,
    kCaptureDenied = 2, // also restricted, and any unknown kind
};
// The platform media type of a kind; null for any other kind.
const char* KovexCaptureMediaType(int mediaKind);
int KovexCaptureAuthorizationStatus(int mediaKind);

using VideoDeviceCallback = void (*)(const char* name, bool frontFacing, void* context);
void KovexEnumerateVideoDevices(VideoDeviceCallback callback, void* context);
// Opens camera deviceIndex, not yet running; null when access is denied or
// restricted (nothing is opened then) or the camera cannot be captured.
// The width picks the session preset, the frame rate the camera's frame-rate
// range. userData goes to WebCamTextureFrameArrived with every frame.
CameraCapture* KovexInitCameraCapture(int deviceIndex, int width, int height, int frameRate, void* userData);
void KovexStartCameraCapture(CameraCapture* capture);
void KovexPauseCameraCapture(CameraCapture* capture);
// Ends the capture and frees it.
void KovexStopCameraCapture(CameraCapture* capture);
// The last frame's size; 0 x 0 before the first.
void KovexCameraCaptureExtents(CameraCapture* capture, int* width, int* height);
// The last frame's BGRA pixels, bottom-up as textures hold them (row 0 is
// the image's last row), width x 4 bytes a row, cut to width x height.
void KovexCameraCaptureReadToMemory(CameraCapture* capture, void* destination, int width, int height);
int KovexCameraCaptureVideoRotationDeg(CameraCapture* capture);
bool KovexCameraCaptureVerticallyMirrored(CameraCapture* capture);

// The preset of the known widths (352, 640, 1280, 1920) nearest the
// requested width that the session takes, a tie keeping the smaller; the
// high preset when it takes none. The height does not count.
AVCaptureSessionPreset PickPresetFromWidthHeight(const AVCaptureSession& session, int width, int height);
// The first of the active format's frame-rate ranges nearest the rate (the
// distance to the rate clamped into the range); none without an active
// format or without ranges.
std::optional<AVFrameRateRange> PickFrameRateRange(const AVCaptureDevice& device, float frameRate);

// Called by the capture for every frame: the frame's native texture (0
// without one) and the capture's user data.
void WebCamTextureFrameArrived(intptr_t nativeTexture, void* captureRecord);
