/*
 * Runs one camera's deferred frame: opaque objects write their surface values into a set of
 * textures, lights are added up from those, and a last pass brings the result to the camera's
 * target. RenderDeferredShading drives the steps in a fixed order, since later ones read what
 * earlier ones left in the textures, the depth and stencil, or the global shader properties. With
 * high dynamic range the camera's target itself is the fourth texture and gathers the light, so no
 * final copy is drawn. Objects left to the forward loop are collected for the caller in the
 * leftover list.
 */
#include "Runtime/Camera/Deferred/DeferredShading.h"

#include <algorithm>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Deferred/DeferredDepthTextures.h"
#include "Runtime/Camera/Deferred/DeferredLights.h"
#include "Runtime/Camera/Deferred/DeferredObjectPass.h"
#include "Runtime/Camera/Deferred/DeferredPathSteps.h"
#include "Runtime/Camera/Deferred/DeferredReflections.h"
#include "Runtime/Camera/Deferred/DeferredShared.h"
#include "Runtime/Camera/Effects/Blit.h"
#include "Runtime/Camera/PixelSpaceMatrices.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardReflectionHooks.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/ParallelIntroSort.h"
#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/GraphicsHelper.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
const int kLightModeDeferred = 10;
const int kDeferredPathSubShader = 4;
const int kFormatARGB32 = 0;
const int kFormatARGB2101010 = 8;

Kovex::Material* g_DeferredShadingMaterial = nullptr;

// The G-buffer pass's own per-object values: lightmap scale and probe
// coefficients, and without the reflections pass each object's reflection
// probe values, set again only when they change.
class GBufferObjectValues final : public DeferredObjectValues
{
public:
    // Per-object reflections need both hooks; with either one absent the objects are drawn without
    // them. beginList is optional and runs once, before the first object.
    explicit GBufferObjectValues(bool perObjectReflections) : m_Reflections(GetForwardReflectionHooks())
    {
        m_PerObjectReflections = perObjectReflections && m_Reflections.findRendererValues != nullptr &&
                                 m_Reflections.applyRendererValues != nullptr;
        if (m_PerObjectReflections && m_Reflections.beginList != nullptr)
            m_Reflections.beginList();
    }
    void Apply(DrawBatcher& batcher, const RenderObject& object, ShaderPassContext& context) override
    {
        m_Lighting.Apply(batcher, object);
        // findRendererValues reports whether this object needs other probe values than those in
        // place. The batch gathered so far belongs to the old ones, so it has to be flushed before
        // the new ones are applied.
        if (m_PerObjectReflections && m_Reflections.findRendererValues(*object.node->renderer))
        {
            batcher.Flush();
            m_Reflections.applyRendererValues(context);
        }
    }

private:
    const ForwardReflectionHooks& m_Reflections;
    bool m_PerObjectReflections = false;
    DeferredObjectLighting m_Lighting;
};

// Returns null when there is no pool or it has no texture to give, so callers must check. The
// texture may not be created on the device yet; RenderDeferredGBuffer sees to that after binding.
RenderTexture* TakeGBufferTexture(int width, int height, int format, int readWrite)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    if (pool == nullptr)
        return nullptr;
    RenderTexture* texture = pool->GetTempBuffer(width, height, 0, format, 0, readWrite, 1);
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(0);
    texture->SetName("Deferred GBuffer");
    return texture;
}
} // namespace

Kovex::Material* GetDeferredShadingMaterial()
{
    if (GetGraphicsSettingsPtr() == nullptr)
        return nullptr;
    const BuiltinShaderSettings& settings = GetBuiltinShaderSettings(GetGraphicsSettings(), kBuiltinShaderDeferred);
    Shader* shader = settings.m_Shader;
    if (shader == nullptr)
        return nullptr;
    // Kept to tell a material just made from one that was there before: only an unchanged pointer
    // has its pass count checked, since the setup is itself told to require two.
    Kovex::Material* before = g_DeferredShadingMaterial;
    SetupBuiltinShaderMaterial(settings, g_DeferredShadingMaterial, 2);
    // A shader too short for the path leaves the slot as it was; the path
    // only runs with the shader the settings name.
    if (g_DeferredShadingMaterial == nullptr || g_DeferredShadingMaterial->GetShader() != shader ||
        (before == g_DeferredShadingMaterial && g_DeferredShadingMaterial->GetPassCount() < 2))
        return nullptr;
    return g_DeferredShadingMaterial;
}

// The order groups objects that share state; each key matters only when all those above it are
// equal. Two objects with the same sorting key, queue and coarse distance but lightmap indices 3
// and 5 are drawn in that order, whatever their materials. It has to stay a strict order, false
// both ways for equal objects, or the sort breaks.
bool CompareDeferredObjects(const RenderObject& a, const RenderObject& b, bool coarseDistance)
{
    if (a.sortingKey != b.sortingKey)
        return a.sortingKey < b.sortingKey;
    if (a.queue != b.queue)
        return a.queue < b.queue;
    if (coarseDistance)
    {
        // Distances are compared in coarse steps, so that objects at much the same distance fall
        // through to the grouping keys below instead of being split by tiny differences.
        const uint32_t ca = CoarseDistance(a.sortDistance), cb = CoarseDistance(b.sortDistance);
        if (ca != cb)
            return ca < cb;
    }
    if (a.lightmapIndices != b.lightmapIndices)
        return a.lightmapIndices < b.lightmapIndices;
    if (a.staticBatchKey != b.staticBatchKey)
        return a.staticBatchKey > b.staticBatchKey;
    if (a.material != b.material)
    {
        const int32_t ma = a.material != nullptr ? a.material->GetInstanceID() : 0;
        const int32_t mb = b.material != nullptr ? b.material->GetInstanceID() : 0;
        return ma < mb;
    }
    return a.sortDistance > b.sortDistance;
}

void SortDeferredObjects(dynamic_array<RenderObject>& objects, bool coarseDistance)
{
    ParallelIntroSort(objects.data(), objects.data() + objects.size(),
                      [coarseDistance](const RenderObject& a, const RenderObject& b)
                      { return CompareDeferredObjects(a, b, coarseDistance); });
}

void RenderDeferredGBuffer(DeferredPassContext& pass, RenderTexture* cameraTarget, const LayerStencilMap& layers,
                           dynamic_array<RenderObject>& leftover, bool& forwardReceivers, MinMaxAABB& receiverBounds,
                           RenderTexture* gbuffer[kGBufferCount], bool highDynamicRange, bool reflectionsInUse)
{
    RenderLoop& loop = pass.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    const DeviceStencilState* stencil = BeginDeferredMarkingPass(device);

    const GraphicsCaps& caps = GetGraphicsCaps();
    int width = 0, height = 0;
    DeferredBufferSize(loop, cameraTarget, width, height);
    const int normalsFormat = caps.supportsRenderTextureFormat[kFormatARGB2101010] ? kFormatARGB2101010 : kFormatARGB32;
    gbuffer[0] = TakeGBufferTexture(width, height, kFormatARGB32, 0);
    gbuffer[1] = TakeGBufferTexture(width, height, kFormatARGB32, 0);
    gbuffer[2] = TakeGBufferTexture(width, height, normalsFormat, 1);
    // With high dynamic range the fourth entry is the camera's target, which may be null and does
    // not come from the pool. The loop below therefore leaves it out of the built-in slots.
    gbuffer[3] = highDynamicRange ? cameraTarget : TakeGBufferTexture(width, height, normalsFormat, 1);
    for (int i = 0; i < kGBufferCount; ++i)
        if (!(highDynamicRange && i == 3))
            SetBuiltinTexture(loop, kBuiltinSlotGBuffer0 + i, gbuffer[i]);

    RenderSurfaceHandle targetColour, targetDepth;
    DeferredTargetSurfaces(camera, cameraTarget, targetColour, targetDepth);
    if (highDynamicRange)
    {
        DeferredBindTarget(camera, cameraTarget, kRTActivateKeepViewport);
        CameraClear(camera, true);
    }
    const uint32_t flags =
        (highDynamicRange ? uint32_t(kRTActivateKeepViewport) : 0u) | DeferredObjectTargetFlags(camera);
    RenderSurfaceHandle colours[kGBufferCount];
    RenderTexture* textures[kGBufferCount] = {};
    const int temporaries = highDynamicRange ? 3 : 4;
    for (int i = 0; i < kGBufferCount; ++i)
    {
        textures[i] = gbuffer[i];
        colours[i] = gbuffer[i] != nullptr ? gbuffer[i]->GetColorSurfaceHandle() : RenderSurfaceHandle();
    }
    if (highDynamicRange)
        colours[3] = targetColour;
    // A texture the pool could not give leaves a gap; the others still bind.
    auto bind = [&](int count)
    {
        RenderSurfaceHandle bound[kGBufferCount];
        RenderTexture* boundTextures[kGBufferCount] = {};
        int n = 0;
        for (int i = 0; i < count; ++i)
            if (colours[i].IsValid())
            {
                boundTextures[n] = textures[i];
                bound[n++] = colours[i];
            }
        if (n == 0)
        {
            bound[0] = targetColour;
            n = 1;
        }
        RenderTexture::SetActiveSurfaces(n, bound, targetDepth, boundTextures, 0, -1, flags);
    };
    // Only the temporaries are bound for the clear: three with high dynamic range, four without.
    // The second bind then adds the camera's colour, which has had its own clear and must not be
    // painted black.
    bind(temporaries);
    for (int i = 0; i < temporaries; ++i)
        if (gbuffer[i] != nullptr && !gbuffer[i]->IsCreated())
            gbuffer[i]->Create();
    ClearDeferredObjectTargets(camera, context);
    if (highDynamicRange)
        bind(kGBufferCount);

    device.SetViewMatrix(loop.worldToCamera);
    ExecuteCameraEvent(camera, kCameraEventGBufferBegin, context);
    GBufferObjectValues values(!reflectionsInUse);
    DeferredStencilMarking marking{stencil, layers, leftover, forwardReceivers, receiverBounds};
    DrawDeferredObjects(pass, {.lightMode = kLightModeDeferred,
                               .pathSubShader = kDeferredPathSubShader,
                               .setupLightmaps = true,
                               .flushUnbatchable = true,
                               .values = &values,
                               .marking = &marking});
    ExecuteCameraEvent(camera, kCameraEventGBufferEnd, context);
}

void RenderDeferredFinalPass(DeferredPassContext& pass, RenderTexture* cameraTarget, RenderTexture* lightingBuffer,
                             Kovex::Material& material)
{
    Camera& camera = *pass.loop.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    device.SetNegativeScaleFaceFlip(false);
    DeferredBindTarget(camera, cameraTarget, 0);
    // Wireframe would turn the full-screen blit into a few lines, so it is off for this pass and
    // restored at the end.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    context.properties.SetFloat(FastPropertyName(FastPropertyName::GetID("_StencilNonBackground")), 128.0f, false);
    CameraClear(camera, true);
    static const FastPropertyName lightBuffer(FastPropertyName::GetID("_LightBuffer"));
    // Without a lighting buffer the white texture is bound, so the shader does not read whatever
    // an earlier frame had set.
    if (lightingBuffer != nullptr)
        context.properties.SetTexture(lightBuffer, lightingBuffer);
    else
        context.properties.SetTextureWithScaleOffset(lightBuffer, GetBuiltinWhiteTexture(), 1, 1, 0, 0);
    ExecuteCameraEvent(camera, kCameraEventFinalPassBegin, context);
    BlitWithMaterial(nullptr, cameraTarget, &material, 1, false, -1, Vector2f(1, 1), Vector2f(0, 0));
    ExecuteCameraEvent(camera, kCameraEventFinalPassEnd, context);
    device.SetWireframe(wireframe);
}

// Draws a viewport rectangle in a unit orthographic projection, and passes in each corner's normal
// the camera-space point seen there at distance z. Interpolated over the quad, this gives the
// shader a view ray for every pixel without a mesh or an inverse projection. The full view is 0 to
// 1 in x and y.
void DrawViewQuad(RenderLoop& loop, const ChannelAssigns& channels, float x0, float x1, float y0, float y1, float z)
{
    GfxDevice& device = GetGfxDevice();
    const Matrix4x4f view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    const Camera& camera = *loop.camera;
    // The corners go round the rectangle, as a quad needs: (0, 0), (0, 1), (1, 1), (1, 0) for the
    // full view. In another order the shape would cross itself.
    const float xs[4] = {x0, x0, x1, x1};
    const float ys[4] = {y0, y1, y1, y0};
    Vector3f points[4];
    for (int i = 0; i < 4; ++i)
        points[i] = camera.ViewportToCameraPoint(Vector3f(xs[i], ys[i], z));
    LoadUnitOrthoMatrix(true, device, 0.0f, camera.GetProjectionFar());
    device.ImmediateBegin(kPrimitiveQuads, &channels);
    for (int i = 0; i < 4; ++i)
    {
        device.ImmediateNormal(points[i].x, points[i].y, points[i].z);
        device.ImmediateVertex(xs[i], ys[i], 0.0f);
    }
    device.ImmediateEnd();
    // Meshes drawn after a quad, such as the probe boxes, rely on the camera's matrices, so both
    // are put back.
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}

// False means that nothing was sorted or drawn and out holds its defaults, so the objects are
// still the caller's to render. After true, leftover holds the objects left to the forward loop,
// and the camera's target is bound.
bool RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderObject>& opaque, dynamic_array<RenderObject>& leftover,
                           const ActiveLights& lights, DeferredPathOutputs& out)
{
    out = DeferredPathOutputs();
    Kovex::Material* material = GetDeferredShadingMaterial();
    if (material == nullptr || loop.camera == nullptr || loop.cullResults == nullptr)
        return false;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    const GraphicsCaps& caps = GetGraphicsCaps();

    // Both back ends here report that front-to-back order gains nothing.
    const bool coarseDistance = !caps.isGLES;
    SortDeferredObjects(opaque, coarseDistance);

    DeferredPathFrame frame;
    BeginDeferredPath(loop, frame);
    const Vector4f& fade = frame.fade;
    RenderTexture* cameraTarget = frame.cameraTarget;
    const bool highDynamicRange = CameraCalculateUsingHDR(camera);
    Kovex::Material* reflections = GetDeferredReflectionsMaterial();
    // Decided once for the frame, because two steps depend on it: the object pass sets per-object
    // probe values only without the reflections pass, and that pass runs further down only with
    // it. If they disagreed, reflections would be missing or counted twice.
    const bool reflectionsInUse = reflections != nullptr && DeferredReflectionsInUse();
    // The object pass gets only the first two fade values, with 1 in the others; the full set goes
    // back before the lights are drawn.
    SetBuiltinVectorByName(device, "kovex_LightmapFade", Vector4f(fade.x, fade.y, 1, 1));

    DeferredPassContext pass{loop, opaque};
    RenderTexture* gbuffer[kGBufferCount] = {};
    RenderDeferredGBuffer(pass, cameraTarget, frame.layers, leftover, frame.forwardReceivers, frame.receiverBounds,
                          gbuffer, highDynamicRange, reflectionsInUse);
    out.depthTexture = gbuffer[0];
    PrepareDeferredPathShadows(loop, lights, frame);

    RenderSurfaceHandle targetColour, targetDepth;
    DeferredTargetSurfaces(camera, cameraTarget, targetColour, targetDepth);
    TextureID depthID = cameraTarget != nullptr ? cameraTarget->GetSecondaryTextureID() : TextureID();
    if (DeferredWantsForwardDepth(camera, lights))
    {
        const RenderSurfaceHandle gbuffer0 =
            gbuffer[0] != nullptr ? gbuffer[0]->GetColorSurfaceHandle() : RenderSurfaceHandle();
        RenderForwardObjectsDepth(loop, cameraTarget, &leftover, gbuffer0, targetDepth, loop.renderRect[2],
                                  loop.renderRect[3], (camera.GetDepthTextureMode() & 1) != 0);
        if (highDynamicRange)
            DeferredBindTarget(camera, cameraTarget, 0);
    }
    const int depthFormat = cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : 2;
    ResolveDeferredDepth(device, *loop.builtinOwner, depthFormat, out.depthTexture, depthID, out.depthHasOwnBuffer);

    if (caps.hasDepthTextures && depthID != 0)
    {
        const int w = loop.renderRect[2], h = loop.renderRect[3];
        // Texel sizes for the shaders, 1/1920 and 1/1080 for a 1920 by 1080 view; an empty view
        // gives 0 instead of a division by zero.
        const float tx = w > 0 ? 1.0f / float(w) : 0.0f, ty = h > 0 ? 1.0f / float(h) : 0.0f;
        context.properties.SetTextureIDWithSize(FastPropertyName(FastPropertyName::GetID("_CameraDepthTexture")),
                                                depthID, w, h, tx, ty);
        context.properties.SetTextureIDWithSize(FastPropertyName(FastPropertyName::GetID("_LastCameraDepthTexture")),
                                                depthID, w, h, tx, ty);
    }
    static const char* const kGBufferNames[kGBufferCount] = {"_CameraGBufferTexture0", "_CameraGBufferTexture1",
                                                             "_CameraGBufferTexture2", "_CameraGBufferTexture3"};
    for (int i = 0; i < kGBufferCount; ++i)
        if (gbuffer[i] != nullptr)
            context.properties.SetTexture(FastPropertyName(FastPropertyName::GetID(kGBufferNames[i])), gbuffer[i]);

    // The reflections run before applyStencil is set to 1 below, because their draws set the
    // stencil state themselves and an applied pass must not replace it.
    if (reflectionsInUse)
    {
        RenderTexture* reflectionsBuffer = nullptr;
        RenderDeferredReflections(pass, cameraTarget, reflectionsBuffer);
        ApplyDeferredReflections(pass, reflectionsBuffer, gbuffer[3]);
    }

    SetBuiltinVectorByName(device, "kovex_LightmapFade", fade);
    // Where the lights add up: the camera's surface with high dynamic range, else the fourth
    // texture, with the camera's surface again as the fallback when the pool gave none.
    const RenderSurfaceHandle lightingColour =
        highDynamicRange ? targetColour : (gbuffer[3] != nullptr ? gbuffer[3]->GetColorSurfaceHandle() : targetColour);
    RenderDeferredLights(pass, frame.shadows, cameraTarget, gbuffer, lightingColour, targetDepth, fade, frame.layers,
                         frame.forwardReceivers, highDynamicRange, *material, context);
    // The steps above set stencil states by hand; from here applied passes bring their own again,
    // beginning with the final pass.
    context.applyStencil = 1;

    if (highDynamicRange)
    {
        // The light is already in the camera's target, so there is nothing to copy, but both
        // events still fire for the commands attached to them.
        ExecuteCameraEvent(camera, kCameraEventFinalPassBegin, context);
        ExecuteCameraEvent(camera, kCameraEventFinalPassEnd, context);
    }
    else
        RenderDeferredFinalPass(pass, cameraTarget, gbuffer[3], *material);

    if ((camera.GetDepthTextureMode() & 2) != 0)
        out.depthNormalsTexture = RenderDepthNormalsCombine(loop);

    DeferredBindTarget(camera, cameraTarget, 0);
    SetWorldTransformSign(device, false);
    EndDeferredPath(loop, frame);
    return true;
}
