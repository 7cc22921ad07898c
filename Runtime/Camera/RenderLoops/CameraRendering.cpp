/*
 * Runs a camera's frame from culling to clean-up. A cull fills the results with visible nodes, LOD
 * data and the replacement shader; a render accepts them only once they are marked culled, then
 * draws depth textures, sets targets, matrices and shader parameters, runs the render loop and
 * applies effects. The steps share a render state that is created on first use and holds the loop,
 * the command buffer lists, the current target and the flags that stop a camera from being culled
 * or rendered inside itself. Installing hands these functions to the camera class and the render
 * manager.
 */
#include "Runtime/Camera/RenderLoops/CameraRendering.h"

#include <cmath>

#include "Runtime/Camera/Base/IntermediateRenderer.h"
#include "Runtime/Camera/Base/RendererScene.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Culling/LODGroupManager.h"
#include "Runtime/Camera/Culling/Plane.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/Camera/RenderLoops/CameraDebugOverlayHooks.h"
#include "Runtime/Camera/RenderLoops/CameraEffectHooks.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardLightingHooks.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowHooks.h"
#include "Runtime/Camera/RenderLoops/GrabPassTextures.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Player/BuiltinTimeParams.h"
#include "Runtime/Player/PlayerSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/ColorSpaceConversion.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/GrabPass.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
const char* const kDepthNormalsShaderName = "Hidden/Camera-DepthNormalTexture";

// Frees what the render state owns before the state itself. It accepts null, so a camera without a
// state can be passed through; command buffers are taken out of the lists before the lists are
// destroyed.
void DeleteCameraRenderState(CameraRenderState* state)
{
    if (state == nullptr)
        return;
    if (state->commandBuffers != nullptr)
    {
        RemoveAllCommandBuffers(state->commandBuffers, kCameraEventCount);
        DestroyCommandBufferLists(state->commandBuffers);
    }
    DeleteRenderLoop(state->loop);
    KOVEX_DELETE(state, MemLabel::Renderer);
}

void SendCameraMessage(Camera& camera, const MessageIdentifier& message)
{
    if (Kovex::GameObject* gameObject = camera.GetGameObjectPtr())
        gameObject->SendMessage(message);
}

// The script side's camera callback of that name (Camera.FireOnPreCull,
// FireOnPreRender, FireOnPostRender) with the camera; nothing without a
// scripting manager or without the method.
void FireScriptCameraCallback(Camera& camera, const char* method)
{
    if (GetScriptingManagerPtr() == nullptr)
        return;
    ScriptingMethodPtr callback = GetScriptingMethod("KovexEngine.dll", "KovexEngine", "Camera", method);
    if (callback == nullptr)
        return;
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(&camera);
    if (wrapper == nullptr)
        return;
    ScriptingInvocation invocation(callback);
    invocation.objectInstanceIDContextForException = camera.GetInstanceID();
    invocation.arguments.AddObject(wrapper);
    invocation.Invoke();
}

bool IsActiveAndEnabled(const Camera& camera)
{
    const Kovex::GameObject* gameObject = camera.GetGameObjectPtr();
    return camera.GetEnabled() && gameObject != nullptr && gameObject->IsActive();
}

// The camera looks along its negative z axis, so the view direction is the third column of
// camera-to-world negated. It is normalised because the matrix may carry scale; a column too short
// to normalise gives the zero vector instead of a division by almost zero.
Vector3f ViewDirection(const Camera& camera)
{
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    Vector3f f(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float length = std::sqrt(f.x * f.x + f.y * f.y + f.z * f.z);
    return length > 1e-5f ? f * (1.0f / length) : Vector3f(0, 0, 0);
}

// Fills the culling input from the camera. The side planes come from the view-projection matrix,
// while near and far are rebuilt from the camera's own distances, so a projection whose depth
// range differs from them still culls by the camera's settings.
void CalculateCullingParameters(Camera& camera, CullingParameters& parameters)
{
    parameters.worldToClipMatrix = camera.GetWorldToClipMatrix();
    parameters.position = camera.GetPosition();
    Plane planes[6];
    ExtractFrustumPlanes(parameters.worldToClipMatrix, planes);
    const Vector3f f = ViewDirection(camera);
    const float base = Dot(f, parameters.position);
    // Planes 4 and 5 are the near and far planes of the extraction.
    planes[4] = Plane(f, -base - camera.GetNear());
    // With the position at z = 10, looking along +z, near 0.3 and far 1000, base is 10, the near
    // plane's distance is -10.3 and the far plane's 1010. A point at z = 11 then evaluates to 0.7
    // and 999, positive inside both.
    planes[5] = Plane(-f, base + camera.GetFar());
    parameters.isOrthographic = camera.GetOrthographic();
    parameters.lodPosition = parameters.position;
    parameters.lodFieldOfView = camera.GetFov();
    parameters.orthoSize = camera.GetOrthographicSize();
    parameters.cameraPixelHeight = int(camera.GetScreenViewportRect().height);
    SetCullingPlanes(parameters, planes, 6);
    parameters.cullingMask = camera.GetCullingMask();
    const float* distances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical())
    {
        for (int i = 0; i < 32; ++i)
            parameters.layerFarCullDistances[i] = distances[i];
        parameters.layerCull = kLayerCullSpherical;
    }
    else
    {
        // Planar limits are positions along the view direction, not distances from the camera,
        // hence the added base: with base 10 a layer distance of 50 becomes 60, and a layer left
        // at 0 with far 1000 becomes 1010. The spherical branch passes a zero on unchanged.
        for (int i = 0; i < 32; ++i)
            parameters.layerFarCullDistances[i] = base + (distances[i] != 0.0f ? distances[i] : camera.GetFar());
        parameters.layerCull = kLayerCullPlanar;
    }
}

RenderTexture* GetTempTexture(int depthFormat, int colorFormat)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    return pool != nullptr ? pool->GetTempBuffer(-1, -1, depthFormat, colorFormat, 0, 1, 1) : nullptr;
}

// Takes the pointer by reference so it can null it, even when the manager is gone; releasing twice
// then does nothing the second time.
void ReleaseTempTexture(RenderTexture*& texture)
{
    if (texture != nullptr && GetRenderBufferManager() != nullptr)
        GetRenderBufferManager()->ReleaseTempBuffer(texture);
    texture = nullptr;
}

void SetGlobalTexture(ShaderPassContext& context, const char* name, RenderTexture* texture)
{
    context.properties.SetTexture(FastPropertyName(FastPropertyName::GetID(name)), texture);
}

Shader* FindHiddenShader(const char* name)
{
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper != nullptr ? mapper->FindShader(name) : nullptr;
    return shader != nullptr && shader->IsSupported() ? shader : nullptr;
}
} // namespace

// The state is created on the first call and attached to the camera, so the functions that go
// through here may assume that loop and lists exist. A plain query can therefore allocate; code
// that must not do so asks the camera for its state and tests for null.
CameraRenderState& GetCameraRenderState(Camera& camera)
{
    CameraRenderState* state = camera.GetRenderState();
    if (state == nullptr)
    {
        state = KOVEX_NEW(CameraRenderState, MemLabel::Renderer)();
        state->loop = CreateRenderLoop(camera);
        state->commandBuffers = CreateCommandBufferLists(kCameraEventCount);
        camera.SetRenderState(state);
    }
    return *state;
}

Shader* GetCullResultsReplacementShader(const CullResults& results)
{
    return results.replacementShader;
}

CommandBufferList* GetCameraCommandBuffers(Camera& camera)
{
    return GetCameraRenderState(camera).commandBuffers;
}

void ExecuteCameraEvent(Camera& camera, int event, ShaderPassContext& context)
{
    ExecuteCommandBuffers(GetCameraRenderState(camera).commandBuffers, event, context);
}

// Settles the path that can really be used. A path of -1 means the player's setting, or forward
// without settings. The two deferred paths then drop to forward if the device lacks them or render
// textures, or if the projection does not suit them; other paths pass through unchecked.
int GetCameraRenderingPath(const Camera& camera)
{
    int path = camera.GetRenderingPath();
    if (path == -1)
        path = GetPlayerSettingsPtr() != nullptr ? GetPlayerSettingsMobileRenderingPath() : kRenderPathForward;
    if (path != kRenderPathLightPrePass && path != kRenderPathDeferred)
        return path;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if ((path == kRenderPathLightPrePass && !caps.supportsLightPrePass) ||
        (path == kRenderPathDeferred && !caps.supportsDeferredShading))
        return kRenderPathForward;
    // Elements 2 and 6 are the x and y terms of the clip-space z row; a value other than zero
    // means a tilted near plane, and an orthographic or tilted projection is drawn forward.
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    if (camera.GetOrthographic() || !caps.hasRenderToTexture || projection.m_Data[2] != 0.0f ||
        projection.m_Data[6] != 0.0f)
        return kRenderPathForward;
    return path;
}

// HDR needs the camera's wish, a default HDR format inside the table's range and support for that
// format. Anti-aliasing then rules it out except in the two deferred paths: with a setting of 4 a
// forward camera gets false, a deferred one true.
bool CameraCalculateUsingHDR(const Camera& camera)
{
    if (!camera.GetHDR())
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int hdrFormat = GetGfxDevice().GetDefaultHDRRTFormat();
    if (hdrFormat < 0 || hdrFormat >= kRenderTextureFormatCount || !caps.supportsRenderTextureFormat[hdrFormat])
        return false;
    const int path = GetCameraRenderingPath(camera);
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    const int antiAliasing = quality != nullptr ? quality->GetCurrent().antiAliasing : 0;
    return antiAliasing == 0 || path == kRenderPathLightPrePass || path == kRenderPathDeferred;
}

// Fills the results for one camera. It can return early on recursion, an invalid camera or an
// inactive one, and then leaves the isCulled mark as the caller passed it, so start from fresh
// results: a render refuses those not marked.
void CameraCull(const CullingRequest& request, CullResults& results)
{
    Camera& camera = *request.camera;
    CameraRenderState& state = GetCameraRenderState(camera);
    if (state.isCulling)
    {
        ErrorStringObject("Recursive culling with the same camera is not possible.", &camera);
        return;
    }
    if (!camera.IsValidToRender())
        return;
    // The callbacks go out before the camera's activity and parameters are read, so a handler that
    // moves or disables the camera still affects this cull. An inactive camera goes on only with
    // kCullEvenWhenDisabled.
    SendCameraMessage(camera, kOnPreCull);
    FireScriptCameraCallback(camera, "FireOnPreCull");
    if (!IsActiveAndEnabled(camera) && (request.options & kCullEvenWhenDisabled) == 0)
        return;
    // From here to the end of the cull no return may be added without clearing the flag, or the
    // camera would be refused as recursive from then on.
    state.isCulling = true;

    CullingParameters& parameters = results.parameters;
    CalculateCullingParameters(camera, parameters);
    parameters.occlusionOptions = request.occlusionOptions;
    parameters.occlusionFlags = request.occlusionFlags;
    parameters.cullLights = (request.options & kCullLightsAndShadows) != 0;
    parameters.renderingPath = GetCameraRenderingPath(camera);
    parameters.isForward = parameters.renderingPath == kRenderPathForward;

    // Renderers waiting to enter the scene do so before their bounds count.
    Renderer::ProcessPendingSceneUpdates(false);
    GetRendererScene().UpdateDirtyBounds();
    SetSceneRendererLists(parameters, GetRendererScene(), &camera.GetIntermediateRenderers());
    PrepareSceneCullingOutput(results);

    dynamic_array<LODGroupManager*> managers(MemLabel::TempAlloc);
    CollectLODGroupManagers(camera.GetInstanceID(), managers, false);
    results.lodData.resize_uninitialized(0);
    const TimeManager* time = dynamic_cast<TimeManager*>(GetGlobalManager(kTimeManager));
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (LODGroupManager* manager : managers)
        if (manager != nullptr)
        {
            results.lodData.push_back(manager->CalculateLODDataArray(parameters, camera.GetInstanceID(), deltaTime));
            manager->GarbageCollectCameraLODData();
        }
    // Taken after the loop because push_back may move the array. The parameters point into the
    // results' own storage, so lodData must not grow while they are in use.
    parameters.lodData = results.lodData.data();
    parameters.lodDataCount = results.lodData.size();

    if (request.replacementShader != nullptr)
    {
        results.replacementShader = request.replacementShader;
        results.replacementTagID = request.replacementTagID;
    }
    else
    {
        // A shader in the request wins over the one set on the camera's state; the latter goes
        // without a tag, marked by -1.
        results.replacementShader = state.replacementShader;
        results.replacementTagID = -1;
    }
    CullScene(results, &camera);
    results.isCulled = true;
    state.isCulling = false;
}

void CameraCullDefault(Camera& camera, CullResults& results)
{
    CullingRequest request;
    request.camera = &camera;
    request.options =
        uint32_t(kCullLightsAndShadows) | (camera.GetOcclusionCulling() ? uint32_t(kCullUseOcclusion) : 0u);
    CameraCull(request, results);
}

CameraDrawState GetCameraDrawState(Camera& camera)
{
    return CameraDrawState{camera.GetWorldToCameraMatrix(), camera.GetProjectionMatrix(), camera.GetPosition()};
}

// The camera's viewport applies on its own target or the back buffer. Another current target is an
// intermediate that the camera fills whole: a camera on the right half of an 800 by 600 screen has
// the rectangle (400, 0, 400, 600), yet a 400 by 600 intermediate gives (0, 0, 400, 600).
Rectf GetCameraRenderRectangle(Camera& camera)
{
    RenderTexture* current = GetCameraRenderState(camera).currentTarget;
    if (current == nullptr || current == camera.GetTargetTexture())
        return camera.GetScreenViewportRect();
    return Rectf(0, 0, float(current->GetDataWidth()), float(current->GetDataHeight()));
}

// Picks the surfaces in order of precedence: the state's current target, the camera's own
// surfaces, then the back buffer. Returns whether the first colour surface belongs to the back
// buffer, which the caller uses to choose the viewport. The current target has to be settled
// beforehand.
bool CameraSetActiveTargets(Camera& camera)
{
    CameraRenderState& state = GetCameraRenderState(camera);
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceHandle colors[kMaxColorTargets];
    RenderTexture* textures[kMaxColorTargets] = {};
    int count = 1;
    colors[0] = device.GetBackBufferColorSurface();
    RenderSurfaceHandle depth = device.GetBackBufferDepthSurface();
    // A target texture gets its surfaces the first time it is drawn into.
    if (state.currentTarget != nullptr && !state.currentTarget->IsCreated())
        state.currentTarget->Create();
    if (state.currentTarget != nullptr)
    {
        colors[0] = state.currentTarget->GetColorSurfaceHandle();
        depth = state.currentTarget->GetDepthSurfaceHandle();
        textures[0] = state.currentTarget;
    }
    else if (camera.GetTargetColorSurface(0).IsValid())
    {
        count = camera.GetTargetColorCount();
        for (int i = 0; i < count; ++i)
        {
            colors[i] = camera.GetTargetColorSurface(i);
            textures[i] = camera.GetTargetColorTexture(i);
        }
        depth = camera.GetTargetDepthSurface();
        state.currentTarget = textures[0];
    }
    RenderTexture::SetActiveSurfaces(count, colors, depth, textures, 0, -1, 1);
    return colors[0].IsValid() && colors[0].object->backBuffer;
}

namespace
{
// The slots of the camera's built-in parameters in the device's block,
// found once by name: the names and their slots are fixed tables.
struct CameraBuiltinSlots
{
    int worldSpaceCameraPos = FindBuiltinVectorParam("_WorldSpaceCameraPos");
    int projectionParams = FindBuiltinVectorParam("_ProjectionParams");
    int screenParams = FindBuiltinVectorParam("_ScreenParams");
    int zBufferParams = FindBuiltinVectorParam("_ZBufferParams");
    int orthoParams = FindBuiltinVectorParam("kovex_OrthoParams");
    int worldToCamera = FindBuiltinMatrixParam("_WorldToCamera");
    int cameraToWorld = FindBuiltinMatrixParam("_CameraToWorld");
    int cameraProjection = FindBuiltinMatrixParam("kovex_CameraProjection");
    int cameraInvProjection = FindBuiltinMatrixParam("kovex_CameraInvProjection");
};

const CameraBuiltinSlots& GetCameraBuiltinSlots()
{
    static const CameraBuiltinSlots slots;
    return slots;
}

// A slot the block lacks (-1) is left alone, as a set by name would.
void SetBuiltinVector(GfxDevice& device, int slot, const Vector4f& value)
{
    if (slot >= 0)
        device.GetBuiltinParamValues().vectors[slot] = value;
}

void SetBuiltinMatrix(GfxDevice& device, int slot, const Matrix4x4f& value)
{
    if (slot >= 0)
        device.GetBuiltinParamValues().matrices[slot] = value;
}
} // namespace

// Writes the camera parameters into the device's block, and the reflection matrix into the
// context's properties. The clip planes and the sign in _ProjectionParams are read back from the
// device, so its matrices have to be set before this is called. Position, view and projection come
// from the draw state, while near, far and size come from the camera.
void CameraSetCameraShaderProps(Camera& camera, ShaderPassContext& context, const CameraDrawState& drawState)
{
    GfxDevice& device = GetGfxDevice();
    const CameraBuiltinSlots& slots = GetCameraBuiltinSlots();
    SetBuiltinTimeParamsFromTimeManager();
    SetBuiltinVector(device, slots.worldSpaceCameraPos,
                     Vector4f(drawState.position.x, drawState.position.y, drawState.position.z, 0));
    Matrix4x4f flipZ = Matrix4x4f::identity;
    flipZ.Get(2, 2) = -1.0f;
    // The flip negates the z row of the view, so a point 5 units ahead, at z = -5 in the view, has
    // z = 5 for the shaders. The inverse below is taken of the flipped matrix to keep the pair
    // consistent.
    Matrix4x4f worldToCamera = flipZ;
    worldToCamera *= drawState.viewMatrix;
    SetBuiltinMatrix(device, slots.worldToCamera, worldToCamera);
    Matrix4x4f cameraToWorld;
    Matrix4x4f::InvertAffine(worldToCamera, cameraToWorld);
    SetBuiltinMatrix(device, slots.cameraToWorld, cameraToWorld);
    // The view's rotation with y mirrored, for reflections.
    Matrix4x4f reflection = worldToCamera;
    reflection.Get(0, 3) = reflection.Get(1, 3) = reflection.Get(2, 3) = 0.0f;
    Matrix4x4f flipY = Matrix4x4f::identity;
    flipY.Get(1, 1) = -1.0f;
    reflection *= flipY;
    static const FastPropertyName reflectionName(FastPropertyName::GetID("_Reflection"));
    context.properties.SetMatrix(reflectionName, reflection);
    SetCameraClipPlaneBuiltins(device);
    const float nearPlane = camera.GetProjectionNear(), farPlane = camera.GetProjectionFar();
    SetBuiltinVector(device, slots.projectionParams,
                     Vector4f(device.GetInvertProjectionMatrix() ? -1.0f : 1.0f, nearPlane, farPlane,
                              farPlane != 0.0f ? 1.0f / farPlane : 1.0f));
    const Rectf pixels = camera.GetScreenViewportRect();
    const float width = pixels.width, height = pixels.height;
    SetBuiltinVector(device, slots.screenParams,
                     Vector4f(width, height, 1.0f + (width != 0 ? 1.0f / width : 0.0f),
                              1.0f + (height != 0 ? 1.0f / height : 0.0f)));
    // With near 0.5 and far 100 the ratio is 200 and the vector is (-199, 200, -1.99, 2). A shader
    // that evaluates 1 / (x * depth + y) gets 0.005 at depth 0 and 1 at depth 1, the distance as a
    // fraction of far; z and w give it in world units.
    const float farOverNear = farPlane * (nearPlane != 0.0f ? 1.0f / nearPlane : 1.0f);
    const float x = 1.0f - farOverNear;
    SetBuiltinVector(
        device, slots.zBufferParams,
        Vector4f(x, farOverNear, farPlane != 0 ? x / farPlane : 0.0f, farPlane != 0 ? farOverNear / farPlane : 0.0f));
    const Matrix4x4f& p = drawState.projection;
    // A bottom row of 0, 0, 0, 1 leaves w at 1, which marks an orthographic projection. The test
    // is made on the matrix drawn with, not on the camera's setting, so a custom projection is
    // recognised too.
    const bool ortho = p.Get(3, 0) == 0 && p.Get(3, 1) == 0 && p.Get(3, 2) == 0 && p.Get(3, 3) == 1;
    SetBuiltinVector(device, slots.orthoParams,
                     Vector4f(camera.GetOrthographicSize() * camera.GetAspect(), camera.GetOrthographicSize(), 0,
                              ortho ? 1.0f : 0.0f));
    SetBuiltinMatrix(device, slots.cameraProjection, p);
    Matrix4x4f inverse;
    Matrix4x4f::InvertFull(p, inverse);
    SetBuiltinMatrix(device, slots.cameraInvProjection, inverse);
}

// Prepares keywords, target, matrices and parameters for drawing. Without kRenderFlagSetTarget the
// bound surfaces and the viewport are left alone here, which the depth passes rely on by passing 0
// after binding their own texture. The current target in the state is chosen anew on each call,
// whatever the flags.
void CameraSetupRender(Camera& camera, ShaderPassContext& context, const CameraDrawState& drawState, uint32_t flags)
{
    static const int hdrKeyword = ShaderKeywordMap::Create("KOVEX_HDR_ON");
    static const int gammaKeyword = ShaderKeywordMap::Create("KOVEX_COLORSPACE_GAMMA");
    CameraRenderState& state = GetCameraRenderState(camera);
    GfxDevice& device = GetGfxDevice();
    if (CameraCalculateUsingHDR(camera))
        context.keywords.Enable(hdrKeyword);
    else
        context.keywords.Disable(hdrKeyword);
    if (GetActiveColorSpace() == 1)
        context.keywords.Disable(gammaKeyword);
    else
        context.keywords.Enable(gammaKeyword);

    // Without the effects library a camera draws into its target texture,
    // its own surfaces, or the back buffer.
    const CameraEffectHooks& effects = GetCameraEffectHooks();
    state.currentTarget = effects.setupImageFilters != nullptr ? effects.setupImageFilters(camera, *state.loop, flags)
                                                               : camera.GetTargetTexture();
    if ((flags & kRenderFlagSetTarget) != 0)
    {
        const bool backBuffer = CameraSetActiveTargets(camera);
        const Rectf rect = backBuffer ? camera.GetScreenViewportRect() : GetCameraRenderRectangle(camera);
        device.SetViewport(RectfToRectInt(rect));
    }
    device.SetProjectionMatrix(drawState.projection);
    device.SetViewMatrix(drawState.viewMatrix);
    CameraSetCameraShaderProps(camera, context, drawState);
}

void CameraSetupRenderDefault(Camera& camera, ShaderPassContext& context, uint32_t flags)
{
    CameraSetupRender(camera, context, GetCameraDrawState(camera), flags);
}

// Clears within the camera's rectangle according to its clear flags. Bit 1 is colour and 6 the
// remaining bits of 7; colorOnly keeps just bit 1, so a depth-only camera comes out at 6 & 1 = 0
// and returns without touching the device.
void CameraClear(Camera& camera, bool colorOnly)
{
    uint32_t mask;
    switch (camera.GetClearFlags())
    {
    case kClearDepthOnly:
        mask = 6;
        break;
    case kClearNothing:
        mask = 0;
        break;
    default:
        mask = 7;
        break;
    }
    if (colorOnly)
        mask &= 1;
    if (mask == 0)
        return;
    ColorRGBAf colour = camera.GetBackgroundColor();
    if (GetActiveColorSpace() == 1)
        colour = ColorRGBAf(GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g), GammaToLinearSpace(colour.b),
                            colour.a);
    GfxDevice& device = GetGfxDevice();
    const RectInt rect = RectfToRectInt(GetCameraRenderRectangle(camera));
    // The scissor holds the clear to the camera's rectangle, so other cameras' parts of a shared
    // target survive; it is switched off again for what is drawn next.
    device.SetScissorRect(rect);
    const float values[4] = {colour.r, colour.g, colour.b, colour.a};
    GraphicsHelper::Clear(mask, values, 1.0f, 0, &GetDefaultPassContext().properties);
    device.DisableScissor();
}

// Draws for the skybox clear flag when both the material and the drawing hook are there. The begin
// and end events sit after those tests, so their command buffers do not run when no skybox is
// drawn.
void CameraRenderSkybox(Camera& camera)
{
    if (camera.GetClearFlags() != kClearSkybox)
        return;
    const ForwardLightingHooks& hooks = GetForwardLightingHooks();
    Kovex::Material* material = hooks.getSkyboxMaterial != nullptr ? hooks.getSkyboxMaterial() : nullptr;
    if (material == nullptr || hooks.drawSkybox == nullptr)
        return;
    ShaderPassContext& context = GetDefaultPassContext();
    ExecuteCameraEvent(camera, kCameraEventSkyboxBegin, context);
    hooks.drawSkybox(camera, *material);
    ExecuteCameraEvent(camera, kCameraEventSkyboxEnd, context);
}

void CameraReleaseDepthTextures(Camera& camera)
{
    CameraRenderState& state = GetCameraRenderState(camera);
    ReleaseTempTexture(state.depthTexture);
    ReleaseTempTexture(state.depthNormalsTexture);
}

// Draws the depth and the depth-normals texture that the camera's mode asks for, bits 1 and 2, and
// publishes them under global names. It changes the bound target, the matrices and the keywords,
// so it runs before the camera's main set-up. The textures stay in the state until the clean-up.
void CameraRenderDepthTextures(Camera& camera, CullResults& results)
{
    static const int softParticles = ShaderKeywordMap::Create("SOFTPARTICLES_ON");
    ShaderPassContext& context = GetDefaultPassContext();
    // The default context outlives a camera, so the keyword is cleared first and cannot carry over
    // from the camera before.
    context.keywords.Disable(softParticles);
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    const bool soft = quality != nullptr && quality->GetCurrent().softParticles && !camera.GetOrthographic();
    const int path = GetCameraRenderingPath(camera);
    const bool deferred = path == kRenderPathLightPrePass || path == kRenderPathDeferred;
    // Set ahead of the early return below, so deferred paths have soft particles even if no depth
    // texture is asked for; other paths need bit 1, the depth texture, for them.
    if (soft && deferred)
        context.keywords.Enable(softParticles);
    int mode = camera.GetDepthTextureMode();
    // The deferred paths skip the depth-normals pass: a mode of 3 becomes 1, and a mode of 2
    // becomes 0, which ends the function below.
    if (deferred)
        mode &= ~2;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (mode == 0 || !caps.hasRenderToTexture || !caps.hasDepthTextures || !camera.IsValidToRender())
        return;
    if ((mode & 1) != 0 && soft)
        context.keywords.Enable(softParticles);
    CameraRenderState& state = GetCameraRenderState(camera);
    GfxDevice& device = GetGfxDevice();
    if ((mode & 1) != 0)
    {
        ReleaseTempTexture(state.depthTexture);
        state.depthTexture = GetTempTexture(2, 1);
        if (state.depthTexture != nullptr)
        {
            state.depthTexture->SetName("Camera DepthTexture");
            RenderTexture::SetActive(state.depthTexture, 0, -1, 0);
            const float white[4] = {1, 1, 1, 1};
            device.Clear(7, white, 1.0f, 0);
            CameraSetupRender(camera, context, GetCameraDrawState(camera), 0);
            ExecuteCameraEvent(camera, kCameraEventDepthTextureBegin, context);
            ReplacementSettings settings;
            settings.shader = results.replacementShader;
            settings.tagID = results.replacementTagID;
            RenderDepthFromCullResults(results.visibleNodes, settings, 0, context);
            device.SetNegativeScaleFaceFlip(false);
            SetGlobalTexture(context, "_CameraDepthTexture", state.depthTexture);
            SetGlobalTexture(context, "_LastCameraDepthTexture", state.depthTexture);
            ExecuteCameraEvent(camera, kCameraEventDepthTextureEnd, context);
        }
    }
    if ((mode & 2) != 0)
    {
        Shader* shader = FindHiddenShader(kDepthNormalsShaderName);
        ReleaseTempTexture(state.depthNormalsTexture);
        // Without the shader the pointer stays null from the release above, so the test below
        // covers both cases before the shader is dereferenced.
        if (shader != nullptr)
            state.depthNormalsTexture = GetTempTexture(1, 0);
        if (state.depthNormalsTexture != nullptr)
        {
            state.depthNormalsTexture->SetName("Camera DepthNormalsTexture");
            RenderTexture::SetActive(state.depthNormalsTexture, 0, -1, 0);
            const float clearColour[4] = {0.5f, 0.5f, 1.0f, 1.0f};
            GraphicsHelper::Clear(7, clearColour, 1.0f, 0, &context.properties);
            CameraSetupRender(camera, context, GetCameraDrawState(camera), 0);
            ExecuteCameraEvent(camera, kCameraEventDepthNormalsTextureBegin, context);
            RenderReplacementFromCullResults(results.visibleNodes, *shader, "RenderType", context);
            SetGlobalTexture(context, "_CameraDepthNormalsTexture", state.depthNormalsTexture);
            SetGlobalTexture(context, "_LastCameraDepthNormalsTexture", state.depthNormalsTexture);
            ExecuteCameraEvent(camera, kCameraEventDepthNormalsTextureEnd, context);
        }
    }
    // The OpenGL ES devices lose the camera's target to the depth passes.
    RenderTexture::SetActive(state.currentTarget, 0, -1, 0);
}

// Runs the given function, or the render loop when it is null, then the post-render callbacks. A
// replacement render skips those callbacks, as the pre-render ones are skipped before it.
void CameraDoRender(Camera& camera, CullResults& results, CameraRenderFunction function, uint32_t flags)
{
    if (!camera.IsValidToRender())
        return;
    CameraRenderState& state = GetCameraRenderState(camera);
    if (function != nullptr)
        function(camera, *state.loop, results, flags);
    else
        RunRenderLoop(*state.loop, results.parameters.renderingPath, results, nullptr, false);
    if ((flags & kRenderFlagReplacement) == 0)
    {
        SendCameraMessage(camera, kOnPostRender);
        FireScriptCameraCallback(camera, "FireOnPostRender");
    }
    GetGfxDevice().SetNegativeScaleFaceFlip(false);
    Shader::ProcessScheduled();
}

// Renders a camera from finished cull results. A null draw state means the camera's current
// matrices, and the steps after the loop depend on the flags and on whether the camera is enabled.
// Once past the early tests the function runs through to the clean-up, which returns the
// temporaries.
void CameraRender(Camera& camera, CullResults& results, ShaderPassContext& context, const CameraDrawState* drawState,
                  uint32_t flags)
{
    if (!camera.IsValidToRender() || !results.isCulled)
        return;
    CameraRenderState& state = GetCameraRenderState(camera);
    if (state.isRendering)
    {
        WarningStringObject("Attempting to render from a camera that is currently rendering. Create a copy of the "
                            "camera (Camera.CopyFrom) if you wish to do this.",
                            &camera);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame())
        device.BeginFrame();
    state.isRendering = true;
    GetRenderManager().SetCurrentCamera(&camera);
    GetGlobalCallbacks().beforeCameraRender.Invoke(camera, Vector3f(0, 0, 0));
    if ((flags & kRenderFlagReplacement) == 0)
    {
        SendCameraMessage(camera, kOnPreRender);
        FireScriptCameraCallback(camera, "FireOnPreRender");
    }
    // Read after the pre-render callbacks, so unless the caller gave a state, a script that moves
    // the camera there is drawn from its new place, though the culling was done from the old one.
    const CameraDrawState draw = drawState != nullptr ? *drawState : GetCameraDrawState(camera);
    CameraRenderDepthTextures(camera, results);
    CameraSetupRender(camera, context, draw, flags | kRenderFlagPrepareImageFilters);
    CameraDoRender(camera, results, nullptr, flags);
    const bool explicitOrEnabled = (flags & kRenderFlagExplicit) != 0 || camera.GetEnabled();
    const CameraEffectHooks& effects = GetCameraEffectHooks();
    if (explicitOrEnabled)
    {
        // Flares and the script render callbacks come before the filters, so the filters work on
        // an image that already contains them; with a replacement shader those two are left out
        // and the filters still run.
        if (results.replacementShader == nullptr)
        {
            if (effects.renderLensFlares != nullptr)
                effects.renderLensFlares(camera);
            GetRenderManager().InvokeScriptRenderCallbacks();
        }
        if (effects.renderImageFilters != nullptr)
            effects.renderImageFilters(*state.loop, camera.GetTargetTexture(), false);
    }
    // The filters are done, so the state points at the camera's own target again for the overlay,
    // the GUI layer and the camera-end event. Clearing the flag next means a render asked for from
    // those steps is no longer refused.
    state.currentTarget = camera.GetTargetTexture();
    state.isRendering = false;
    if (explicitOrEnabled)
    {
        const CameraDebugOverlayHooks& overlay = GetCameraDebugOverlayHooks();
        if (overlay.exists != nullptr && overlay.exists() && overlay.drawAfterCamera != nullptr)
            overlay.drawAfterCamera(camera);
        if ((flags & kRenderFlagReplacement) == 0 && effects.renderGUILayer != nullptr)
            effects.renderGUILayer(camera);
        ExecuteCameraEvent(camera, kCameraEventCameraEnd, context);
    }
    if ((flags & kRenderFlagKeepIntermediates) == 0)
        camera.GetIntermediateRenderers().Clear(0);
    CameraCleanupAfterRender(camera, &results);
}

void CameraRenderCulled(Camera& camera, CullResults& results, uint32_t flags)
{
    CameraRender(camera, results, GetDefaultPassContext(), nullptr, flags);
}

// Returns what a render borrowed, from light and command buffer temporaries to depth and grab
// textures. Results may be null when no cull results are at hand, as from the camera's own hook,
// and the light temporaries are then left out.
void CameraCleanupAfterRender(Camera& camera, CullResults* results)
{
    CameraRenderState& state = GetCameraRenderState(camera);
    const ForwardLightingHooks& lighting = GetForwardLightingHooks();
    if (results != nullptr && lighting.releaseLightTemporaries != nullptr)
        lighting.releaseLightTemporaries(*results);
    ReleaseCommandBufferTemporaries(state.commandBuffers, kCameraEventCount);
    ReleaseBuiltinTextures(*state.loop);
    if (GetCameraEffectHooks().releaseLoopEffects != nullptr)
        GetCameraEffectHooks().releaseLoopEffects(*state.loop);
    CameraReleaseDepthTextures(camera);
    ReleaseGrabTextures();
    if (GetForwardShadowHooks().cleanupCamera != nullptr)
        GetForwardShadowHooks().cleanupCamera(camera);
}

// Type 2 is answered from the state because the current target changes during a render; the other
// types belong to the loop.
RenderTexture* GetCameraBuiltinTexture(Camera& camera, int builtinType)
{
    CameraRenderState& state = GetCameraRenderState(camera);
    if (builtinType == 2)
        return state.currentTarget;
    return GetBuiltinTexture(*state.loop, builtinType);
}

// Connects this code to the camera class, the grab pass and the render manager, and has to run
// before cameras are culled or rendered through the manager.
void InstallCameraRendering()
{
    CameraRenderStateHooks hooks;
    hooks.removeCommandBuffers = [](CameraRenderState* state)
    { RemoveAllCommandBuffers(state->commandBuffers, kCameraEventCount); };
    hooks.cleanupAfterRender = [](Camera& camera) { CameraCleanupAfterRender(camera, nullptr); };
    hooks.destroy = &DeleteCameraRenderState;
    Camera::SetRenderStateHooks(hooks);
    SetGrabPassFunction(&ApplyGrabPass);
    // Entries a library above installed (the stereo renders) are kept.
    CameraRenderFunctions functions = GetRenderManager().GetCameraRenderFunctions();
    functions.cullDefault = &CameraCullDefault;
    functions.renderCulled = &CameraRenderCulled;
    GetRenderManager().SetCameraRenderFunctions(functions);
}
