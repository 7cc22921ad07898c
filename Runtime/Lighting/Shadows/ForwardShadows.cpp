#include "Runtime/Lighting/Shadows/ForwardShadows.h"

#include <limits>

#include "Runtime/Camera/Base/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/ForwardShadowHooks.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Lighting/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
struct ForwardShadowState
{
    const Camera* camera = nullptr;
    const ActiveLight* light = nullptr;
    ShadowMapCacheEntry shadow;
    float fadeDistance = 0.0f;
};

const ForwardLightsBlock* BlockAt(const dynamic_array<int32_t>& offsets, const dynamic_array<uint8_t>& blocks,
                                  size_t i)
{
    if (i >= offsets.size() || offsets[i] < 0 || size_t(offsets[i]) >= blocks.size())
        return nullptr;
    return reinterpret_cast<const ForwardLightsBlock*>(blocks.data() + offsets[i]);
}

bool CastsFromMainLight(const ForwardLightsBlock* block)
{
    return block != nullptr && block->mainLight != nullptr && block->mainLight->light != nullptr &&
           block->mainLight->light->HasShadows() && block->mainLight->light->m_Type == kShadowLightDirectional;
}

// The fade reaches to the shadow distance (or the stable-fit sphere).
float ForwardShadowFadeDistance(const Camera& camera, Vector3f* centreOut = nullptr, bool* sphereOut = nullptr)
{
    Vector3f centre = camera.GetCameraToWorldMatrix().GetPosition();
    float fade = camera.GetShadowDistance();
    const Vector3f forward = camera.GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0, 0, -1));
    const bool sphere = CalculateShadowCullSphere(CurrentShadowKeywordInputs().shadowProjection,
                                                  camera.GetOrthographic(), camera.GetFov(), centre, forward,
                                                  centre, fade);
    if (centreOut != nullptr)
        *centreOut = centre;
    if (sphereOut != nullptr)
        *sphereOut = sphere;
    return fade;
}

// What a shadow's reader needs of the map: the map, its first matrix, the
// fade and the texel offsets; the receivers and the screen collection alike.
void SetupForwardShadowSampling(const Camera& camera, const SharedLightData& light, RenderTexture* texture,
                                const Matrix4x4f& worldToShadow, float fadeDistance, ShaderPassContext& context)
{
    static const FastPropertyName shadowMap(FastPropertyName::GetID("_ShadowMapTexture"));
    GfxDevice& device = GetGfxDevice();
    SetBuiltinMatrixByName(device, "_World2Shadow", worldToShadow);
    context.properties.SetTexture(shadowMap, texture);
    if (light.m_Type == kShadowLightPoint)
    {
        const Vector3f position = light.m_LocalToWorld.GetPosition();
        SetBuiltinVectorByName(device, "_LightPositionRange",
                               Vector4f(position.x, position.y, position.z, 1.0f / light.m_Range));
    }
    const Vector4f fade = CalculateShadowFadeParams(camera.GetFar(), light.m_Shadows.m_Strength,
                                                    camera.GetShadowDistance(), fadeDistance);
    SetBuiltinVectorByName(device, "_LightShadowData", fade);
    SetBuiltinVectorByName(device, "kovex_LightmapFade", fade);
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
    SetBuiltinVectorByName(device, "_ShadowOffsets0", Vector4f(-0.5f / w, -0.5f / h, 0, 0));
    SetBuiltinVectorByName(device, "_ShadowOffsets1", Vector4f(0.5f / w, -0.5f / h, 0, 0));
    SetBuiltinVectorByName(device, "_ShadowOffsets2", Vector4f(-0.5f / w, 0.5f / h, 0, 0));
    SetBuiltinVectorByName(device, "_ShadowOffsets3", Vector4f(0.5f / w, 0.5f / h, 0, 0));
}

}  // namespace

const ShadowMapCacheEntry* FindOrRenderShadowMap(const Camera& camera, const CullResults& results,
                                                 const ActiveLight& light, MinMaxAABB receivers,
                                                 ShaderPassContext& context)
{
    ShadowMapCache& cache = GetShadowMapCache(camera);
    const int32_t id = light.light->m_InstanceID;
    if (const ShadowMapCacheEntry* cached = cache.Find(id))
        return cached;
    receivers.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
    receivers.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
    std::unique_ptr<ShadowMapJobHeader> job = PrepareShadowMaps(camera, results, light, receivers);
    if (job == nullptr)
        return nullptr;
    SetShadowKeywords(context, light.light->m_Type, light.light->m_Shadows.m_Type, false, IsSoftShadowsEnabled());
    RenderTexture* texture = RenderShadowMap(*job, context);
    if (texture == nullptr)
    {
        ClearShadowKeywords(context);
        return nullptr;
    }
    ShadowMapCacheEntry entry;
    entry.texture = texture;
    for (int i = 0; i < 4; ++i)
    {
        entry.worldToShadow[i] = job->worldToShadow[i];
        entry.splitSpheres[i] = job->splitSpheres[i];
    }
    for (int i = 0; i < 5; ++i)
        entry.splits[i] = job->splits.splits[i];
    entry.cascadeCount = job->splits.cascadeCount;
    // The collection reads the camera's depth texture; without it receivers
    // sample the map themselves.
    const CameraRenderState* state = camera.GetRenderState();
    if (UseScreenSpaceShadows() && state != nullptr && state->depthTexture != nullptr)
    {
        // The collection reads the first cascade's matrix like any receiver.
        SetupForwardShadowSampling(camera, *light.light, texture, entry.worldToShadow[0],
                                   ForwardShadowFadeDistance(camera), context);
        SetCascadedShadowReceiverParams(GetGfxDevice(), entry.worldToShadow, entry.cascadeCount, entry.splits,
                                        entry.splitSpheres, context.keywords);
        if (RenderTexture* screen = RenderScreenSpaceShadows(camera, *light.light, texture,
                                                             light.light->m_Shadows.m_Type, context))
        {
            entry.texture = screen;
            entry.screenSpace = true;
        }
    }
    ClearShadowKeywords(context);
    return &cache.Insert(id, entry);
}

namespace
{

void* RenderForwardShadows(RenderLoop& loop, const dynamic_array<RenderObject>& objects,
                           const dynamic_array<int32_t>& offsets, const dynamic_array<uint8_t>& blocks,
                           ShaderPassContext& context)
{
    if (loop.camera == nullptr || loop.cullResults == nullptr || !IsShadowingEnabled(true))
        return nullptr;
    const Matrix4x4f& projection = loop.camera->GetProjectionMatrix();
    if (projection.m_Data[2] != 0.0f || projection.m_Data[6] != 0.0f)
        return nullptr;
    const ActiveLight* main = nullptr;
    MinMaxAABB receivers = EmptyShadowBounds();
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ForwardLightsBlock* block = BlockAt(offsets, blocks, i);
        const VisibleNode* node = objects[i].node;
        if (!CastsFromMainLight(block) || node == nullptr || node->renderer == nullptr ||
            !node->renderer->GetReceiveShadows())
            continue;
        if (main != nullptr && block->mainLight != main)
            continue;
        main = block->mainLight;
        GrowShadowBounds(receivers, node->worldAABB.GetMin(), node->worldAABB.GetMax());
    }
    if (main == nullptr)
        return nullptr;
    const ShadowMapCacheEntry* shadow = FindOrRenderShadowMap(*loop.camera, *loop.cullResults, *main, receivers, context);
    if (shadow == nullptr)
        return nullptr;
    ForwardShadowState* state = new ForwardShadowState();
    state->camera = loop.camera;
    state->light = main;
    state->shadow = *shadow;
    Vector3f centre;
    bool sphere = false;
    state->fadeDistance = ForwardShadowFadeDistance(*loop.camera, &centre, &sphere);
    SetBuiltinVectorByName(GetGfxDevice(), "kovex_ShadowFadeCenterAndType",
                           Vector4f(centre.x, centre.y, centre.z, sphere ? 1.0f : 0.0f));
    return state;
}

bool SetupBaseShadows(void* opaque, const RenderObject& object, const uint8_t* block, ShaderPassContext& context)
{
    const ForwardShadowState& state = *static_cast<const ForwardShadowState*>(opaque);
    const ForwardLightsBlock* lights = reinterpret_cast<const ForwardLightsBlock*>(block);
    if (lights == nullptr || lights->mainLight != state.light || object.node == nullptr ||
        object.node->renderer == nullptr || !object.node->renderer->GetReceiveShadows())
        return false;
    GfxDevice& device = GetGfxDevice();
    const SharedLightData& light = *state.light->light;
    SetupForwardShadowSampling(*state.camera, light, state.shadow.texture, state.shadow.worldToShadow[0],
                               state.fadeDistance, context);
    SetCascadedShadowReceiverParams(device, state.shadow.worldToShadow, state.shadow.cascadeCount,
                                    state.shadow.splits, state.shadow.splitSpheres, context.keywords);
    SetShadowKeywords(context, light.m_Type, light.m_Shadows.m_Type, true, IsSoftShadowsEnabled());
    return true;
}

void ClearForwardShadowKeywords(ShaderPassContext& context)
{
    ClearShadowKeywords(context);
}

void ReleaseForwardShadows(void* state)
{
    delete static_cast<ForwardShadowState*>(state);
}

void CleanupCameraShadows(Camera& camera)
{
    ClearShadowMapCache(camera);
}
}  // namespace

void InstallForwardShadows()
{
    ForwardShadowHooks hooks;
    hooks.renderShadows = &RenderForwardShadows;
    hooks.setupBaseShadows = &SetupBaseShadows;
    hooks.clearShadowKeywords = &ClearForwardShadowKeywords;
    hooks.release = &ReleaseForwardShadows;
    hooks.cleanupCamera = &CleanupCameraShadows;
    SetForwardShadowHooks(hooks);
}
