/*
 * Draws one camera's visible objects in a fixed order: opaque, skybox, image filters, transparent.
 * RunRenderLoop first has PrepareRenderObjects turn the culled nodes into one entry per material,
 * split by queue into two lists, and then sends the opaque list through a deferred path or the
 * forward one. What a deferred path leaves over is drawn forward and added to the depth-normals
 * texture. The cull results are only borrowed for the length of a run. Built-in textures live in
 * slots of the loop that builtinOwner names and are given back by ReleaseBuiltinTextures.
 */
#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/CameraEffectHooks.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/DeferredPathHooks.h"
#include "Runtime/Camera/RenderLoops/ReplacementPasses.h"
#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

RenderLoop::RenderLoop() : opaqueObjects(MemLabel::DynamicArray), transparentObjects(MemLabel::DynamicArray)
{
    // A loop starts as the owner of its own texture slots. Pointing builtinOwner at another loop
    // makes SetBuiltinTexture and GetBuiltinTexture use that loop's slots.
    builtinOwner = this;
}

// The caller owns the loop and ends it with DeleteRenderLoop, which uses the same memory label.
// The camera is only pointed to and must outlive the loop's use.
RenderLoop* CreateRenderLoop(Camera& camera)
{
    RenderLoop* loop = KOVEX_NEW(RenderLoop, MemLabel::Renderer)();
    loop->camera = &camera;
    return loop;
}

void DeleteRenderLoop(RenderLoop* loop)
{
    // The effects are destroyed while the loop still exists, because the hook receives the loop
    // itself.
    if (loop != nullptr && loop->imageFilters != nullptr && GetCameraEffectHooks().destroyLoopEffects != nullptr)
        GetCameraEffectHooks().destroyLoopEffects(*loop);
    KOVEX_DELETE(loop, MemLabel::Renderer);
}

namespace
{
// Resets what depends on the camera and empties both lists, so nothing from the previous run is
// drawn again.
void PrepareLoop(RenderLoop& loop, bool skipCustomRenderables, bool hasReplacementShader)
{
    Camera& camera = *loop.camera;
    loop.worldToCamera = camera.GetWorldToCameraMatrix();
    loop.cameraPosition = camera.GetPosition();
    const RectInt rect = RectfToRectInt(GetCameraRenderRectangle(camera));
    loop.renderRect[0] = rect.x;
    loop.renderRect[1] = rect.y;
    loop.renderRect[2] = rect.width;
    loop.renderRect[3] = rect.height;
    const int mode = camera.GetTransparencySortMode();
    // Mode 2 forces orthographic sorting and mode 1 perspective sorting; any other mode follows
    // the camera's projection.
    loop.sortOrthographic = mode == 2 ? true : mode == 1 ? false : camera.GetOrthographic();
    loop.skipCustomRenderables = skipCustomRenderables;
    loop.hasReplacementShader = hasReplacementShader;
    loop.opaqueObjects.resize_uninitialized(0);
    loop.transparentObjects.resize_uninitialized(0);
    // The slots are cleared without returning anything to the pool, so ReleaseBuiltinTextures has
    // to run before the loop is prepared again.
    for (RenderTexture*& slot : loop.builtinTextures)
        slot = nullptr;
}

// Picks the queue by precedence: the material's custom queue, even in a replacement render, then
// the replacement's chosen sub-shader, then the replacement as a whole. Without a replacement the
// shader's own queue counts, or 2000 when there is no runtime shader.
int QueueOf(const Kovex::Material& material, Shader* shader, Shader* replacement, int replacementSubShader)
{
    if (material.GetCustomRenderQueue() >= 0)
        return material.GetCustomRenderQueue();
    if (replacement != nullptr && replacement->GetRuntimeShader() != nullptr)
    {
        const int own = replacement->GetRuntimeShader()->GetSubShader(replacementSubShader).queue;
        return own >= 0 ? own : replacement->GetRuntimeShader()->queue;
    }
    return shader != nullptr && shader->GetRuntimeShader() != nullptr ? shader->GetRuntimeShader()->queue : 2000;
}
} // namespace

// Fills the two object lists from the visible nodes. Entries keep pointers to those nodes, so the
// results must stay alive and unchanged until the lists have been drawn.
void PrepareRenderObjects(RenderLoop& loop, CullResults& results)
{
    Shader* replacement = GetCullResultsReplacementShader(results);
    // The loop's skip flag is passed back in as it stands, so the caller must set it before this
    // call.
    PrepareLoop(loop, loop.skipCustomRenderables, replacement != nullptr);
    const Vector3f viewRow(loop.worldToCamera.Get(2, 0), loop.worldToCamera.Get(2, 1), loop.worldToCamera.Get(2, 2));
    const float viewOffset = loop.worldToCamera.Get(2, 3);
    for (const VisibleNode& node : results.visibleNodes)
    {
        BaseRenderer* renderer = node.renderer;
        // A shadow mode of 3 keeps the renderer out of both lists, although it is among the
        // visible nodes.
        if (renderer == nullptr || renderer->GetCastShadows() == 3)
            continue;
        const Vector3f& centre = node.worldAABB.m_Center;
        // Only the third row of the matrix is needed for the view-space z of the bounds' centre.
        const float viewZ = viewRow.x * centre.x + viewRow.y * centre.y + viewRow.z * centre.z + viewOffset;
        const Vector3f d = centre - loop.cameraPosition;
        // Both forms grow towards zero as an object in front of the camera comes nearer. At 10
        // units straight ahead the orthographic value is -10 and the perspective one -100, a
        // squared distance that needs no square root.
        const float distance = loop.sortOrthographic ? viewZ : -(d.x * d.x + d.y * d.y + d.z * d.z);
        const float bias = renderer->GetSortingFudge();
        const int count = renderer->GetMaterialCount();
        const int32_t staticBatchKey = renderer->GetStaticBatchKey();
        // Packs the pair the way SetupObjectLightmaps takes it apart: baked 3 with realtime 0xFFFF
        // becomes 0xFFFF0003.
        const uint32_t lightmaps =
            uint32_t(renderer->GetLightmapIndex()) | (uint32_t(renderer->GetDynamicLightmapIndex()) << 16);
        for (int i = 0; i < count; ++i)
        {
            PPtr<Kovex::Material> reference;
            reference.SetInstanceID(renderer->GetMaterialID(i));
            Kovex::Material* material = reference;
            // An empty material slot is drawn with the default material, and a material without a
            // shader with the error shader, so such objects stay visible. The slot is skipped only
            // when there is no default material either.
            if (material == nullptr)
                material = Kovex::Material::GetDefaultMaterial();
            if (material == nullptr)
                continue;
            Shader* shader = material->GetShader();
            if (shader == nullptr)
                shader = Shader::GetErrorShader();
            int subShader = -1;
            if (replacement != nullptr)
            {
                // The sub-shader is chosen per material, so one renderer can have some of its
                // materials drawn and others left out.
                subShader = GetReplacementSubShaderIndex(shader, replacement, results.replacementTagID,
                                                         material->GetTag(results.replacementTagID));
                if (subShader < 0)
                    continue;
            }
            // The index is negative only without a replacement, and QueueOf then ignores it. The
            // queue also picks the list below: kQueueOpaqueLast itself still counts as opaque.
            const int queue = QueueOf(*material, shader, replacement, subShader < 0 ? 0 : subShader);
            RenderObject object;
            object.material = material;
            object.queue = int16_t(queue);
            object.subsetIndex = uint16_t(renderer->GetSubsetIndex(i));
            // Without a replacement the index is -1, which becomes 0xFFFF and, once masked,
            // exactly kSubShaderNotChosen. The flip flag is added from bit 4 of the node's
            // transform type.
            object.subShaderIndex = uint16_t(uint16_t(subShader) & kSubShaderNotChosen) |
                                    ((node.transformType & 4) != 0 ? kSubShaderFlipFaces : 0);
            object.materialIndex = uint16_t(i);
            object.lightmapIndices = lightmaps;
            object.staticBatchKey = staticBatchKey;
            // The fudge is subtracted, so a positive one sorts the object as if it were farther
            // away. In perspective it acts on the squared distance: -100 with a fudge of 5 gives
            // -105, about 10.25 units instead of 10.
            object.sortDistance = distance - bias;
            object.viewDepth = -viewZ;
            object.node = &node;
            // Only the shader is replaced. The material stays the object's own and still supplies
            // its property values.
            object.shader = replacement != nullptr ? replacement : shader;
            object.secondaryOrder = int16_t(renderer->GetSecondaryOrder());
            object.sortingKey = renderer->GetSortingKey();
            (queue > kQueueOpaqueLast ? loop.transparentObjects : loop.opaqueObjects).push_back(object);
        }
    }
}

// Adds the given objects to the camera's depth texture and depth-normals texture, each only if the
// camera's depth mode asks for it. A null depth texture ends the call before either step.
void RenderObjectsIntoDepthTextures(Camera& camera, RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                    const dynamic_array<RenderObject>& objects, const ReplacementSettings& replacement,
                                    bool depthHasOwnBuffer, bool skipDepth, bool afterDeferred,
                                    ShaderPassContext& context)
{
    if (depthTexture == nullptr || objects.empty())
        return;
    const uint32_t restoreFlags = afterDeferred ? 2u : 0x12u;
    CameraRenderState& state = GetCameraRenderState(camera);
    // Finds the depth buffer the camera is drawing with: the current target's, else the camera's
    // own depth surface, else the back buffer's. The colour-only binds below pair it with their
    // texture, so the objects are drawn against the depth already there.
    RenderTexture* current = state.currentTarget;
    RenderSurfaceHandle currentDepth;
    if (current != nullptr)
        currentDepth = current->GetDepthSurfaceHandle();
    else if (camera.GetTargetDepthSurface().IsValid())
        currentDepth = camera.GetTargetDepthSurface();
    else
        currentDepth = GetGfxDevice().GetBackBufferDepthSurface();
    if (!skipDepth && GetGraphicsCaps().hasDepthTextures && (camera.GetDepthTextureMode() & 1) != 0)
    {
        // A depth texture with its own depth buffer is bound whole; otherwise only its colour
        // surface is bound, beside the camera's depth.
        if (depthHasOwnBuffer)
            RenderTexture::SetActive(depthTexture, 0, -1, 0);
        else
        {
            RenderSurfaceHandle colour = depthTexture->GetColorSurfaceHandle();
            RenderTexture* textures[1] = {depthTexture};
            RenderTexture::SetActiveSurfaces(1, &colour, currentDepth, textures, 0, -1, 0);
        }
        RenderDepthFromObjects(objects, replacement, 0, context);
        // The active target was changed above. Without this restore, the camera's later drawing
        // would land in the depth texture.
        CameraSetupRenderDefault(camera, context, restoreFlags);
    }
    if (depthNormalsTexture != nullptr && (camera.GetDepthTextureMode() & 2) != 0)
    {
        const ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Camera-DepthNormalTexture") : nullptr;
        // If the shader can't be found or isn't supported, the depth-normals texture keeps its
        // earlier content.
        if (shader != nullptr && shader->IsSupported())
        {
            RenderSurfaceHandle colour = depthNormalsTexture->GetColorSurfaceHandle();
            RenderTexture* textures[1] = {depthNormalsTexture};
            RenderTexture::SetActiveSurfaces(1, &colour, currentDepth, textures, 0, -1, 0);
            RenderReplacementFromObjects(objects, *shader, "RenderType", context);
            CameraSetupRenderDefault(camera, context, restoreFlags);
        }
    }
}

// Draws what the deferred path could not take, on top of its result, then adds those objects to
// the depth-normals texture. The skip argument is true here, so the depth texture itself is not
// drawn again.
void RenderForwardAfterDeferred(int renderingPath, RenderLoop& loop, bool depthHasOwnBuffer,
                                RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                dynamic_array<RenderObject>& leftover)
{
    if (leftover.empty())
        return;
    const DeferredPathHooks& hooks = GetDeferredPathHooks();
    // Fog is suspended only when both hooks are installed, so it can't stay off for lack of the
    // matching restore. The value from suspendFog is handed back unchanged after the last draw.
    const bool fogPath =
        renderingPath == kRenderPathDeferred && hooks.suspendFog != nullptr && hooks.restoreFog != nullptr;
    const bool fog = fogPath ? hooks.suspendFog() : false;
    RenderForward(loop, leftover, true, true, false, 0x80);
    ReplacementSettings replacement;
    if (loop.cullResults != nullptr)
    {
        replacement.shader = loop.cullResults->replacementShader;
        replacement.tagID = loop.cullResults->replacementTagID;
    }
    RenderObjectsIntoDepthTextures(*loop.camera, depthTexture, depthNormalsTexture, leftover, replacement,
                                   depthHasOwnBuffer, true, true, GetDefaultPassContext());
    if (fogPath)
        hooks.restoreFog(fog);
}

// Runs a whole camera render. The results and the shadow cache belong to the caller and are
// reachable through the loop only until this returns.
void RunRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, void* shadowMapCache,
                   bool skipCustomRenderables)
{
    GfxDevice& device = GetGfxDevice();
    loop.cullResults = &results;
    loop.shadowMapCache = shadowMapCache;
    loop.renderingPath = renderingPath;
    // Saved here and put back at the end, whatever the passes did to the wireframe state in
    // between.
    const bool wireframe = device.GetWireframe();
    loop.skipCustomRenderables = skipCustomRenderables;
    PrepareRenderObjects(loop, results);
    device.SetSRGBWrite(GetActiveColorSpace() == 1);

    // The two queue ranges meet at kQueueOpaqueLast + 1, the same border that PrepareRenderObjects
    // splits the lists by.
    loop.queueStart = 0;
    loop.queueEnd = kQueueOpaqueLast + 1;
    const DeferredPathHooks& hooks = GetDeferredPathHooks();
    const DeferredPathFunction path = renderingPath == kRenderPathDeferred       ? hooks.renderDeferredShading
                                      : renderingPath == kRenderPathLightPrePass ? hooks.renderLightPrePass
                                                                                 : nullptr;
    // Keeps its defaults on the forward path. A deferred path fills in the depth textures that the
    // transparent objects are added to at the end.
    DeferredPathResult deferred;
    if (path != nullptr)
    {
        // Without the deferred library the camera is drawn forward instead.
        dynamic_array<RenderObject> leftover(MemLabel::DynamicArray);
        if (path(loop, loop.opaqueObjects, leftover, deferred))
            RenderForwardAfterDeferred(renderingPath, loop, deferred.depthHasOwnBuffer, deferred.depthTexture,
                                       deferred.depthNormalsTexture, leftover);
        else if (renderingPath == kRenderPathLightPrePass)
        {
            // The pre-pass runs whenever it can; when it cannot, the camera
            // is drawn forward. (Deferred shading without its shader draws
            // nothing by its own rule.)
            ReportDebugMessageOnce("The light pre-pass could not run for this camera; it is drawn forward instead.",
                                   kLogWarning, loop.camera->GetInstanceID());
            // The failed path may already have written to the result, and the depth step at the
            // end would otherwise use those values.
            deferred = DeferredPathResult();
            RenderForward(loop, loop.opaqueObjects, true, false, true, 0);
        }
    }
    else
        RenderForward(loop, loop.opaqueObjects, true, false, true, 0);
    // The skybox comes after the opaque objects and before the transparent ones, which have to
    // blend over it.
    CameraRenderSkybox(*loop.camera);
    // These filters run before the transparent list is drawn, so they work on an image without
    // transparent objects.
    if (GetCameraEffectHooks().renderImageFilters != nullptr)
        GetCameraEffectHooks().renderImageFilters(loop, loop.camera->GetTargetTexture(), true);

    loop.queueStart = kQueueOpaqueLast + 1;
    loop.queueEnd = kQueueTransparentEnd;
    RenderForward(loop, loop.transparentObjects, false, false, false, 0);
    ReplacementSettings replacement;
    replacement.shader = results.replacementShader;
    replacement.tagID = results.replacementTagID;
    // Transparent objects come last and, unlike the deferred leftovers, also go into the depth
    // texture, since the skip argument is false.
    RenderObjectsIntoDepthTextures(*loop.camera, deferred.depthTexture, deferred.depthNormalsTexture,
                                   loop.transparentObjects, replacement, deferred.depthHasOwnBuffer, false, false,
                                   GetDefaultPassContext());

    // The pointers are cleared so that nothing reads the caller's data through the loop between
    // runs.
    loop.cullResults = nullptr;
    loop.shadowCullData = nullptr;
    loop.shadowMapCache = nullptr;
    device.SetWireframe(wireframe);
}

void SetBuiltinTexture(RenderLoop& loop, int slot, RenderTexture* texture)
{
    // The texture is stored with the owner, which need not be this loop. A slot outside the table
    // is ignored.
    if (slot >= 0 && slot < kBuiltinRenderTextureSlots)
        loop.builtinOwner->builtinTextures[slot] = texture;
}

RenderTexture* GetBuiltinTexture(const RenderLoop& loop, int slot)
{
    // Slot 1 is answered with the render target active at the moment of the call, not from the
    // table.
    if (slot == 1)
        return RenderTexture::GetActive(0);
    if (slot < 0 || slot >= kBuiltinRenderTextureSlots)
        return nullptr;
    return loop.builtinOwner->builtinTextures[slot];
}

void ReleaseBuiltinTextures(RenderLoop& loop)
{
    // This walks the loop's own slots, not the owner's, so a loop that shares another's textures
    // doesn't release them.
    for (RenderTexture*& slot : loop.builtinTextures)
    {
        if (slot != nullptr && GetRenderBufferManager() != nullptr)
            GetRenderBufferManager()->ReleaseTempBuffer(slot);
        // Clearing the slot keeps a second call from releasing the same buffer twice. Without a
        // buffer manager, clearing is all that happens.
        slot = nullptr;
    }
}
