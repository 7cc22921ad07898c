/*
 * Lights opaque objects by drawing them twice: first their normals go into one texture over the
 * camera's depth, then, once the lights have been gathered in a light buffer, they are drawn again
 * into the camera's target reading that buffer. RenderLightPrePass runs the steps in a fixed
 * order, since each needs the one before: the normals pass marks the stencil and collects the
 * forward objects and receiver bounds, shadows and the depth texture follow, then the lights, then
 * the final pass. The frame record carries the shared values between the steps, and the default
 * pass context carries textures and keywords. Dynamic range must be judged alike throughout,
 * because "no light" is black in a high range buffer and white in a low range one.
 */
#include "Runtime/Camera/Deferred/LightPrePass.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/Deferred/DeferredDepthTextures.h"
#include "Runtime/Camera/Deferred/DeferredObjectPass.h"
#include "Runtime/Camera/Deferred/DeferredPathSteps.h"
#include "Runtime/Camera/Deferred/DeferredShared.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/ParallelIntroSort.h"
#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderObjectSorting.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/ReflectionProbes/ForwardReflections.h"
#include "Runtime/Lighting/ReflectionProbes/ReflectionProbes.h"
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"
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
const int kPrePassLightModeBase = 6;
const int kPrePassLightModeFinal = 7;
const int kPrePassPathSubShader = 3;
const int kPrePassFormatARGB32 = 0;
const int kPrePassLinear = 1;
const int kPrePassFakeBufferSize = 16;
// What the device may do with the light buffer's surfaces once the final
// pass has read them.
const int kPrePassLightBufferUsageHint = -4;

// Filled through GetLegacyDeferredMaterial, which may still answer null while this is set, so use
// the getter instead of reading it directly.
Kovex::Material* g_LegacyDeferredMaterial = nullptr;

// One colour texture over the camera target's depth.
void PrePassBindOver(RenderTexture* texture, RenderSurfaceHandle cameraDepth, uint32_t flags)
{
    // Sharing the camera's depth surface lets the normals pass leave depth and stencil marks where
    // the lights, bound over the same surface, can test them.
    RenderSurfaceHandle colour[1] = {texture->GetColorSurfaceHandle()};
    RenderTexture* textures[1] = {texture};
    RenderTexture::SetActiveSurfaces(1, colour, cameraDepth, textures, 0, -1, flags);
}

// Answers null when there is no pool or the pool has no texture to give. Callers must cope: the
// normals pass falls back to the camera's target, and the light step goes without a buffer.
RenderTexture* PrePassTakeTexture(const char* name, int width, int height, int format)
{
    RenderBufferManager* pool = GetRenderBufferManager();
    RenderTexture* texture =
        pool != nullptr ? pool->GetTempBuffer(width, height, 0, format, 0, kPrePassLinear, 1) : nullptr;
    if (texture == nullptr)
        return nullptr;
    texture->SetFilterMode(0);
    texture->SetName(name);
    texture->Create();
    return texture;
}

// The normals pass's own per-object values: each renderer's reflection
// probe record, applied when it differs from the last one (the cleared
// record first).
class NormalsPassObjectValues final : public DeferredObjectValues
{
public:
    // Sets the cleared record at once so that m_Last matches what the context holds. Otherwise an
    // object whose record equals the cleared one would be skipped and drawn with the probes of an
    // earlier pass.
    explicit NormalsPassObjectValues(ShaderPassContext& context) { SetReflectionProbeShaderValues(m_Last, context); }
    void Apply(DrawBatcher& batcher, const RenderObject& object, ShaderPassContext& context) override
    {
        ReflectionProbeBlendData reflections;
        GetReflectionProbes().GetRendererBlendData(*object.node->renderer, reflections);
        if (std::memcmp(&reflections, &m_Last, sizeof(reflections)) != 0)
        {
            // The flush comes before the change, since the queued draws still rely on the previous
            // record.
            batcher.Flush();
            m_Last = reflections;
            SetReflectionProbeShaderValues(reflections, context);
        }
    }

private:
    ReflectionProbeBlendData m_Last;
};

// The final pass's own per-object values: lightmap scale and probe coefficients.
class FinalPassObjectValues final : public DeferredObjectValues
{
public:
    void Apply(DrawBatcher& batcher, const RenderObject& object, ShaderPassContext&) override
    {
        m_Lighting.Apply(batcher, object);
    }

private:
    // Lives as long as one final pass, so what it remembers of the last object never carries over
    // into another frame.
    DeferredObjectLighting m_Lighting;
};

// Chooses the light buffer's format, its clear colour and the lighting pass. RenderLightPrePass
// makes the same camera test for the final pass, and the two must agree.
bool PrePassUsesHDR(const RenderLoop& loop)
{
    return loop.camera != nullptr && CameraCalculateUsingHDR(*loop.camera);
}
} // namespace

// Null means that no light can be drawn. At least two passes are required because lights use pass
// 0 for low and pass 1 for high dynamic range.
Kovex::Material* GetLegacyDeferredMaterial()
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& legacy = GetBuiltinShaderSettings(*settings, kBuiltinShaderLegacyDeferred);
    Shader* shader = legacy.m_Shader;
    if (shader == nullptr)
        return nullptr;
    SetupBuiltinShaderMaterial(legacy, g_LegacyDeferredMaterial, 2);
    // A shader too short leaves the slot as it was: only the named shader lights.
    if (g_LegacyDeferredMaterial == nullptr || g_LegacyDeferredMaterial->GetShader() != shader ||
        g_LegacyDeferredMaterial->GetPassCount() < 2)
        return nullptr;
    return g_LegacyDeferredMaterial;
}

// Only forgets the pointer; the material is not destroyed here. The next call of the getter sets
// the slot up again.
void CleanupLegacyDeferredMaterial()
{
    g_LegacyDeferredMaterial = nullptr;
}

bool ComparePrePassObjects(const RenderObject& a, const RenderObject& b, bool coarseDistance)
{
    // Breaks ties between objects equal in all six keys: the higher secondary order comes first,
    // so 5 is drawn before 2. The values compare as unsigned 16-bit numbers, which puts -1 (65535)
    // ahead of both. Two equal orders answer false, as a sort comparison must.
    if (a.material == b.material && a.sortDistance == b.sortDistance && a.sortingKey == b.sortingKey &&
        a.queue == b.queue && a.lightmapIndices == b.lightmapIndices && a.staticBatchKey == b.staticBatchKey)
        return uint16_t(a.secondaryOrder) > uint16_t(b.secondaryOrder);
    return CompareDeferredObjects(a, b, coarseDistance);
}

// Returns the normals texture, or null if none could be had. In that case the objects are still
// drawn, into the camera's own target, so depth, stencil marks and the leftover list are produced
// all the same.
RenderTexture* RenderPrePassNormalsSpec(DeferredPassContext& pass, RenderTexture* cameraTarget,
                                        const LayerStencilMap& layers, dynamic_array<RenderObject>& leftover,
                                        bool& forwardReceivers, MinMaxAABB& receiverBounds)
{
    RenderLoop& loop = pass.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    const DeviceStencilState* stencil = BeginDeferredMarkingPass(device);

    int width = 0, height = 0;
    DeferredBufferSize(loop, cameraTarget, width, height);
    RenderTexture* normals = PrePassTakeTexture("Deferred NormalsSpec", width, height, kPrePassFormatARGB32);
    SetBuiltinTexture(loop, kBuiltinSlotNormalsSpec, normals);
    RenderSurfaceHandle targetColour, targetDepth;
    DeferredTargetSurfaces(camera, cameraTarget, targetColour, targetDepth);
    const uint32_t flags = DeferredObjectTargetFlags(camera);
    if (normals != nullptr)
        PrePassBindOver(normals, targetDepth, flags);
    else
        DeferredBindTarget(camera, cameraTarget, flags);
    // Clears whatever is bound, so it must follow the bind above and precede the first draw.
    ClearDeferredObjectTargets(camera, context);
    device.SetViewMatrix(loop.worldToCamera);
    ExecuteCameraEvent(camera, kCameraEventGBufferBegin, context);

    NormalsPassObjectValues values(context);
    // Marking is what sets this pass apart from the final one: the leftover objects, the forward
    // receiver flag and the receiver bounds are gathered here and nowhere later.
    DeferredStencilMarking marking{stencil, layers, leftover, forwardReceivers, receiverBounds};
    DrawDeferredObjects(pass, {.lightMode = kPrePassLightModeBase,
                               .pathSubShader = kPrePassPathSubShader,
                               .values = &values,
                               .marking = &marking});
    ExecuteCameraEvent(camera, kCameraEventGBufferEnd, context);
    return normals;
}

// Draws one light into the light buffer, making the buffer when the first usable light arrives. A
// record without a light is skipped, so a frame with no main light needs no special case. If the
// buffer cannot be had the light is dropped, and the next one tries again.
void RenderPrePassLight(RenderLoop& loop, DeferredLightShadow& record, int qualityShadows, RenderTexture*& lightBuffer,
                        RenderTexture* cameraTarget, const DeviceStencilState* disabledStencil,
                        const DeferredDeviceMatrices& savedMatrices, const Vector4f& fade,
                        const LayerStencilMap& layers, bool forwardReceivers, ShaderPassContext& context)
{
    if (record.light == nullptr || record.light->light == nullptr || loop.camera == nullptr)
        return;
    Camera& camera = *loop.camera;
    const bool highDynamicRange = PrePassUsesHDR(loop);
    RenderSurfaceHandle targetColour, targetDepth;
    DeferredTargetSurfaces(camera, cameraTarget, targetColour, targetDepth);
    if (lightBuffer == nullptr)
    {
        const int format = highDynamicRange ? GetGfxDevice().GetDefaultHDRRTFormat() : kPrePassFormatARGB32;
        int width = 0, height = 0;
        DeferredBufferSize(loop, cameraTarget, width, height);
        lightBuffer = PrePassTakeTexture("Light Buffer", width, height, format);
        if (lightBuffer == nullptr)
            return;
        // The colour need not be loaded because it is cleared next. The flag says nothing of
        // depth, which is the camera's and still holds the stencil marks.
        PrePassBindOver(lightBuffer, targetDepth, kRTActivateDontLoadColor);
        // The starting value stands for no light: 0 in every channel with high dynamic range, 1
        // without.
        const float clear[4] = {highDynamicRange ? 0.0f : 1.0f, highDynamicRange ? 0.0f : 1.0f,
                                highDynamicRange ? 0.0f : 1.0f, highDynamicRange ? 0.0f : 1.0f};
        GraphicsHelper::Clear(1, clear, 1.0f, 0, &context.properties);
    }
    DeferredLightSetup setup;
    setup.material = GetLegacyDeferredMaterial();
    setup.lightingPass = highDynamicRange ? 1 : 0;
    setup.setBlendFactors = false;
    setup.highDynamicRange = highDynamicRange;
    // The buffer is bound above only when it is made, so later lights depend on it still being
    // bound. Drawing a shadow map changes the target, and the colour and depth surfaces given
    // below are the pair to return to.
    setup.rebindAfterShadow = true;
    setup.qualityShadows = qualityShadows;
    setup.lightingBuffer = lightBuffer;
    setup.cameraTarget = cameraTarget;
    setup.lightingColor = lightBuffer->GetColorSurfaceHandle();
    setup.cameraDepth = targetDepth;
    setup.disabledStencil = disabledStencil;
    setup.savedMatrices = &savedMatrices;
    setup.fade = fade;
    setup.layers = &layers;
    setup.forwardReceivers = forwardReceivers;
    setup.context = &context;
    RenderDeferredLight(loop, record, setup);
}

// Leaves lightBuffer null if there is no material, and then also skips the lighting events and the
// texture slot; the final pass substitutes a plain texture. Otherwise it tries to end with a
// usable buffer even if no light was drawn.
void RenderPrePassLightBuffer(DeferredPassContext& pass, DeferredLightShadows& shadows, RenderTexture* cameraTarget,
                              TextureID depthTextureID, RenderTexture* normalsBuffer, RenderTexture*& lightBuffer,
                              const Vector4f& fade, const LayerStencilMap& layers, bool forwardReceivers)
{
    RenderLoop& loop = pass.loop;
    Camera& camera = *loop.camera;
    const int qualityShadows = DeferredQualityShadows();
    if (GetLegacyDeferredMaterial() == nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    LoadDeferredLightMeshes();
    if (GetGraphicsCaps().hasDepthTextures && depthTextureID != 0 && normalsBuffer != nullptr)
    {
        const int w = normalsBuffer->GetDataWidth(), h = normalsBuffer->GetDataHeight();
        // The texel size comes from the camera's target when there is one, else from the normals
        // texture: a width of 800 gives 1/800 = 0.00125. A width of 0 gives 0 instead of a
        // division by zero.
        const float tx = cameraTarget != nullptr ? cameraTarget->GetTexelSizeX() : (w > 0 ? 1.0f / float(w) : 0.0f);
        const float ty = cameraTarget != nullptr ? cameraTarget->GetTexelSizeY() : (h > 0 ? 1.0f / float(h) : 0.0f);
        for (const char* name : {"_CameraDepthTexture", "_LastCameraDepthTexture"})
            context.properties.SetTextureIDWithSize(FastPropertyName(FastPropertyName::GetID(name)), depthTextureID, w,
                                                    h, tx, ty);
    }
    SetDeferredNormalsTextures(context, normalsBuffer);
    DeferredLightsPassDevice state;
    // Keeps the device's matrices and the disabled stencil state that every light below is given.
    // It pairs with Restore at the end, so no return may be added in between.
    state.Begin(device);
    ExecuteCameraEvent(camera, kCameraEventLightingBegin, context);

    for (DeferredLightShadow& record : shadows.lights)
        RenderPrePassLight(loop, record, qualityShadows, lightBuffer, cameraTarget, state.disabledStencil, state.saved,
                           fade, layers, forwardReceivers, context);
    // The main light is kept apart from the list and drawn after it, into the same buffer.
    RenderPrePassLight(loop, shadows.mainLight, qualityShadows, lightBuffer, cameraTarget, state.disabledStencil,
                       state.saved, fade, layers, forwardReceivers, context);

    // Without this the keywords of the last shadowed light would still select shader variants in
    // the passes that follow.
    ClearShadowKeywords(context);
    // Keeps the first two fade values and puts 1 in the others, replacing the full fade vector set
    // before the normals pass.
    SetBuiltinVectorByName(device, "kovex_LightmapFade", Vector4f(fade.x, fade.y, 1, 1));
    device.SetStencilState(state.disabledStencil, 0);
    // Reached when no light was usable or when no buffer could be had. The texture is one flat
    // colour, so 16 by 16 gives the same result at any screen position as a full-sized one.
    if (lightBuffer == nullptr)
    {
        const bool highDynamicRange = PrePassUsesHDR(loop);
        lightBuffer = PrePassTakeTexture("Fake Light Buffer", kPrePassFakeBufferSize, kPrePassFakeBufferSize,
                                         kPrePassFormatARGB32);
        if (lightBuffer != nullptr)
        {
            RenderTexture::SetActive(lightBuffer, 0, -1, 0);
            // The same "no light" level as a real buffer starts with, so objects in the final pass
            // come out unlit and not fully lit.
            const float level = highDynamicRange ? 0.0f : 1.0f;
            const float clear[4] = {level, level, level, level};
            GraphicsHelper::Clear(1, clear, 1.0f, 0, &context.properties);
            RenderSurfaceHandle targetColour, targetDepth;
            DeferredTargetSurfaces(camera, cameraTarget, targetColour, targetDepth);
            device.MarkSurfaceUntouched(targetDepth);
        }
    }
    // Set before the end event so that commands attached there already find the finished buffer in
    // its slot.
    SetBuiltinTexture(loop, kBuiltinSlotLightBuffer, lightBuffer);
    ExecuteCameraEvent(camera, kCameraEventLightingEnd, context);
    state.Restore(device);
}

// Draws the objects a second time, now into the camera's target, with their lighting read from the
// light buffer.
void RenderPrePassFinal(DeferredPassContext& pass, RenderTexture* cameraTarget, RenderTexture* lightBuffer,
                        bool highDynamicRange)
{
    RenderLoop& loop = pass.loop;
    Camera& camera = *loop.camera;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    device.SetNegativeScaleFaceFlip(false);
    DeferredBindTarget(camera, cameraTarget, 0);
    CameraClear(camera, true);
    static const FastPropertyName lightBufferName(FastPropertyName::GetID("_LightBuffer"));
    // A missing buffer is replaced by the texture that means no light: black for high dynamic
    // range, white for low. Setting it in either case keeps an older frame's texture from being
    // read.
    if (lightBuffer != nullptr)
        context.properties.SetTexture(lightBufferName, lightBuffer);
    else
        context.properties.SetTextureWithScaleOffset(
            lightBufferName, highDynamicRange ? GetBuiltinBlackTexture() : GetBuiltinWhiteTexture(), 1, 1, 0, 0);
    ExecuteCameraEvent(camera, kCameraEventFinalPassBegin, context);
    // Set after the event because commands run there may have changed the view matrix.
    device.SetViewMatrix(loop.worldToCamera);

    // Objects without the path's sub-shader were handed to the forward loop.
    FinalPassObjectValues values;
    // Uses the same object list as the normals pass, but with lightmaps set up and without
    // marking, so nothing is added to the leftover list a second time.
    DrawDeferredObjects(pass, {.lightMode = kPrePassLightModeFinal,
                               .pathSubShader = kPrePassPathSubShader,
                               .setupLightmaps = true,
                               .values = &values});
    ExecuteCameraEvent(camera, kCameraEventFinalPassEnd, context);
}

// Returns false, with the outputs already reset, when there is no camera, no cull results or no
// way to create the target; nothing has been drawn then. A missing lighting material is no such
// failure: the objects are still drawn, without lights.
bool RenderLightPrePass(RenderLoop& loop, dynamic_array<RenderObject>& opaque, dynamic_array<RenderObject>& leftover,
                        const ActiveLights& lights, DeferredPathOutputs& out)
{
    out = DeferredPathOutputs();
    if (loop.camera == nullptr || loop.cullResults == nullptr)
        return false;
    Camera& camera = *loop.camera;
    RenderTexture* target = GetCameraRenderState(camera).currentTarget;
    if (target != nullptr && !target->IsCreated() && !target->Create())
        return false;
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetDefaultPassContext();
    const GraphicsCaps& caps = GetGraphicsCaps();

    // Both back ends here report that front-to-back order gains nothing.
    const bool coarseDistance = !caps.isGLES;
    // Sorting comes first because every later step walks this list in its stored order.
    ParallelIntroSort(opaque.data(), opaque.data() + opaque.size(),
                      [coarseDistance](const RenderObject& a, const RenderObject& b)
                      { return ComparePrePassObjects(a, b, coarseDistance); });
    DeferredPathFrame frame;
    // Fills the frame with the target, fade and layer values used below. EndDeferredPath must be
    // reached afterwards, so every early return stands above this line.
    BeginDeferredPath(loop, frame);
    RenderTexture* cameraTarget = frame.cameraTarget;
    SetBuiltinVectorByName(device, "kovex_LightmapFade", frame.fade);

    DeferredPassContext pass{loop, opaque};
    RenderTexture* normals = RenderPrePassNormalsSpec(pass, cameraTarget, frame.layers, leftover,
                                                      frame.forwardReceivers, frame.receiverBounds);
    // A provisional answer: with OpenGL ES 2 the base depth texture takes its place below if it
    // can be drawn.
    out.depthTexture = normals;
    // Has to wait for the normals pass, which fills in the frame's receiver bounds and forward
    // receiver flag.
    PrepareDeferredPathShadows(loop, lights, frame);

    RenderSurfaceHandle targetColour, targetDepth;
    DeferredTargetSurfaces(camera, cameraTarget, targetColour, targetDepth);
    TextureID depthID = cameraTarget != nullptr ? cameraTarget->GetSecondaryTextureID() : TextureID();
    // Forward objects add their depth to the camera's surface, and a colour surface must be bound
    // with it. The normals texture serves, or the camera's own colour if there is none.
    RenderSurfaceHandle depthColour = normals != nullptr ? normals->GetColorSurfaceHandle() : targetColour;
    RenderSurfaceHandle depthSurface = targetDepth;
    const bool openGLES2 = device.GetRenderer() == kGfxRendererOpenGLES20;
    if (openGLES2)
    {
        // The camera's depth cannot be read back: the objects draw a depth of their own.
        dynamic_array<int> order(MemLabel::TempAlloc);
        // The list is already sorted, so the order is simply 0, 1, 2 and so on.
        for (size_t i = 0; i < opaque.size(); ++i)
            order.push_back(int(i));
        // On null the four values keep their defaults, and the camera target's depth is used as on
        // other devices.
        if (RenderTexture* base = RenderPrePassBaseDepth(loop, opaque, order, context))
        {
            out.depthTexture = base;
            depthID = base->GetTextureID();
            depthColour = base->GetColorSurfaceHandle();
            depthSurface = base->GetDepthSurfaceHandle();
            out.depthHasOwnBuffer = true;
        }
    }
    // Objects drawn forward later are not in the depth yet. They are added before the resolve
    // below, so that the depth the lights read includes them.
    if (DeferredWantsForwardDepth(camera, lights))
        RenderForwardObjectsDepth(loop, cameraTarget, &leftover, depthColour, depthSurface, loop.renderRect[2],
                                  loop.renderRect[3], (camera.GetDepthTextureMode() & 1) != 0);
    if (!openGLES2)
    {
        // Without a target texture there is no format to ask for, so 2 is passed.
        const int depthFormat = cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : 2;
        ResolveDeferredDepth(device, *loop.builtinOwner, depthFormat, out.depthTexture, depthID, out.depthHasOwnBuffer);
    }

    // Still null after the light step when there is no lighting material or no texture could be
    // had, hence the check after the final pass.
    RenderTexture* lightBuffer = nullptr;
    RenderPrePassLightBuffer(pass, frame.shadows, cameraTarget, depthID, normals, lightBuffer, frame.fade, frame.layers,
                             frame.forwardReceivers);
    context.applyStencil = 1;
    // Must match the choice made when the light buffer was cleared, since it picks the substitute
    // texture for a missing buffer.
    const bool highDynamicRange = CameraCalculateUsingHDR(camera);
    RenderPrePassFinal(pass, cameraTarget, lightBuffer, highDynamicRange);
    if (lightBuffer != nullptr)
    {
        // Given only now because the final pass was the buffer's last reader in this path.
        device.SetSurfaceUsageHint(lightBuffer->GetColorSurfaceHandle(), kPrePassLightBufferUsageHint);
        device.SetSurfaceUsageHint(lightBuffer->GetDepthSurfaceHandle(), kPrePassLightBufferUsageHint);
    }
    if ((camera.GetDepthTextureMode() & 2) != 0)
    {
        out.depthNormalsTexture = RenderDepthNormalsCombine(loop);
        // The combine step draws into a texture of its own, so the camera's target is bound again
        // for whatever the render loop draws next.
        DeferredBindTarget(camera, cameraTarget, 0);
    }
    EndDeferredPath(loop, frame);
    return true;
}
