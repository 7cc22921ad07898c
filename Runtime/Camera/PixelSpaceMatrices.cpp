/*
 * Builds orthographic projections for drawing in pixels or in a 0 to 1 square and loads them on
 * the device. It also derives the clip planes the shaders read from whatever projection and view
 * the device holds, so those must be loaded first. The saver class copies the matrices when built
 * and puts them back when destroyed, recomputing the planes if it also restores the world matrix.
 */
#include "Runtime/Camera/PixelSpaceMatrices.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/ScreenManager.h"

Matrix4x4f MakeGUIOrthoMatrix(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return matrix;
}

void ApplyHalfTexelOffset(bool flip, Matrix4x4f& matrix, bool surfaceFlipped)
{
    if (!GetGraphicsCaps().needsHalfTexelOffset)
        return;
    // Elements 12 and 13 are the x and y translation, 0 and 5 the scales, so the shift is half a
    // unit of the rectangle. For a rectangle 200 wide the x scale is 2 / 200 = 0.01 and the
    // translation moves by -0.005.
    matrix.m_Data[12] -= 0.5f * matrix.m_Data[0];
    const float d = surfaceFlipped ? -0.5f : 0.5f;
    matrix.m_Data[13] -= (flip ? -d : d) * matrix.m_Data[5];
}

void SetupPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool flip)
{
    Matrix4x4f matrix = MakeGUIOrthoMatrix(rect);
    ApplyHalfTexelOffset(flip, matrix, device.GetInvertProjectionMatrix());
    device.SetProjectionMatrix(matrix);
    if (setIdentityView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadUnitOrthoMatrix(bool skipOffset, GfxDevice& device, float nearPlane, float farPlane)
{
    float cx = 0.0f, cy = 0.0f;
    if (GetGraphicsCaps().needsHalfTexelOffset && !skipOffset)
    {
        const RectInt viewport = device.GetViewport();
        // Half a pixel in a unit-wide space: a viewport 200 wide gives 0.0025. An empty viewport
        // gets no shift instead of a division by zero.
        cx = viewport.width != 0 ? 0.5f / float(viewport.width) : 0.0f;
        cy = viewport.height != 0 ? 0.5f / float(viewport.height) : 0.0f;
        if (device.GetInvertProjectionMatrix())
            cy = -cy;
    }
    Matrix4x4f matrix;
    matrix.SetOrtho(cx, cx + 1, cy, cy + 1, nearPlane, farPlane);
    device.SetProjectionMatrix(matrix);
    device.SetViewMatrix(Matrix4x4f::identity);
}

void SetupFullScreenPixelMatrix(GfxDevice& device)
{
    const ScreenManager* screen = GetScreenManagerPtr();
    const Rectf rect(0, 0, screen != nullptr ? float(screen->GetWidth()) : 0.0f,
                     screen != nullptr ? float(screen->GetHeight()) : 0.0f);
    device.SetViewport(RectfToRectInt(rect));
    SetupPixelMatrix(rect, device, true, false);
}

void SetViewportFromRect(GfxDevice& device, const Rectf& rect)
{
    device.SetViewport(RectfToRectInt(rect));
}

void SetCameraClipPlaneBuiltins(GfxDevice& device)
{
    static const int first = FindBuiltinVectorParam("kovex_CameraWorldClipPlanes0");
    if (first < 0)
        return;
    Matrix4x4f worldToClip = device.GetProjectionMatrix();
    worldToClip *= device.GetViewMatrix();
    Plane planes[kPlaneFrustumCount];
    ExtractFrustumPlanes(worldToClip, planes);
    Vector4f* vectors = device.GetBuiltinParamValues().vectors;
    // The planes go to consecutive slots, so the six parameters must sit side by side in the block
    // in index order.
    for (int i = 0; i < kPlaneFrustumCount; ++i)
        vectors[first + i] = Vector4f(planes[i].normal, planes[i].distance);
}

SavedDeviceMatrices::SavedDeviceMatrices(GfxDevice& device, bool includeWorld)
    : m_Device(device), m_IncludeWorld(includeWorld), m_World(device.GetWorldMatrix()), m_View(device.GetViewMatrix()),
      m_Projection(device.GetProjectionMatrix())
{
}

SavedDeviceMatrices::~SavedDeviceMatrices()
{
    // The projection and view go back first because the clip planes below are computed from them.
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    if (m_IncludeWorld)
    {
        m_Device.SetWorldMatrix(m_World);
        SetCameraClipPlaneBuiltins(m_Device);
    }
}
