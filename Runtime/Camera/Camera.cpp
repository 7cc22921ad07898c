/*
 * Turns a camera's stored settings, transform and render target into matrices, a pixel rectangle
 * and point conversions between world, screen and viewport space. The matrices are cached: setters
 * and transform messages mark them dirty and the getters rebuild them on demand, except that a
 * view or projection set by hand clears its implicit flag and is then returned as it is. The
 * target decides the pixel rectangle, which in turn gives an implicit aspect. A registered camera
 * is removed from the render manager and added again when its depth or target changes. Per-camera
 * render state is reached through installed hooks.
 */
#include "Runtime/Camera/Camera.h"

#include <cmath>

#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectSerialize.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Serialize/SafeReadTables.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"

namespace
{
// The meta flag the stored layout gives the clear settings and the field of view.
const int kCameraFieldMetaFlag = 0x800;

// A further display's size comes from the platform's record of it.
bool DisplayRenderingSize(int display, int& width, int& height)
{
    // False when no platform query is installed, which lets GetScreenViewportRect fall back to the
    // main screen's size.
    const RenderManager::DisplayQueries& queries = RenderManager::GetDisplayQueries();
    return queries.renderingSize != nullptr && queries.renderingSize(display, width, height);
}

// Matrices are stored by column, so elements 12 to 14 hold the translation. The result is not
// divided by w; callers test w against zero first.
Vector4f MultiplyPoint4(const Matrix4x4f& m, const Vector3f& p, float w)
{
    return Vector4f(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12] * w, m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13] * w,
                    m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14] * w,
                    m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15] * w);
}

void OnCameraTransformChanged(Object* receiver, int, MessageData&)
{
    static_cast<Camera*>(receiver)->MarkTransformDirty();
}
}

// Rounds the two edges rather than the size, so rectangles that touch still touch afterwards.
// Spans 0 to 100.5 and 100.5 to 201 become 0 to 101 and 101 to 201, with no gap or overlap.
RectInt RectfToRectInt(const Rectf& rect)
{
    RectInt out;
    out.x = static_cast<int>(std::floor(rect.x + 0.5f));
    out.y = static_cast<int>(std::floor(rect.y + 0.5f));
    out.width = static_cast<int>(std::floor(rect.x + rect.width + 0.5f)) - out.x;
    out.height = static_cast<int>(std::floor(rect.y + rect.height + 0.5f)) - out.y;
    return out;
}

// Rectangles that don't meet give a size of zero instead of a negative one: spans 0 to 10 and 20
// to 30 give x 20 and width 0.
Rectf RectIntersect(const Rectf& a, const Rectf& b)
{
    Rectf out;
    out.x = std::max(a.x, b.x);
    out.y = std::max(a.y, b.y);
    out.width = std::max(0.0f, std::min(a.x + a.width, b.x + b.width) - out.x);
    out.height = std::max(0.0f, std::min(a.y + a.height, b.y + b.height) - out.y);
    return out;
}

Camera::Camera(MemLabel label) : Behaviour(label)
{
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
}

namespace
{
// One set of hooks serves all cameras. Each hook is tested for null before it is called, so a
// camera also works with none installed.
CameraRenderStateHooks g_RenderStateHooks;
}

void Camera::SetRenderStateHooks(const CameraRenderStateHooks& hooks)
{
    g_RenderStateHooks = hooks;
}

Camera::~Camera()
{
    if (m_RenderState != nullptr && g_RenderStateHooks.destroy != nullptr)
        g_RenderStateHooks.destroy(m_RenderState);
}

void Camera::RegisterMessages()
{
    // A moved transform only marks the cached matrices; the next getter that needs them pays for
    // the rebuild.
    GetMessageHandler().RegisterMessageCallback(kClassID, kOnTransformChanged, &OnCameraTransformChanged,
                                                kMessageDataInt);
    // Lets data stored under the older field name load into the field that Transfer calls
    // "orthographic".
    RegisterAllowNameConversion("Camera", "is ortho graphic", "orthographic");
}

void Camera::Reset()
{
    Behaviour::Reset();
    m_ClearFlags = kClearSkybox;
    m_BackGroundColor = ColorRGBAf(49.0f / 255.0f, 77.0f / 255.0f, 121.0f / 255.0f, 5.0f / 255.0f);
    m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    m_CullingMask.m_Bits = 0xFFFFFFFFu;
    m_EventMask = 0xFFFFFFFFu;
    m_Depth = 0.0f;
    m_FieldOfView = 60.0f;
    m_OrthographicSize = 5.0f;
    m_NearClip = 0.3f;
    m_FarClip = 1000.0f;
    m_RenderingPath = -1;
    m_Orthographic = false;
    m_TargetDisplay = 0;
    m_TargetEye = 3;
    m_HDR = false;
    m_OcclusionCulling = true;
    m_StereoSeparation = 0.022f;
    m_StereoConvergence = 10.0f;
    m_StereoMirrorMode = false;
    m_DirtyWorldToCamera = m_DirtyWorldToClip = true;
    MarkProjectionDirty();
}

// Brings loaded values into range. The near plane is corrected first because the far plane is
// measured from it: a perspective camera stored with near 0 and far 0 ends with 0.01 and 0.02. An
// orthographic camera keeps a near plane of zero or below.
void Camera::CheckConsistency()
{
    Behaviour::CheckConsistency();
    m_RenderingPath = std::clamp(m_RenderingPath, -1, 3);
    if (!m_Orthographic && m_NearClip < 0.01f)
        m_NearClip = 0.01f;
    if (m_FarClip < m_NearClip + 0.01f)
        m_FarClip = m_NearClip + 0.01f;
}

void Camera::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    // A changed depth or target re-sorts the camera.
    if ((mode & 1) == 0 && IsAddedToManager())
    {
        GetRenderManager().RemoveCamera(this);
        GetRenderManager().AddCamera(this);
    }
    // Transfer writes the fields directly and bypasses the setters, so the caches and the implicit
    // aspect have to be refreshed here.
    m_DirtyWorldToCamera = m_DirtyWorldToClip = true;
    MarkProjectionDirty();
    ResetAspectIfImplicit();
}

void Camera::AddToManager()
{
    GetRenderManager().AddCamera(this);
    ResetAspectIfImplicit();
    // Display indices start at 0: with one display connected, a camera aimed at display 1 is
    // switched off here.
    if (m_TargetDisplay >= RenderManager::GetConnectedDisplayCount())
        SetEnabled(false);
}

void Camera::RemoveFromManager()
{
    GetRenderManager().RemoveCamera(this);
}

void Camera::CleanupBeforeDestroy()
{
    // The camera's own one-frame renderers are destroyed first, while the rest of the camera is
    // still whole.
    m_IntermediateRenderers.Clear(0);
    if (m_RenderState != nullptr && g_RenderStateHooks.removeCommandBuffers != nullptr)
        g_RenderStateHooks.removeCommandBuffers(m_RenderState);
    // The target gives up its surfaces with the camera (and the back buffer
    // becomes active first when it was the active texture). Looked up in
    // memory only: this runs under the object-creation lock, and a target
    // not loaded holds no surfaces.
    if (auto* target = dynamic_cast<RenderTexture*>(FindInstanceIDInMap(m_TargetTexture.GetInstanceID())))
        target->Release();
    // A camera that never rendered holds nothing a render takes.
    if (m_RenderState != nullptr && g_RenderStateHooks.cleanupAfterRender != nullptr)
        g_RenderStateHooks.cleanupAfterRender(*this);
    // The LOD manager knows the camera by its instance ID, so its entry is dropped here before the
    // base class cleans up.
    if (LODGroupManager* manager = GetLODGroupManager())
        manager->RemoveCamera(GetInstanceID());
    Behaviour::CleanupBeforeDestroy();
}

// The order, names and Align calls form the stored layout, so changing one of them changes what
// existing data loads as. The names with spaces are stored names and differ from the members on
// purpose of the format. Align follows the bool fields to pad the stream before wider values.
template <class TransferFunction>
void Camera::Transfer(TransferFunction& transfer)
{
    Behaviour::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_ClearFlags, "m_ClearFlags", kCameraFieldMetaFlag);
    transfer.Transfer(m_BackGroundColor, "m_BackGroundColor", kCameraFieldMetaFlag);
    TRANSFER(m_NormalizedViewPortRect);
    transfer.Transfer(m_NearClip, "near clip plane");
    transfer.Transfer(m_FarClip, "far clip plane");
    transfer.Transfer(m_FieldOfView, "field of view", kCameraFieldMetaFlag);
    transfer.Transfer(m_Orthographic, "orthographic");
    transfer.Align();
    transfer.Transfer(m_OrthographicSize, "orthographic size");
    TRANSFER(m_Depth);
    TRANSFER(m_CullingMask);
    TRANSFER(m_RenderingPath);
    TRANSFER(m_TargetTexture);
    TRANSFER(m_TargetDisplay);
    TRANSFER(m_TargetEye);
    TRANSFER(m_HDR);
    TRANSFER(m_OcclusionCulling);
    transfer.Align();
    TRANSFER(m_StereoConvergence);
    TRANSFER(m_StereoSeparation);
    TRANSFER(m_StereoMirrorMode);
}

IMPLEMENT_OBJECT_SERIALIZE(Camera)

void Camera::MarkTransformDirty()
{
    // The combined matrix contains the view, so both flags must be set together.
    m_DirtyWorldToCamera = true;
    m_DirtyWorldToClip = true;
}

// The z flip makes the camera look down negative z in view space: a point 10 units in front, at
// local z 10, gets view z -10. The transform's scale is left out so that a scaled object does not
// stretch the view. A matrix set by hand is returned whatever the transform does.
const Matrix4x4f& Camera::GetWorldToCameraMatrix() const
{
    if (m_DirtyWorldToCamera && m_ImplicitWorldToCamera)
    {
        Matrix4x4f flip;
        flip.SetScale(Vector3f(1, 1, -1));
        Matrix4x4f worldToLocal;
        if (Kovex::GameObject* gameObject = GetGameObjectPtr())
            if (Transform* transform = dynamic_cast<Transform*>(gameObject->GetTransform()))
                worldToLocal = transform->GetWorldToLocalMatrixNoScale();
        m_WorldToCamera = flip;
        m_WorldToCamera *= worldToLocal;
        m_DirtyWorldToCamera = false;
    }
    return m_WorldToCamera;
}

void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_WorldToCamera = matrix;
    // With the implicit flag off, a later transform change still sets the dirty flag, but the
    // getter no longer rebuilds over this matrix.
    m_ImplicitWorldToCamera = false;
    m_DirtyWorldToCamera = false;
    m_DirtyWorldToClip = true;
}

// Follows the view matrix in use, including one set by hand. Because of the z flip its Z axis
// points backwards, so callers negate it to get the viewing direction.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(GetWorldToCameraMatrix(), inverse);
    return inverse;
}

Matrix4x4f Camera::BuildProjection(float nearPlane, float farPlane) const
{
    Matrix4x4f projection;
    if (m_Orthographic)
    {
        // The orthographic size is half the view's height: size 5 with aspect 2 covers -10 to 10
        // across and -5 to 5 up.
        const float size = m_OrthographicSize, aspect = GetAspect();
        projection.SetOrtho(-size * aspect, size * aspect, -size, size, nearPlane, farPlane);
    }
    else
    {
        projection.SetPerspective(GetFov(), GetAspect(), nearPlane, farPlane);
    }
    return projection;
}

const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_DirtyProjection && m_ImplicitProjection)
    {
        m_Projection = BuildProjection(m_NearClip, m_FarClip);
        m_DirtyProjection = false;
    }
    return m_Projection;
}

void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_Projection = matrix;
    m_ImplicitProjection = false;
    m_DirtyProjection = false;
    m_DirtyWorldToClip = true;
    // A projection without an oblique near plane also serves where one must
    // not leak.
    if (matrix[2] == 0.0f && matrix[6] == 0.0f)
    {
        m_NonObliqueProjection = matrix;
        m_ImplicitNonOblique = false;
        m_DirtyNonOblique = false;
    }
}

const Matrix4x4f& Camera::GetNonObliqueProjectionMatrix() const
{
    if (m_DirtyNonOblique && m_ImplicitNonOblique)
    {
        m_NonObliqueProjection = BuildProjection(m_NearClip, m_FarClip);
        m_DirtyNonOblique = false;
    }
    return m_NonObliqueProjection;
}

// Projection times view, so a point goes through the view first. Whatever changes either factor
// must also set m_DirtyWorldToClip, since this getter does not look at the other flags.
const Matrix4x4f& Camera::GetWorldToClipMatrix() const
{
    if (m_DirtyWorldToClip)
    {
        m_WorldToClip = GetProjectionMatrix();
        m_WorldToClip *= GetWorldToCameraMatrix();
        m_DirtyWorldToClip = false;
    }
    return m_WorldToClip;
}

// Uses the camera's settings even while a projection set by hand is in force.
Matrix4x4f Camera::CalculateProjectionMatrix(float nearPlane, float farPlane) const
{
    return BuildProjection(nearPlane, farPlane);
}

Matrix4x4f Camera::GetProjectionMatrixForNear(float nearPlane) const
{
    if (m_ImplicitNonOblique)
        return BuildProjection(nearPlane, m_FarClip);
    const Matrix4x4f& n = GetNonObliqueProjectionMatrix();
    const float s = nearPlane / m_NearClip;
    const float w = 2.0f * m_NearClip / n[0];
    const float h = 2.0f * m_NearClip / n[5];
    const float a = (n[8] + 1.0f) / 2.0f;
    const float b = (n[9] + 1.0f) / 2.0f;
    Matrix4x4f projection;
    projection.SetFrustum(s * w * (a - 1.0f), s * w * a, s * h * (b - 1.0f), s * h * b, nearPlane, m_FarClip);
    return projection;
}

// For an implicit projection the setting is the answer. For one set by hand the plane is read from
// the sum of rows 3 and 2: with m22 -2, m23 -3, m32 -1 and m33 0 the normal's z is -3, its length
// 3, and the distance 3 / 3 = 1. Skewed or off-centre matrices fall back to the setting.
float Camera::GetProjectionNear() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    const bool offDiagonal = m[1] != 0 || m[2] != 0 || m[4] != 0 || m[6] != 0 || m[8] != 0 || m[9] != 0;
    if (m_ImplicitProjection || offDiagonal)
        return m_NearClip;
    const Vector3f normal(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
    const float length = Magnitude(normal);
    return length > 0.0f ? -(m.Get(3, 3) + m.Get(2, 3)) / length : m_NearClip;
}

float Camera::GetProjectionFar() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    const bool offDiagonal = m[1] != 0 || m[2] != 0 || m[4] != 0 || m[6] != 0 || m[8] != 0 || m[9] != 0;
    if (m_ImplicitProjection || offDiagonal)
        return m_FarClip;
    // The far plane is row 3 minus row 2. The matrix of the near example gives a normal of length
    // 1 and a distance of (0 + 3) / 1 = 3.
    const Vector3f normal(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
    const float length = Magnitude(normal);
    return length > 0.0f ? (m.Get(3, 3) - m.Get(2, 3)) / length : m_FarClip;
}

void Camera::SetFov(float degrees)
{
    m_FieldOfView = degrees;
    MarkProjectionDirty();
}

void Camera::SetAspect(float aspect)
{
    m_Aspect = aspect;
    // Marks the aspect as chosen by hand; ResetAspect makes it implicit again.
    m_ImplicitAspect = false;
    MarkProjectionDirty();
}

// Takes the aspect from the clipped pixel rectangle: the left half of a 1920 by 1080 screen gives
// 960 / 1080, about 0.89. An empty rectangle gives 1 instead of a division by zero.
void Camera::ResetAspect()
{
    const Rectf rect = GetScreenViewportRect();
    m_Aspect = rect.height != 0.0f ? rect.width / rect.height : 1.0f;
    m_ImplicitAspect = true;
    MarkProjectionDirty();
}

void Camera::SetNear(float nearPlane)
{
    m_NearClip = nearPlane;
    MarkProjectionDirty();
}

void Camera::SetFar(float farPlane)
{
    m_FarClip = farPlane;
    MarkProjectionDirty();
}

void Camera::SetOrthographicSize(float size)
{
    m_OrthographicSize = size;
    MarkProjectionDirty();
}

void Camera::SetOrthographic(bool orthographic)
{
    m_Orthographic = orthographic;
    MarkProjectionDirty();
}

void Camera::SetDepth(float depth)
{
    m_Depth = depth;
    // The manager places a camera when it is added, so a registered camera has to be added again
    // to take its new place.
    if (IsAddedToManager())
    {
        GetRenderManager().RemoveCamera(this);
        GetRenderManager().AddCamera(this);
    }
}

void Camera::SetNormalizedViewportRect(const Rectf& rect)
{
    m_NormalizedViewPortRect = rect;
    ResetAspectIfImplicit();
}

// The size comes from the first source that applies: the target texture, a colour surface other
// than the back buffer, a further display, then the main screen. With none of them the rectangle
// is empty.
Rectf Camera::GetScreenViewportRect() const
{
    float width = 0.0f, height = 0.0f;
    if (RenderTexture* texture = m_TargetTexture)
    {
        width = float(texture->GetDataWidth());
        height = float(texture->GetDataHeight());
    }
    else if (m_TargetColorSurfaces[0].IsValid() && !m_TargetColorSurfaces[0].object->backBuffer)
    {
        width = float(m_TargetColorSurfaces[0].object->width);
        height = float(m_TargetColorSurfaces[0].object->height);
    }
    else if (int w = 0, h = 0; m_TargetDisplay != 0 && DisplayRenderingSize(m_TargetDisplay, w, h))
    {
        width = float(w);
        height = float(h);
    }
    else if (ScreenManager* screen = GetScreenManagerPtr())
    {
        width = float(screen->GetWidth());
        height = float(screen->GetHeight());
    }
    const Rectf& v = m_NormalizedViewPortRect;
    // Clipped to the target: x -0.25 with width 1 on a target 800 wide spans -200 to 600 and
    // becomes 0 to 600.
    return RectIntersect(Rectf(v.x * width, v.y * height, v.width * width, v.height * height),
                         Rectf(0, 0, width, height));
}

// Rejects settings that would give an empty viewport or a degenerate projection. A rectangle
// partly outside the target still passes, and so does a negative orthographic size; a perspective
// camera needs a near plane above zero.
bool Camera::IsValidToRender() const
{
    const Rectf& v = m_NormalizedViewPortRect;
    if (v.width <= 1e-5f || v.height <= 1e-5f)
        return false;
    if (v.x >= 1.0f || v.x + v.width <= 0.0f || v.y >= 1.0f || v.y + v.height <= 0.0f)
        return false;
    if (m_FarClip <= m_NearClip)
        return false;
    if (m_Orthographic)
        return std::fabs(m_OrthographicSize) >= 1e-6f;
    return m_NearClip > 0.0f && std::fabs(m_FieldOfView) >= 1e-6f;
}

// Prefers the transform, so a view matrix set by hand does not move this position; the matrix is
// used only when there is no transform.
Vector3f Camera::GetPosition() const
{
    if (Kovex::GameObject* gameObject = GetGameObjectPtr())
        if (Transform* transform = dynamic_cast<Transform*>(gameObject->GetTransform()))
            return transform->GetPosition();
    return GetCameraToWorldMatrix().GetPosition();
}

float Camera::GetShadowDistance() const
{
    if (QualitySettings* quality = GetQualitySettingsIfLoaded())
        return std::min(m_FarClip, quality->GetShadowDistance());
    return m_FarClip;
}

void Camera::SaveMatrixState(MatrixState& state) const
{
    // Read through the getters, not the fields, so that dirty caches are rebuilt before they are
    // copied.
    state.worldToCamera = GetWorldToCameraMatrix();
    state.projection = GetProjectionMatrix();
    state.nonObliqueProjection = GetNonObliqueProjectionMatrix();
    state.implicitWorldToCamera = m_ImplicitWorldToCamera;
    state.implicitProjection = m_ImplicitProjection;
    state.implicitNonOblique = m_ImplicitNonOblique;
}

void Camera::RestoreMatrixState(const MatrixState& state)
{
    m_WorldToCamera = state.worldToCamera;
    m_Projection = state.projection;
    m_NonObliqueProjection = state.nonObliqueProjection;
    m_ImplicitWorldToCamera = state.implicitWorldToCamera;
    m_ImplicitProjection = state.implicitProjection;
    m_ImplicitNonOblique = state.implicitNonOblique;
    // Everything is marked dirty because settings may have changed since the save. Implicit
    // matrices are then rebuilt from the current settings, while the getters return restored
    // hand-set ones untouched.
    m_DirtyWorldToCamera = m_DirtyProjection = m_DirtyWorldToClip = m_DirtyNonOblique = true;
}

// Asks for the manager without creating it, and answers false when there is no manager or no
// stereo function.
bool Camera::IsStereoEnabled() const
{
    const RenderManager* manager = GetRenderManagerIfCreated();
    if (manager == nullptr)
        return false;
    const CameraRenderFunctions& functions = manager->GetCameraRenderFunctions();
    return functions.isStereoEnabled != nullptr && functions.isStereoEnabled(*this);
}

bool Camera::IsOffscreen() const
{
    return m_TargetTexture.GetInstanceID() != 0 && static_cast<RenderTexture*>(m_TargetTexture) != nullptr;
}

// Both cases end in SetTargetBuffers: a texture brings its own surfaces, and null selects the
// device's back buffer, or empty handles when there is no device yet.
void Camera::SetTargetTexture(RenderTexture* texture)
{
    if (texture != nullptr)
    {
        const RenderSurfaceHandle color = texture->GetColorSurfaceHandle();
        RenderTexture* const textures[1] = {texture};
        SetTargetBuffers(texture, 1, &color, texture->GetDepthSurfaceHandle(), textures);
        return;
    }
    GfxDevice* device = GetUncheckedGfxDevice();
    const RenderSurfaceHandle color = device != nullptr ? device->GetBackBufferColorSurface() : RenderSurfaceHandle();
    const RenderSurfaceHandle depth = device != nullptr ? device->GetBackBufferDepthSurface() : RenderSurfaceHandle();
    RenderTexture* const none[1] = {nullptr};
    SetTargetBuffers(nullptr, 1, &color, depth, none);
}

// Switches the target and does nothing if it is already in use. Setting the same texture again
// returns at once; without a texture the count and surfaces are compared, since every such target
// has ID 0.
void Camera::SetTargetBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors,
                              RenderSurfaceHandle depth, RenderTexture* const* colorTextures)
{
    count = std::clamp(count, 0, int(kMaxColorTargets));
    const int32_t id = texture != nullptr ? texture->GetInstanceID() : 0;
    if (id == m_CurrentTargetID)
    {
        if (texture != nullptr)
            return;
        bool unchanged = count == m_TargetColorCount && depth.object == m_TargetDepthSurface.object;
        for (int i = 0; i < count && unchanged; ++i)
            unchanged = colors[i].object == m_TargetColorSurfaces[i].object;
        if (unchanged)
            return;
    }
    RenderManager& manager = GetRenderManager();
    // Both facts are read before the fields change and before the camera leaves the manager, as
    // neither could be told afterwards.
    const bool wasCurrent = manager.GetCurrentCamera() == this;
    const bool wasOffscreen = IsOffscreen() || m_TargetColorTextures[0] != nullptr;
    m_TargetTexture = texture;
    m_CurrentTargetID = id;
    for (int i = 0; i < kMaxColorTargets; ++i)
    {
        // Slots past count are emptied too, so no surface of the previous target stays behind.
        m_TargetColorSurfaces[i] = i < count ? colors[i] : RenderSurfaceHandle();
        m_TargetColorTextures[i] = i < count && colorTextures != nullptr ? colorTextures[i] : nullptr;
    }
    m_TargetColorCount = count;
    m_TargetDepthSurface = depth;
    ResetAspectIfImplicit();
    if (IsAddedToManager())
    {
        manager.RemoveCamera(this);
        manager.AddCamera(this);
        // The camera becomes current again only when both the old and the new target are off
        // screen.
        if (wasCurrent && wasOffscreen && (IsOffscreen() || m_TargetColorTextures[0] != nullptr))
            manager.SetCurrentCamera(this);
    }
}

// Called when a texture or surface goes away. If the target itself is being destroyed, only the
// surface handles are dropped and the texture reference stays. In the other matching cases the
// camera falls back to the back buffer and an error is logged.
void Camera::OnRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying)
{
    const bool isTarget = texture != nullptr && texture->GetInstanceID() == m_TargetTexture.GetInstanceID();
    if (isTarget && destroying)
    {
        m_TargetColorSurfaces[0] = RenderSurfaceHandle();
        m_TargetDepthSurface = RenderSurfaceHandle();
        m_TargetColorCount = 1;
        return;
    }
    const bool ownSurface =
        surface != nullptr && (surface == m_TargetColorSurfaces[0].object || surface == m_TargetDepthSurface.object);
    if (isTarget || ownSurface)
    {
        SetTargetTexture(nullptr);
        ErrorStringObject("Releasing render texture that is set as Camera.targetTexture!", this);
    }
}

// Gives pixels in x and y and the distance along the viewing direction in z. In an 800 wide
// viewport at x 0, a normalised x of 0.5 lands at 1.5 * 800 * 0.5 = 600. A point behind the camera
// still succeeds, with a negative z; false means w was nearly zero.
bool Camera::WorldToScreenPoint(const Vector3f& world, Vector3f& screen) const
{
    const RectInt rect = GetScreenViewportRectInt();
    const Vector4f clip = MultiplyPoint4(GetWorldToClipMatrix(), world, 1.0f);
    if (std::fabs(clip.w) <= 1e-7f)
    {
        screen = Vector3f(0, 0, 0);
        return false;
    }
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    screen.x = rect.x + (clip.x / clip.w + 1.0f) * rect.width * 0.5f;
    screen.y = rect.y + (clip.y / clip.w + 1.0f) * rect.height * 0.5f;
    screen.z = -Dot(world - cameraToWorld.GetPosition(), cameraToWorld.GetAxisZ());
    return true;
}

// The inverse of WorldToScreenPoint, with screen.z as the distance in front of the camera. It
// unprojects one point on the pixel's line and then slides it to the wanted distance. On failure
// world is zero.
bool Camera::ScreenToWorldPoint(const Vector3f& screen, Vector3f& world) const
{
    const RectInt rect = GetScreenViewportRectInt();
    world = Vector3f(0, 0, 0);
    if (rect.width == 0 || rect.height == 0)
        return false;
    Matrix4x4f clipToWorld;
    if (!Matrix4x4f::InvertFull(GetWorldToClipMatrix(), clipToWorld))
        return false;
    // The depth 0.95 only picks some point on the line; the distance asked for is applied below.
    const Vector3f ndc((screen.x - rect.x) * 2.0f / rect.width - 1.0f, (screen.y - rect.y) * 2.0f / rect.height - 1.0f,
                       0.95f);
    const Vector4f q4 = MultiplyPoint4(clipToWorld, ndc, 1.0f);
    if (std::fabs(q4.w) <= 1e-7f)
        return false;
    const Vector3f q(q4.x / q4.w, q4.y / q4.w, q4.z / q4.w);
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Vector3f t = cameraToWorld.GetPosition();
    const Vector3f c2 = cameraToWorld.GetAxisZ();
    const float depth = -Dot(q - t, c2);
    if (std::fabs(depth) < 1e-6f)
        return false;
    // A last row of 0, 0, 0, 1 means no perspective divide. This is read from the matrix, so it
    // also holds for a projection set by hand.
    const bool orthographic = clipToWorld.Get(3, 0) == 0 && clipToWorld.Get(3, 1) == 0 && clipToWorld.Get(3, 2) == 0 &&
                              clipToWorld.Get(3, 3) == 1;
    // If the sample lies at depth 6 and 3 is wanted, a perspective camera goes half way from its
    // position to the sample, while an orthographic one moves the sample back 3 units along the
    // viewing direction.
    world = orthographic ? q + (-c2) * (screen.z - depth) : t + (q - t) * (screen.z / depth);
    return true;
}

bool Camera::WorldToViewportPoint(const Vector3f& world, Vector3f& viewport) const
{
    Vector3f screen;
    const bool ok = WorldToScreenPoint(world, screen);
    const Rectf r = GetScreenViewportRect();
    viewport = Vector3f((screen.x - r.x) / r.width, (screen.y - r.y) / r.height, screen.z);
    // After a failed projection viewport holds no usable point, so callers must test the result.
    return ok;
}

Vector3f Camera::ScreenToViewportPoint(const Vector3f& screen) const
{
    const Rectf r = GetScreenViewportRect();
    return Vector3f((screen.x - r.x) / r.width, (screen.y - r.y) / r.height, screen.z);
}

bool Camera::ViewportToWorldPoint(const Vector3f& viewport, Vector3f& world) const
{
    const Rectf r = GetScreenViewportRect();
    return ScreenToWorldPoint(Vector3f(r.x + viewport.x * r.width, r.y + viewport.y * r.height, viewport.z), world);
}

// Only x and y are unprojected; z is passed through as given, so it stays a positive distance
// although view space looks down negative z.
Vector3f Camera::ViewportToCameraPoint(const Vector3f& viewport) const
{
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(GetProjectionMatrix(), inverse);
    const Vector3f ndc(2 * viewport.x - 1, 2 * viewport.y - 1, 2 * (viewport.z - m_NearClip) / m_FarClip - 1);
    const Vector4f q = MultiplyPoint4(inverse, ndc, 1.0f);
    if (std::fabs(q.w) <= 1e-7f)
        return Vector3f(0, 0, viewport.z);
    return Vector3f(q.x / q.w, q.y / q.w, viewport.z);
}

// The ray starts on the near plane. If a point cannot be unprojected, for example with an empty
// viewport, the ray starts at the camera and points along world z.
Ray Camera::ScreenPointToRay(float x, float y) const
{
    const Matrix4x4f cameraToWorld = GetCameraToWorldMatrix();
    const Ray fallback{cameraToWorld.GetPosition(), Vector3f(0, 0, 1)};
    Vector3f origin;
    if (!ScreenToWorldPoint(Vector3f(x, y, m_NearClip), origin))
        return fallback;
    // Orthographic rays are parallel, so the viewing direction serves for every pixel and no
    // second point is needed.
    if (m_Orthographic)
        return Ray{origin, Normalize(-cameraToWorld.GetAxisZ())};
    Vector3f second;
    // The second point lies 1000 units deeper on the same pixel, and the difference gives the
    // direction.
    if (!ScreenToWorldPoint(Vector3f(x, y, m_NearClip + 1000.0f), second))
        return fallback;
    return Ray{origin, Normalize(second - origin)};
}
