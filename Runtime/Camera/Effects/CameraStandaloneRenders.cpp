/*
 * Renders cameras outside the usual frame sequence: once on request, into the faces of a cubemap,
 * or for the two eyes of a stereo device. The three paths share one pattern: save what the render
 * will disturb, point the camera at the new view, cull, render, put the state back and wait for
 * the culling jobs. The first two also begin a device frame when none is open, and whoever began
 * it ends it. The stereo device and the in-progress flag are process-wide, and
 * CameraIsStereoEnabled reads both.
 */
#include "Runtime/Camera/Effects/CameraStandaloneRenders.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Effects/Blit.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowHooks.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/Cubemap.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Formats/TextureFormat.h"

namespace
{
// Set from outside and not owned: nothing here deletes it. Null means that there is no stereo
// device.
CameraStereoDevice* g_StereoDevice = nullptr;
// Set while CameraRenderStereo works, up to any separate eye culls. It lets a camera that has a
// target texture still count as stereo, which it otherwise would not through the device.
bool g_StereoInProgress = false;

const FastPropertyName& DepthTextureName()
{
    static const FastPropertyName name(FastPropertyName::GetID("_CameraDepthTexture"));
    return name;
}

const FastPropertyName& DepthNormalsTextureName()
{
    static const FastPropertyName name(FastPropertyName::GetID("_CameraDepthNormalsTexture"));
    return name;
}

// When the sheet lacks the property the record is not written. The caller keeps the result, so
// that the restore does not put back a record that never existed.
bool SaveTextureRecord(const ShaderPropertySheet& sheet, FastPropertyName name, ShaderTextureRecord& out)
{
    const int offset = sheet.FindTextureProperty(name);
    if (offset < 0)
        return false;
    out = sheet.GetTextureRecordAt(offset);
    return true;
}

// Begins the device's frame when needed; false (frame ended again) when
// the device cannot draw.
bool BeginFrameForRender(bool& begun)
{
    // The out value tells the caller whether it owes an EndFrame. Inside a frame that is already
    // open it stays false, so a nested render does not end the outer frame.
    GfxDevice& device = GetGfxDevice();
    begun = false;
    if (device.IsInsideFrame())
        return true;
    device.BeginFrame();
    begun = true;
    if (device.IsValidState())
        return true;
    device.EndFrame();
    begun = false;
    return false;
}

void SetRow(Matrix4x4f& m, int row, float x, float y, float z)
{
    m.Get(row, 0) = x;
    m.Get(row, 1) = y;
    m.Get(row, 2) = z;
}

Matrix4x4f Translate(const Vector3f& t)
{
    Matrix4x4f m = Matrix4x4f::identity;
    m.Get(0, 3) = t.x;
    m.Get(1, 3) = t.y;
    m.Get(2, 3) = t.z;
    return m;
}
} // namespace

// The target and the camera are kept as instance ids, with 0 for none, and looked up again on
// restore, because the render in between may destroy them and a pointer would then dangle.
void CameraSaveRenderState(Camera&, SavedCameraRenderState& state)
{
    GfxDevice& device = GetGfxDevice();
    state.viewport = device.GetViewport();
    state.sRGBWrite = device.GetSRGBWrite();
    RenderTexture* active = RenderTexture::GetActive(0);
    state.activeRenderTextureID = active != nullptr ? active->GetInstanceID() : 0;
    Camera* current = GetRenderManager().GetCurrentCamera();
    state.currentCameraID = current != nullptr ? current->GetInstanceID() : 0;
    state.view = device.GetViewMatrix();
    state.world = device.GetWorldMatrix();
    state.projection = device.GetProjectionMatrix();
    const ShaderPropertySheet& globals = GetDefaultPassContext().properties;
    state.hasDepthTexture = SaveTextureRecord(globals, DepthTextureName(), state.depthTexture);
    state.hasDepthNormalsTexture = SaveTextureRecord(globals, DepthNormalsTextureName(), state.depthNormalsTexture);
}

void CameraRestoreRenderState(Camera&, const SavedCameraRenderState& state)
{
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    PPtr<Camera> saved;
    saved.SetInstanceID(state.currentCameraID);
    Camera* previous = saved;
    GetRenderManager().SetCurrentCamera(previous);
    // Setting up the previous camera changes device state of its own, so it comes before the saved
    // target, viewport and matrices, which then have the last word.
    if (previous != nullptr)
        CameraSetupRender(*previous, context, GetCameraDrawState(*previous), 0);
    PPtr<RenderTexture> target;
    target.SetInstanceID(state.activeRenderTextureID);
    RenderTexture::SetActive(target, 0, -1, 0);
    // Follows the binding of the target, so that the binding cannot replace the saved viewport.
    device.SetViewport(state.viewport);
    device.SetSRGBWrite(state.sRGBWrite);
    device.SetProjectionMatrix(state.projection);
    device.SetViewMatrix(state.view);
    device.SetWorldMatrix(state.world);
    // Comes after the saved matrices are back on the device, so that the built-ins do not describe
    // the finished render.
    SetCameraClipPlaneBuiltins(device);
    if (state.hasDepthTexture)
        context.properties.SetTextureRecord(DepthTextureName(), state.depthTexture);
    if (state.hasDepthNormalsTexture)
        context.properties.SetTextureRecord(DepthNormalsTextureName(), state.depthNormalsTexture);
}

void CameraStandaloneRender(Camera& camera, uint32_t flags, Shader* replacementShader, const char* replacementTag)
{
    RenderManager& manager = GetRenderManager();
    // Pending renderer changes have to be applied before the cull below, or it would work with
    // outdated scene data.
    Renderer::ProcessPendingSceneUpdates(false);
    // The UI as the frame has it before its cameras: camera canvases placed,
    // canvases rebuilt.
    CallPlayerLoopHook(kUIBatchSyncHook);
    CallPlayerLoopHook(kUIWillRenderCanvasesHook);
    GetGlobalCallbacks().beforeStandaloneRender.Invoke(camera);
    const bool saveState = (flags & kRenderFlagNoDeviceStateSave) == 0;
    // Filled in only when the flags ask for the state to be kept; both restores below test the
    // same condition.
    SavedCameraRenderState saved;
    if (saveState)
        CameraSaveRenderState(camera, saved);
    manager.SetCurrentCamera(&camera);
    camera.ResetAspectIfImplicit();

    CullResults results;
    CullingRequest request;
    request.camera = &camera;
    // The two values differ in the bit 0x2, which is set when the camera uses occlusion culling.
    request.options = camera.GetOcclusionCulling() ? 0x7u : 0x5u;
    request.replacementShader = replacementShader;
    // The tag counts only together with a replacement shader; without one, or with a null or empty
    // tag, the id is -1.
    request.replacementTagID = replacementShader != nullptr && replacementTag != nullptr && *replacementTag != 0
                                   ? GetShaderTagID(replacementTag)
                                   : -1;
    CameraCull(request, results);
    bool begun = false;
    if (!BeginFrameForRender(begun))
    {
        // Abandoned: the device and the current camera are as they were.
        if (saveState)
            CameraRestoreRenderState(camera, saved);
        return;
    }
    // The explicit flag is added in both cases and the replacement flag only with a shader, so the
    // cull request and the render agree on whether shaders are replaced.
    CameraRender(
        camera, results, GetDefaultPassContext(), nullptr,
        flags | (replacementShader != nullptr ? kRenderFlagReplacement | kRenderFlagExplicit : kRenderFlagExplicit));
    if (saveState)
        CameraRestoreRenderState(camera, saved);
    // The results are local, and the jobs working on them must finish before the frame ends and
    // the function returns.
    results.SyncJobs();
    if (begun)
        GetGfxDevice().EndFrame();
}

// Each row of a basis is one view axis in world space. For face 0 the third row is (-1, 0, 0), so
// a point at (5, 0, 0) gets view z -5, in front of a camera that looks down negative z. The second
// row (0, -1, 0) turns world up into view down.
Matrix4x4f CubemapFaceViewRotation(int face)
{
    static const float bases[6][9] = {
        {0, 0, -1, 0, -1, 0, -1, 0, 0}, {0, 0, 1, 0, -1, 0, 1, 0, 0},  {1, 0, 0, 0, 0, 1, 0, -1, 0},
        {1, 0, 0, 0, 0, -1, 0, 1, 0},   {1, 0, 0, 0, -1, 0, 0, 0, -1}, {-1, 0, 0, 0, -1, 0, 0, 0, 1},
    };
    Matrix4x4f m = Matrix4x4f::identity;
    // A face outside 0 to 5 falls back to face 0 instead of reading past the table.
    const float* b = bases[face < 0 || face > 5 ? 0 : face];
    for (int row = 0; row < 3; ++row)
        SetRow(m, row, b[row * 3], b[row * 3 + 1], b[row * 3 + 2]);
    return m;
}

// False when the target is unsuitable, the device cannot draw, or no temporary buffer is
// available. These exits come before the camera is changed, so they have nothing to restore on it.
bool CameraRenderToCubemap(Camera& camera, Texture* target, int faceMask)
{
    // Past the checks exactly one of the two pointers is set, which is why the later code tests
    // just the cubemap to tell the cases apart.
    Cubemap* cubemap = dynamic_cast<Cubemap*>(target);
    RenderTexture* cubeTexture = cubemap == nullptr ? dynamic_cast<RenderTexture*>(target) : nullptr;
    if (cubemap != nullptr)
    {
        if (!cubemap->GetIsReadable())
        {
            ErrorString("Unable to render to cubemap, make sure it's marked as'Readable'");
            return false;
        }
        if (cubemap->GetTextureFormat() != kTexFormatRGB24 && cubemap->GetTextureFormat() != kTexFormatARGB32)
        {
            ErrorStringObject("Unsupported cubemap format - needs to be ARGB32 or RGB24", &camera);
            return false;
        }
    }
    else if (cubeTexture != nullptr)
    {
        if (cubeTexture->GetDimension() != kTexDimCube)
        {
            ErrorStringObject("Render texture must be a cubemap", &camera);
            return false;
        }
    }
    else
    {
        ErrorStringObject("A valid Cubemap texture or render texture must be provided", &camera);
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Every device that renders to textures here renders to cube faces too.
    if (!caps.hasRenderToTexture)
        return false;
    bool begun = false;
    if (!BeginFrameForRender(begun))
        return false;
    Renderer::ProcessPendingSceneUpdates(false);
    GfxDevice& device = GetGfxDevice();
    const int size = target->GetDataWidth();
    RenderBufferManager* pool = GetRenderBufferManager();
    RenderTexture* temp =
        pool != nullptr
            ? pool->GetTempBuffer(size, size, 2,
                                  cubemap != nullptr ? device.GetDefaultRTFormat() : cubeTexture->GetColorFormat(), 0,
                                  0, cubeTexture != nullptr ? cubeTexture->GetAntiAliasing() : 1)
            : nullptr;
    // Also covers a missing pool, so the pool can be used without a check when the buffer is
    // released at the end.
    if (temp == nullptr)
    {
        ErrorStringObject("Error while rendering to cubemap - failed to get temporary render texture", &camera);
        if (begun)
            device.EndFrame();
        return false;
    }

    SavedCameraRenderState saved;
    CameraSaveRenderState(camera, saved);
    GetRenderManager().SetCurrentCamera(&camera);
    // The camera itself is altered for the faces, and the device state saved above does not cover
    // its settings, so they are kept separately here.
    const int path = camera.GetRenderingPath();
    const float fov = camera.GetFov(), aspect = camera.GetAspect();
    const bool implicitAspect = camera.GetImplicitAspect();
    RenderTexture* targetTexture = camera.GetTargetTexture();
    Camera::MatrixState matrices;
    camera.SaveMatrixState(matrices);
    // Six square views of 90 degrees meet at their edges and together cover the whole sphere
    // around the camera.
    camera.SetFov(90.0f);
    camera.SetAspect(1.0f);
    camera.SetTargetTexture(temp);
    if (path == kRenderPathDeferred || path == kRenderPathLightPrePass)
        camera.SetRenderingPath(kRenderPathForward);

    device.SetUserBackfaceMode(true);
    for (int face = 0; face < 6; ++face)
    {
        // Bit n stands for face n: a mask of 5 renders faces 0 and 2 and leaves the other four as
        // they are.
        if ((faceMask & (1 << face)) == 0)
            continue;
        RenderTexture::SetActive(temp, 0, -1, 0);
        Matrix4x4f view = CubemapFaceViewRotation(face);
        // The translation is applied first, then the rotation: the world is moved so that the
        // camera sits at the origin, and only then turned towards the face.
        view *= Translate(-camera.GetPosition());
        camera.SetWorldToCameraMatrix(view);
        CullResults results;
        CullingRequest request;
        request.camera = &camera;
        request.options = 0x5u;
        CameraCull(request, results);
        CameraRender(camera, results, GetDefaultPassContext(), nullptr, kRenderFlagExplicit | kRenderFlagSetTarget);
        if (cubemap != nullptr)
        {
            // The pixels are read from the active target, and the render may have left another one
            // bound.
            RenderTexture::SetActive(temp, 0, -1, 0);
            cubemap->ReadPixels(face, 0, 0, size, size, 0, 0, 0);
        }
        else
        {
            // The blit fills the whole face, so its former contents are not needed.
            RenderTexture::SetActive(cubeTexture, 0, face, 0);
            device.MarkCurrentTargetsUntouched();
            BlitWithMaterial(temp, cubeTexture, GetBlitCopyMaterial(), -1, true, face, Vector2f(1, 1), Vector2f(0, 0));
        }
        results.SyncJobs();
    }

    camera.SetRenderingPath(path);
    camera.SetFov(fov);
    // An aspect that followed the target is reset rather than set, because setting the old number
    // would fix it in place.
    if (implicitAspect)
        camera.ResetAspect();
    else
        camera.SetAspect(aspect);
    camera.SetTargetTexture(targetTexture);
    // Comes after the field of view, aspect and target are back, so that those calls cannot
    // disturb the restored matrices.
    camera.RestoreMatrixState(matrices);
    camera.MarkTransformDirty();
    // The camera's own settings must be back by now: if it was also the current camera before the
    // call, this sets it up again from them.
    CameraRestoreRenderState(camera, saved);
    device.SetUserBackfaceMode(false);
    // Released once neither the camera nor the device refers to it any longer; the pool may hand
    // it to someone else from here on.
    pool->ReleaseTempBuffer(temp);
    if (cubemap != nullptr)
    {
        // The faces read back above are uploaded together, after the last one, rather than once
        // per face.
        cubemap->SetColorSpaceNoApply(1);
        cubemap->Apply(false, false);
    }
    if (begun)
        device.EndFrame();
    return true;
}

void SetCameraStereoDevice(CameraStereoDevice* device)
{
    g_StereoDevice = device;
}

CameraStereoDevice* GetCameraStereoDevice()
{
    return g_StereoDevice;
}

// Either source is enough. The device counts when it is rendering, the camera targets at least one
// eye, and it has no target texture or a stereo render is under way. Otherwise a stereoscopic
// screen alone gives true.
bool CameraIsStereoEnabled(const Camera& camera)
{
    if (g_StereoDevice != nullptr && g_StereoDevice->IsStereoRendering() && camera.GetTargetEye() != 0 &&
        (camera.GetTargetTexture() == nullptr || g_StereoInProgress))
        return true;
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr && screen->IsStereoscopic();
}

void CameraRenderStereo(Camera& camera, uint32_t flags)
{
    g_StereoInProgress = true;
    Camera::MatrixState matrices;
    camera.SaveMatrixState(matrices);
    const Rectf viewport = camera.GetNormalizedViewportRect();
    CameraStereoDevice* stereo = g_StereoDevice;
    // Nothing on the camera has been changed yet, so clearing the flag is enough to leave.
    if (stereo == nullptr)
    {
        g_StereoInProgress = false;
        return;
    }
    stereo->BeginCamera(camera);
    const bool mirror = camera.GetStereoMirrorMode();
    const int targetEye = camera.GetTargetEye();
    // The eyes run from first up to but not including end. A target of 3 gives 0 to 2, 1 gives 0
    // to 1, 2 gives 1 to 2, and 0 gives the empty range 1 to 1. Mirror mode renders eye 0 alone,
    // whatever the target.
    const int firstEye = mirror ? 0 : ((targetEye & 1) == 0 ? 1 : 0);
    const int endEye = mirror ? 1 : ((targetEye & 2) != 0 ? 2 : 1);

    // The eyes share the shadow maps; none is left from an earlier render.
    const ForwardShadowHooks& shadows = GetForwardShadowHooks();
    if (shadows.clearCameraShadows != nullptr)
        shadows.clearCameraShadows(camera);
    CullResults perEye[2];
    // Asked while the in-progress flag is still set, since a camera with a target texture would
    // otherwise be refused and its eyes culled apart.
    const bool together = (CameraIsStereoEnabled(camera) && targetEye == 3) || mirror;
    if (together)
    {
        Matrix4x4f view, projection;
        // One cull with matrices that take in both eyes replaces two, and its result goes into
        // slot 0 for either eye to draw from.
        stereo->GetCombinedCullingMatrices(view, projection);
        camera.SetWorldToCameraMatrix(view);
        camera.SetProjectionMatrix(projection);
        CameraCullDefault(camera, perEye[0]);
    }
    else
    {
        // Cleared before the separate culls, so during them and the renders below a camera with a
        // target texture no longer counts as stereo through the device.
        g_StereoInProgress = false;
        for (int eye = firstEye; eye < endEye; ++eye)
        {
            camera.SetWorldToCameraMatrix(stereo->GetEyeViewMatrix(eye));
            camera.SetProjectionMatrix(stereo->GetEyeProjectionMatrix(eye));
            CameraCullDefault(camera, perEye[eye]);
        }
    }
    for (int eye = firstEye; eye < endEye; ++eye)
    {
        stereo->SelectEye(eye);
        // Needed after either kind of cull: the camera still holds the combined matrices or those
        // of the last eye culled.
        camera.SetWorldToCameraMatrix(stereo->GetEyeViewMatrix(eye));
        camera.SetProjectionMatrix(stereo->GetEyeProjectionMatrix(eye));
        const CameraDrawState draw = GetCameraDrawState(camera);
        // With both eyes, eye 0 keeps the intermediates for eye 1, and eye 1 renders without the
        // flag. A single eye is the last one and does not keep them.
        CameraRender(camera, together ? perEye[0] : perEye[eye], GetDefaultPassContext(), &draw,
                     flags | (eye + 1 < endEye ? kRenderFlagKeepIntermediates : 0u));
        stereo->FinishEye(eye);
        camera.ResetAspectIfImplicit();
    }
    stereo->SelectEye(0);
    camera.SetTargetTexture(nullptr);
    stereo->EndCamera(camera);
    // Read after EndCamera, so that the recorded target is the one the camera holds now, before
    // the targets are bound again.
    GetCameraRenderState(camera).currentTarget = camera.GetTargetTexture();
    CameraSetActiveTargets(camera);
    if (shadows.clearCameraShadows != nullptr)
        shadows.clearCameraShadows(camera);
    camera.ResetAspectIfImplicit();
    // Follows the aspect reset, which could otherwise alter the projection just restored.
    camera.RestoreMatrixState(matrices);
    camera.SetNormalizedViewportRect(viewport);
    camera.MarkTransformDirty();
    g_StereoInProgress = false;
    // Both slots are waited for, although the shared cull fills only the first, because they are
    // locals that go away on return.
    perEye[0].SyncJobs();
    perEye[1].SyncJobs();
}
