// The camera interface webcam textures drive, over the media layer's
// cameras: listing them, and one capture per texture that shows each
// frame as a GL texture of the current context (read into memory on
// request). Frames arrive on the main queue.
#pragma once

#include <cstdint>

struct CameraCapture;

using VideoDeviceCallback = void (*)(const char* name, bool frontFacing, void* context);
void KovexEnumerateVideoDevices(VideoDeviceCallback callback, void* context);
// Starts capturing from camera deviceIndex; null when it cannot. A frame
// rate above 0 caps the rate. userData goes to WebCamTextureFrameArrived.
CameraCapture* KovexInitCameraCapture(int deviceIndex, int width, int height, int frameRate, void* userData);
void KovexStartCameraCapture(CameraCapture* capture);
void KovexPauseCameraCapture(CameraCapture* capture);
// Ends the capture and frees it.
void KovexStopCameraCapture(CameraCapture* capture);
void KovexCameraCaptureExtents(CameraCapture* capture, int* width, int* height);
// The latest frame's BGRA rows, top row first, cut to width x height.
void KovexCameraCaptureReadToMemory(CameraCapture* capture, void* destination, int width, int height);
int KovexCameraCaptureVideoRotationDeg(CameraCapture* capture);
bool KovexCameraCaptureVerticallyMirrored(CameraCapture* capture);

// Called by the capture for every frame: the frame's GL texture name (0
// without a current GL context) and the capture's user data.
void WebCamTextureFrameArrived(intptr_t nativeTexture, void* captureRecord);
