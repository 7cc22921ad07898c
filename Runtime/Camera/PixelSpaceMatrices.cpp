#include "Runtime/Camera/PixelSpaceMatrices.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Player/ScreenManager.h"

Matrix4x4f MakeGUIOrthoMatrix(const Rectf& rect)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
    return matrix;
}

void SetupPixelMatrix(const Rectf& rect, GfxDevice& device, bool setIdentityView, bool)
{
    device.SetProjectionMatrix(MakeGUIOrthoMatrix(rect));
    if (setIdentityView)
        device.SetViewMatrix(Matrix4x4f::identity);
}

void LoadUnitOrthoMatrix(bool, GfxDevice& device, float nearPlane, float farPlane)
{
    Matrix4x4f matrix;
    matrix.SetOrtho(0, 1, 0, 1, nearPlane, farPlane);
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
    m_Device.SetProjectionMatrix(m_Projection);
    m_Device.SetViewMatrix(m_View);
    if (m_IncludeWorld)
    {
        m_Device.SetWorldMatrix(m_World);
        SetCameraClipPlaneBuiltins(m_Device);
    }
}
