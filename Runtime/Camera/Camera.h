// The scene component that looks at the world: the view and projection of
// one viewpoint with their caches, the rectangle of the target it draws
// into, the target itself, clearing, layers and its place in the drawing
// order, and the conversions between world, screen and viewport.
#pragma once

#include <cstdint>

#include "Runtime/Camera/Base/IntermediateRenderer.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Modules/RaycastModuleInterface.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Textures/RenderTexture.h"

// These are choices, not bits to combine: 3 means depth only, not skybox plus solid colour. Zero
// is none of them, and the camera stores the value as a plain uint32_t without checking it.
enum CameraClearFlags : uint32_t
{
    kClearSkybox = 1,
    kClearSolidColor = 2,
    kClearDepthOnly = 3,
    kClearNothing = 4,
};

// x = floor(x + 0.5), width = floor(x + width + 0.5) - rounded x; y likewise.
RectInt RectfToRectInt(const Rectf& rect);
// a clipped to b; sizes never below 0.
Rectf RectIntersect(const Rectf& a, const Rectf& b);

// What the rendering sequence keeps per camera (its render loop, command
// buffers and depth textures); made and destroyed by the library that draws.
class Camera;
// Stays an incomplete type here, so the camera can hold and hand out a pointer to it but cannot
// look inside or delete it.
struct CameraRenderState;
// All three entries start null, so a caller tests an entry before calling through it; a program
// that installs no hooks has nothing to call.
struct CameraRenderStateHooks
{
    // Before destruction: the command buffers leave every camera event.
    void (*removeCommandBuffers)(CameraRenderState* state) = nullptr;
    // Before destruction: the per-render clean-up, without cull results.
    void (*cleanupAfterRender)(Camera& camera) = nullptr;
    // Frees the state on the side that knows its full type; deleting it through the forward
    // declaration would not run its destructor.
    void (*destroy)(CameraRenderState* state) = nullptr;
};

class Camera final : public Behaviour
{
public:
    static constexpr int kClassID = kClassCamera;
    explicit Camera(MemLabel label);
    ~Camera() override;
    int GetClassID() const override { return kClassID; }
    static const char* GetClassStringStatic() { return "Camera"; }
    static const char* GetTypeString() { return "Camera"; }

    void Reset() override;
    void CheckConsistency() override;
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    DECLARE_OBJECT_SERIALIZE()
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void RegisterMessages();

    const Matrix4x4f& GetWorldToCameraMatrix() const;
    void SetWorldToCameraMatrix(const Matrix4x4f& matrix);
    // No member caches this inverse, so it comes back by value; a caller that needs it repeatedly
    // should keep the result.
    Matrix4x4f GetCameraToWorldMatrix() const;
    const Matrix4x4f& GetProjectionMatrix() const;
    void SetProjectionMatrix(const Matrix4x4f& matrix);
    const Matrix4x4f& GetWorldToClipMatrix() const;
    const Matrix4x4f& GetNonObliqueProjectionMatrix() const;
    Matrix4x4f CalculateProjectionMatrix(float nearPlane, float farPlane) const;
    Matrix4x4f GetProjectionMatrixForNear(float nearPlane) const;
    float GetProjectionNear() const;
    float GetProjectionFar() const;
    void MarkTransformDirty();

    float GetFov() const { return m_FieldOfView; }
    void SetFov(float degrees);
    float GetAspect() const { return m_Aspect; }
    void SetAspect(float aspect);
    void ResetAspect();
    // Meant for when the target's shape may have changed. Once m_ImplicitAspect is false this does
    // nothing, so an aspect chosen explicitly is kept.
    void ResetAspectIfImplicit()
    {
        if (m_ImplicitAspect)
            ResetAspect();
    }
    float GetNear() const { return m_NearClip; }
    void SetNear(float nearPlane);
    float GetFar() const { return m_FarClip; }
    void SetFar(float farPlane);
    float GetOrthographicSize() const { return m_OrthographicSize; }
    void SetOrthographicSize(float size);
    bool GetOrthographic() const { return m_Orthographic; }
    void SetOrthographic(bool orthographic);
    uint32_t GetClearFlags() const { return m_ClearFlags; }
    void SetClearFlags(uint32_t flags) { m_ClearFlags = flags; }
    const ColorRGBAf& GetBackgroundColor() const { return m_BackGroundColor; }
    void SetBackgroundColor(const ColorRGBAf& color) { m_BackGroundColor = color; }
    uint32_t GetCullingMask() const { return m_CullingMask.m_Bits; }
    // One bit per layer. Scripts pass a signed int that is cast to unsigned, so -1 arrives as
    // 0xFFFFFFFF, which is every layer.
    void SetCullingMask(uint32_t mask) { m_CullingMask.m_Bits = mask; }
    uint32_t GetEventMask() const { return m_EventMask; }
    void SetEventMask(uint32_t mask) { m_EventMask = mask; }
    float GetDepth() const { return m_Depth; }
    void SetDepth(float depth);
    int GetRenderingPath() const { return m_RenderingPath; }
    int GetTargetDisplay() const { return m_TargetDisplay; }
    // As loading sets it; the registration reads it when the camera is added.
    void SetTargetDisplay(int display) { m_TargetDisplay = display; }
    const Rectf& GetNormalizedViewportRect() const { return m_NormalizedViewPortRect; }
    void SetNormalizedViewportRect(const Rectf& rect);
    Rectf GetScreenViewportRect() const;
    // The edges are rounded, not the size, so neighbouring viewports meet without a gap. With x
    // 0.4 and width 100.2, the left edge becomes 0 and the right edge floor(101.1) = 101, giving
    // width 101; a neighbour starting at 100.6 also begins at 101.
    RectInt GetScreenViewportRectInt() const { return RectfToRectInt(GetScreenViewportRect()); }
    bool IsValidToRender() const;
    Vector3f GetPosition() const;
    float GetShadowDistance() const;
    const float* GetLayerCullDistances() const { return m_LayerCullDistances; }
    bool GetLayerCullSpherical() const { return m_LayerCullSpherical; }
    bool GetOcclusionCulling() const { return m_OcclusionCulling; }
    bool GetHDR() const { return m_HDR; }
    void SetHDR(bool hdr) { m_HDR = hdr; }

    // A snapshot for changing the matrices temporarily. The implicit flags travel with the
    // matrices, so one that was derived from the camera's settings is not mistaken for an explicit
    // one after restoring. World-to-clip is left out because it follows from the other matrices.
    struct MatrixState
    {
        Matrix4x4f worldToCamera, projection, nonObliqueProjection;
        bool implicitWorldToCamera, implicitProjection, implicitNonOblique;
    };
    void SaveMatrixState(MatrixState& state) const;
    void RestoreMatrixState(const MatrixState& state);

    // Resolving the PPtr may load the texture; ask HasTargetTexture when only its presence
    // matters.
    RenderTexture* GetTargetTexture() const { return m_TargetTexture; }
    // Whether a target is set, without loading it.
    bool HasTargetTexture() const { return m_TargetTexture.GetInstanceID() != 0; }
    void SetTargetTexture(RenderTexture* texture);
    int GetTargetEye() const { return m_TargetEye; }
    bool GetStereoMirrorMode() const { return m_StereoMirrorMode; }
    bool GetImplicitAspect() const { return m_ImplicitAspect; }
    // The two arrays run in parallel, with count entries each, and count must not exceed
    // kMaxColorTargets, the size of the member arrays that hold them.
    void SetTargetBuffers(RenderTexture* texture, int count, const RenderSurfaceHandle* colors,
                          RenderSurfaceHandle depth, RenderTexture* const* colorTextures);
    int GetTargetColorCount() const { return m_TargetColorCount; }
    // The index is not checked, so callers keep it at or above 0 and below GetTargetColorCount.
    RenderSurfaceHandle GetTargetColorSurface(int index) const { return m_TargetColorSurfaces[index]; }
    RenderSurfaceHandle GetTargetDepthSurface() const { return m_TargetDepthSurface; }
    RenderTexture* GetTargetColorTexture(int index) const { return m_TargetColorTextures[index]; }
    // The camera keeps surface handles and plain texture pointers that do not hold their targets
    // alive, so it has to be told when one is released, or it would go on referring to it.
    void OnRenderTextureReleased(RenderSurfaceBase* surface, RenderTexture* texture, bool destroying);
    // Renders into a texture (or explicit surfaces) instead of a display.
    bool IsOffscreen() const;
    // Whether the camera renders for a stereo display, once per eye; false
    // until the rendering sequence says how to tell.
    bool IsStereoEnabled() const;

    // The result reports success, but the script calls discard it and hand on the vector, so
    // whatever is left in it on failure reaches the script.
    bool WorldToScreenPoint(const Vector3f& world, Vector3f& screen) const;
    bool ScreenToWorldPoint(const Vector3f& screen, Vector3f& world) const;
    bool WorldToViewportPoint(const Vector3f& world, Vector3f& viewport) const;
    bool ViewportToWorldPoint(const Vector3f& viewport, Vector3f& world) const;
    Vector3f ScreenToViewportPoint(const Vector3f& screen) const;
    Vector3f ViewportToCameraPoint(const Vector3f& viewport) const;
    // Takes only x and y; the script call passes a three-component point and drops its z.
    Ray ScreenPointToRay(float x, float y) const;

    IntermediateRenderers& GetIntermediateRenderers() { return m_IntermediateRenderers; }
    CameraRenderState* GetRenderState() const { return m_RenderState; }
    // Only stores the pointer. A state already held is not destroyed here, so whoever replaces it
    // must deal with the old one first.
    void SetRenderState(CameraRenderState* state) { m_RenderState = state; }
    // Static, so one set of hooks serves all cameras instead of being given to each.
    static void SetRenderStateHooks(const CameraRenderStateHooks& hooks);
    int GetDepthTextureMode() const { return m_DepthTextureMode; }
    void SetDepthTextureMode(int mode) { m_DepthTextureMode = mode; }
    int GetTransparencySortMode() const { return m_TransparencySortMode; }
    void SetTransparencySortMode(int mode) { m_TransparencySortMode = mode; }
    int GetOpaqueSortMode() const { return m_OpaqueSortMode; }
    void SetOpaqueSortMode(int mode) { m_OpaqueSortMode = mode; }
    void SetRenderingPath(int path) { m_RenderingPath = path; }

private:
    // For any change that affects the projection. The world-to-camera flag is left alone, since a
    // new lens does not move the camera.
    void MarkProjectionDirty()
    {
        m_DirtyProjection = true;
        // World-to-clip contains the projection as a factor, so it goes stale with it even when
        // the camera has not moved.
        m_DirtyWorldToClip = true;
        m_DirtyNonOblique = true;
    }
    // The planes are arguments instead of being read from m_NearClip and m_FarClip, so a matrix
    // for other planes can be built without altering the camera.
    Matrix4x4f BuildProjection(float nearPlane, float farPlane) const;

    // The four matrices are mutable so that const getters can refresh them on demand; each may be
    // relied on only while its dirty flag is false.
    mutable Matrix4x4f m_WorldToCamera;
    mutable Matrix4x4f m_Projection;
    mutable Matrix4x4f m_WorldToClip;
    mutable Matrix4x4f m_NonObliqueProjection;
    float m_FieldOfView = 60.0f;
    PPtr<RenderTexture> m_TargetTexture;
    RenderSurfaceHandle m_TargetColorSurfaces[kMaxColorTargets];
    int m_TargetColorCount = 1;
    RenderSurfaceHandle m_TargetDepthSurface;
    // Not owned, and null until explicit targets are given.
    RenderTexture* m_TargetColorTextures[kMaxColorTargets] = {};
    int32_t m_CurrentTargetID = 0;
    int m_TargetDisplay = 0;
    int m_TargetEye = 3;
    IntermediateRenderers m_IntermediateRenderers;
    uint32_t m_ClearFlags = kClearSkybox;
    ColorRGBAf m_BackGroundColor;
    Rectf m_NormalizedViewPortRect = Rectf(0, 0, 1, 1);
    BitField m_CullingMask = BitField(0xFFFFFFFFu);
    // A pointer ray can hit a layer only if its bit is set both here and in m_CullingMask: 0xA
    // here with 0x9 there leaves 0x8, layer 3. Layer 2 is excluded even when both have it.
    uint32_t m_EventMask = 0xFFFFFFFFu;
    float m_Depth = 0.0f;
    float m_OrthographicSize = 5.0f;
    float m_NearClip = 0.3f;
    float m_FarClip = 1000.0f;
    int m_RenderingPath = -1;
    // One entry for each bit of the culling mask. GetLayerCullDistances returns a bare pointer, so
    // its readers must know the length is 32.
    float m_LayerCullDistances[32] = {};
    float m_Aspect = 1.0f;
    // The dirty flags start true so that the first read computes a matrix instead of returning one
    // never filled in.
    mutable bool m_DirtyWorldToCamera = true;
    mutable bool m_DirtyProjection = true;
    mutable bool m_DirtyWorldToClip = true;
    mutable bool m_DirtyNonOblique = true;
    // Implicit and dirty answer different questions: implicit says whether the matrix is derived
    // from the camera's own settings or was supplied, dirty says whether the cached copy is out of
    // date.
    bool m_ImplicitWorldToCamera = true;
    bool m_ImplicitProjection = true;
    bool m_ImplicitNonOblique = true;
    bool m_ImplicitAspect = true;
    bool m_Orthographic = false;
    bool m_OcclusionCulling = true;
    bool m_LayerCullSpherical = false;
    bool m_HDR = false;
    // Null until the drawing library attaches its state; that library also destroys it, through
    // the hooks.
    CameraRenderState* m_RenderState = nullptr;
    int m_DepthTextureMode = 0;
    int m_TransparencySortMode = 0;
    int m_OpaqueSortMode = 0;
    float m_StereoSeparation = 0.022f;
    float m_StereoConvergence = 10.0f;
    bool m_StereoMirrorMode = false;
};
