#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/CameraEffectHooks.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

RenderLoop::RenderLoop() : opaqueObjects(MemLabel::DynamicArray), transparentObjects(MemLabel::DynamicArray)
{
    builtinOwner = this;
}

RenderLoop* CreateRenderLoop(Camera& camera)
{
    RenderLoop* loop = KOVEX_NEW(RenderLoop, MemLabel::Renderer)();
    loop->camera = &camera;
    return loop;
}

void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop != nullptr && loop->imageFilters != nullptr && GetCameraEffectHooks().destroyLoopEffects != nullptr)
        GetCameraEffectHooks().destroyLoopEffects(*loop);
    KOVEX_DELETE(loop, MemLabel::Renderer);
}

namespace
{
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
    loop.sortOrthographic = mode == 2 ? true : mode == 1 ? false : camera.GetOrthographic();
    loop.skipCustomRenderables = skipCustomRenderables;
    loop.hasReplacementShader = hasReplacementShader;
    loop.opaqueObjects.resize_uninitialized(0);
    loop.transparentObjects.resize_uninitialized(0);
    for (RenderTexture*& slot : loop.builtinTextures)
        slot = nullptr;
}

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
}  // namespace

void PrepareRenderObjects(RenderLoop& loop, CullResults& results)
{
    Shader* replacement = GetCullResultsReplacementShader(results);
    PrepareLoop(loop, loop.skipCustomRenderables, replacement != nullptr);
    const Vector3f viewRow(loop.worldToCamera.Get(2, 0), loop.worldToCamera.Get(2, 1), loop.worldToCamera.Get(2, 2));
    const float viewOffset = loop.worldToCamera.Get(2, 3);
    for (const VisibleNode& node : results.visibleNodes)
    {
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr || renderer->GetCastShadows() == 3)
            continue;
        const Vector3f& centre = node.worldAABB.m_Center;
        const float viewZ = viewRow.x * centre.x + viewRow.y * centre.y + viewRow.z * centre.z + viewOffset;
        const Vector3f d = centre - loop.cameraPosition;
        const float distance = loop.sortOrthographic ? viewZ : -(d.x * d.x + d.y * d.y + d.z * d.z);
        const float bias = renderer->GetSortingFudge();
        const int count = renderer->GetMaterialCount();
        const int32_t staticBatchKey = renderer->GetStaticBatchKey();
        const uint32_t lightmaps =
            uint32_t(renderer->GetLightmapIndex()) | (uint32_t(renderer->GetDynamicLightmapIndex()) << 16);
        for (int i = 0; i < count; ++i)
        {
            PPtr<Kovex::Material> reference;
            reference.SetInstanceID(renderer->GetMaterialID(i));
            Kovex::Material* material = reference;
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
                subShader = GetReplacementSubShaderIndex(shader, replacement, results.replacementTagID,
                                                         material->GetTag(results.replacementTagID));
                if (subShader < 0)
                    continue;
            }
            const int queue = QueueOf(*material, shader, replacement, subShader < 0 ? 0 : subShader);
            RenderObject object;
            object.material = material;
            object.queue = int16_t(queue);
            object.subsetIndex = uint16_t(renderer->GetSubsetIndex(i));
            object.subShaderIndex = uint16_t(uint16_t(subShader) & kSubShaderNotChosen) |
                                    ((node.transformType & 4) != 0 ? kSubShaderFlipFaces : 0);
            object.materialIndex = uint16_t(i);
            object.lightmapIndices = lightmaps;
            object.staticBatchKey = staticBatchKey;
            object.sortDistance = distance - bias;
            object.viewDepth = -viewZ;
            object.node = &node;
            object.shader = replacement != nullptr ? replacement : shader;
            object.secondaryOrder = int16_t(renderer->GetSecondaryOrder());
            object.sortingKey = renderer->GetSortingKey();
            (queue > kQueueOpaqueLast ? loop.transparentObjects : loop.opaqueObjects).push_back(object);
        }
    }
}

void RunRenderLoop(RenderLoop& loop, int renderingPath, CullResults& results, void* shadowMapCache,
                   bool skipCustomRenderables)
{
    GfxDevice& device = GetGfxDevice();
    loop.cullResults = &results;
    loop.shadowMapCache = shadowMapCache;
    loop.renderingPath = renderingPath;
    const bool wireframe = device.GetWireframe();
    loop.skipCustomRenderables = skipCustomRenderables;
    PrepareRenderObjects(loop, results);
    device.SetSRGBWrite(GetActiveColorSpace() == 1);

    // The deferred paths are not built: every camera draws its opaque list
    // forward.
    loop.queueStart = 0;
    loop.queueEnd = kQueueOpaqueLast + 1;
    RenderForward(loop, loop.opaqueObjects, true, false, true, 0);
    CameraRenderSkybox(*loop.camera);
    if (GetCameraEffectHooks().renderImageFilters != nullptr)
        GetCameraEffectHooks().renderImageFilters(loop, loop.camera->GetTargetTexture(), true);

    loop.queueStart = kQueueOpaqueLast + 1;
    loop.queueEnd = kQueueTransparentEnd;
    RenderForward(loop, loop.transparentObjects, false, false, false, 0);

    loop.cullResults = nullptr;
    loop.shadowCullData = nullptr;
    loop.shadowMapCache = nullptr;
    device.SetWireframe(wireframe);
}

void SetBuiltinTexture(RenderLoop& loop, int slot, RenderTexture* texture)
{
    if (slot >= 0 && slot < kBuiltinRenderTextureSlots)
        loop.builtinOwner->builtinTextures[slot] = texture;
}

RenderTexture* GetBuiltinTexture(const RenderLoop& loop, int slot)
{
    if (slot == 1)
        return RenderTexture::GetActive(0);
    if (slot < 0 || slot >= kBuiltinRenderTextureSlots)
        return nullptr;
    return loop.builtinOwner->builtinTextures[slot];
}

void ReleaseBuiltinTextures(RenderLoop& loop)
{
    for (RenderTexture*& slot : loop.builtinTextures)
    {
        if (slot != nullptr && GetRenderBufferManager() != nullptr)
            GetRenderBufferManager()->ReleaseTempBuffer(slot);
        slot = nullptr;
    }
}
