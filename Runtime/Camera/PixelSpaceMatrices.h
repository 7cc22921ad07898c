// Loading pixel-space and unit orthographic matrices on the graphics
// device, viewports from float rectangles, the camera clip planes the
// shaders see, and saving the device's matrices around temporary drawing.
// A device whose capabilities ask for it gets pixel matrices shifted by half
// a texel; none of this system's devices does.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class GfxDevice;

// Left x, right x + width, bottom y, top y + height, near -1, far 100.
Matrix4x4f MakeGUIOrthoMatrix(const Rectf& rect);
// Shifts the matrix by half a texel when the capabilities ask for it; the
// y shift changes sign with flip and again when the surface is flipped.
void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix, bool surfaceFlipped);
void SetupPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flip);
void LoadUnitOrthoMatrix(bool skipOffset, GfxDevice& device, float nearPlane, float farPlane);
void SetupFullScreenPixelMatrix(GfxDevice& device);
void SetViewportFromRect(GfxDevice& device, const Rectf& rect);
// The six planes of projection x view as "kovex_CameraWorldClipPlanes0..5".
void SetCameraClipPlaneBuiltins(GfxDevice& device);
// The surface needs no adjustment on this platform: the rectangle stays.
inline void FlipScreenRectForDevice(RectInt&) {}

// Restores projection, view and world (then the clip-plane built-ins) when
// it goes; the view-and-projection form leaves the world matrix alone.
class SavedDeviceMatrices
{
public:
    explicit SavedDeviceMatrices(GfxDevice& device, bool includeWorld = true);
    ~SavedDeviceMatrices();
    SavedDeviceMatrices(const SavedDeviceMatrices&) = delete;
    SavedDeviceMatrices& operator=(const SavedDeviceMatrices&) = delete;

private:
    GfxDevice& m_Device;
    bool m_IncludeWorld;
    Matrix4x4f m_World, m_View, m_Projection;
};
