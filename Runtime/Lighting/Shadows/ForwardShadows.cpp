/*
 * Gives the forward render loop its shadows through a table of hooks. RenderForwardShadows walks
 * the object list once, collects the lights that need a shadow with the bounds of their receivers,
 * and gets a map for each from FindOrRenderShadowMap, which keeps maps in a per-camera cache. It
 * returns a heap state that the loop hands to the set-up hooks for each object and at last to the
 * release hook, which deletes it. Shadow matrices, textures and keywords are shared device state,
 * so the set-up hooks write them again for every object that samples a shadow.
 */
#include "Runtime/Lighting/Shadows/ForwardShadows.h"

#include <algorithm>
#include <limits>
#include <vector>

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
#include "Runtime/Lighting/Shadows/ShadowCullData.h"
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Lighting/Shadows/ShadowMaps.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Textures/RenderBufferManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Pairs a light with its map. The light pointer is borrowed, and its address is the key by which
// SetupAddShadows finds the entry again.
struct LightShadow
{
    const ActiveLight* light = nullptr;
    ForwardShadowMap map;
    // The union of the receivers' boxes, which the map is fitted to; it is not read once the map
    // exists.
    MinMaxAABB receivers;
};

// What the hooks share over one object list, passed around as an opaque pointer. Camera and lights
// are borrowed and must outlive it.
struct ForwardShadowState
{
    const Camera* camera = nullptr;
    // The main light's shadow; light is null when it casts none.
    const ActiveLight* light = nullptr;
    ForwardShadowMap map;
    // The additive lights' shadows, in the order their receivers came.
    std::vector<LightShadow> additive;
    // Worked out once per list, since it depends on the camera and not on the object drawn.
    float fadeDistance = 0.0f;
    // The receivers' range: an object beyond it samples no shadow.
    ShadowCullData range;
};

// Whether the object receives shadows and lies within the range.
bool ReceivesInRange(const ForwardShadowState& state, const RenderObject& object)
{
    // These match the tests in the gathering loop of RenderForwardShadows, against the same range.
    // If the two drift apart, an object may sample a map that was never fitted to it.
    return object.node != nullptr && object.node->renderer != nullptr && object.node->renderer->GetReceiveShadows() &&
           IsAABBInShadowRange(state.range, object.node->worldAABB);
}

// Whether the object's sub-shader samples the shadows of additive lights.
bool AdmitsAdditiveShadows(const RenderObject& object)
{
    // An object without a runtime shader, or with an index past the last sub-shader, counts as
    // sampling none, so no map is drawn on its behalf.
    const Prismel::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    const int subShader = object.GetSubShader();
    return runtime != nullptr && subShader < runtime->GetSubShaderCount() &&
           runtime->GetSubShader(subShader).forwardAddShadows;
}

// Offsets are in bytes and a negative one marks an object without a block: with offsets 0, -1 and
// 64, object 1 has none. Only the start is checked against the buffer, so whoever fills it must
// have written a whole block there.
const ForwardLightsBlock* BlockAt(const dynamic_array<int32_t>& offsets, const dynamic_array<uint8_t>& blocks, size_t i)
{
    if (i >= offsets.size() || offsets[i] < 0 || size_t(offsets[i]) >= blocks.size())
        return nullptr;
    return reinterpret_cast<const ForwardLightsBlock*>(blocks.data() + offsets[i]);
}

// Base shadows are set up with cascades, so a main light of another type is turned down here.
bool CastsFromMainLight(const ForwardLightsBlock* block)
{
    return block != nullptr && block->mainLight != nullptr && block->mainLight->light != nullptr &&
           block->mainLight->light->HasShadows() && block->mainLight->light->m_Type == kShadowLightDirectional;
}

// The fade reaches to the shadow distance (or the stable-fit sphere).
float ForwardShadowFadeDistance(const Camera& camera, Vector3f* centreOut = nullptr, bool* sphereOut = nullptr)
{
    // Camera position and shadow distance are the starting values; a projection that fits a sphere
    // puts the sphere's centre and reach in their place.
    Vector3f centre = camera.GetCameraToWorldMatrix().GetPosition();
    float fade = camera.GetShadowDistance();
    // The camera looks down its negative z axis.
    const Vector3f forward = camera.GetCameraToWorldMatrix().MultiplyVector3(Vector3f(0, 0, -1));
    const bool sphere =
        CalculateShadowCullSphere(CurrentShadowKeywordInputs().shadowProjection, camera.GetOrthographic(),
                                  camera.GetFov(), centre, forward, centre, fade);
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
    // A function static, so the name is looked up on the first call only.
    static const FastPropertyName shadowMap(FastPropertyName::GetID("_ShadowMapTexture"));
    GfxDevice& device = GetGfxDevice();
    SetBuiltinMatrixByName(device, "_World2Shadow", worldToShadow);
    context.properties.SetTexture(shadowMap, texture);
    // The reciprocal turns a distance into a fraction of the range: with a range of 10, w is 0.1
    // and a point 5 away lies at 0.5.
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
    // Half a texel towards each corner, so four samples surround the looked-up point. A 1024 wide
    // map gives about 0.00049. The texture's data size is used because the offsets must match the
    // texels really stored.
    const float w = float(texture->GetDataWidth()), h = float(texture->GetDataHeight());
    SetBuiltinVectorByName(device, "_ShadowOffsets0", Vector4f(-0.5f / w, -0.5f / h, 0, 0));
    SetBuiltinVectorByName(device, "_ShadowOffsets1", Vector4f(0.5f / w, -0.5f / h, 0, 0));
    SetBuiltinVectorByName(device, "_ShadowOffsets2", Vector4f(-0.5f / w, 0.5f / h, 0, 0));
    SetBuiltinVectorByName(device, "_ShadowOffsets3", Vector4f(0.5f / w, 0.5f / h, 0, 0));
}

} // namespace

// Works in three steps: look in the camera's cache, draw the map on a miss, then collect a
// directional light's cascades into a screen-space shadow where that is possible. On false, out is
// empty and nothing has been cached, so a later call tries again. The receivers come by value
// because they are padded here.
bool FindOrRenderShadowMap(Camera& camera, const CullResults& results, const ActiveLight& light, MinMaxAABB receivers,
                           ShaderPassContext& context, ForwardShadowMap& out)
{
    out = ForwardShadowMap();
    ShadowMapCache& cache = GetShadowMapCache(camera);
    const int32_t id = light.light->m_InstanceID;
    // A stereo camera's eyes share the map: the cache keeps it, and each
    // eye collects, and gives back, its own screen-space shadow.
    const bool stereo = camera.IsStereoEnabled();
    const ShadowMapCacheEntry* cached = cache.Find(id);
    ShadowMapCacheEntry entry;
    // The entry is copied out, and from here on the pointer serves only to tell a hit from a miss.
    if (cached != nullptr)
        entry = *cached;
    else
    {
        // Gives a flat receiver some thickness: a ground plane with no height gets a box 0.02
        // high.
        receivers.m_Min -= Vector3f(0.01f, 0.01f, 0.01f);
        receivers.m_Max += Vector3f(0.01f, 0.01f, 0.01f);
        std::unique_ptr<ShadowMapJobHeader> job = PrepareShadowMaps(camera, results, light, receivers);
        if (job == nullptr)
            return false;
        // Keywords are shared with later draws, so every exit after this point has to clear them.
        // The return above comes before they are set and needs no clearing.
        SetShadowKeywords(context, light.light->m_Type, light.light->m_Shadows.m_Type, false, IsSoftShadowsEnabled());
        entry.texture = RenderCameraShadowMap(camera, *job, context);
        if (entry.texture == nullptr)
        {
            ClearShadowKeywords(context);
            return false;
        }
        // Copied because the job is destroyed at the end of this block, while the entry lives on
        // in the cache. Four cascades have five borders, hence the longer loop for the splits.
        for (int i = 0; i < 4; ++i)
        {
            entry.worldToShadow[i] = job->worldToShadow[i];
            entry.splitSpheres[i] = job->splitSpheres[i];
        }
        for (int i = 0; i < 5; ++i)
            entry.splits[i] = job->splits.splits[i];
        entry.cascadeCount = job->splits.cascadeCount;
    }
    // The answer if no collection follows. On a hit for a camera without stereo this may already
    // be the screen-space shadow.
    out.shadow = entry;
    // The collection reads the camera's depth texture; without it receivers
    // sample the map themselves. Only a directional light's cascades are
    // collected: spot and point receivers sample their own maps.
    const CameraRenderState* state = camera.GetRenderState();
    // Without stereo the collection is tried once, on the miss, and later calls reuse the cached
    // result. With stereo it runs on hits as well, because each eye sees the cascades from its own
    // place.
    if ((cached == nullptr || stereo) && !entry.screenSpace && light.light->m_Type == kShadowLightDirectional &&
        UseScreenSpaceShadows() && state != nullptr && state->depthTexture != nullptr)
    {
        // The collection reads the first cascade's matrix like any receiver.
        SetupForwardShadowSampling(camera, *light.light, entry.texture, entry.worldToShadow[0],
                                   ForwardShadowFadeDistance(camera), context);
        SetCascadedShadowReceiverParams(GetGfxDevice(), entry.worldToShadow, entry.cascadeCount, entry.splits,
                                        entry.splitSpheres, context.keywords);
        // If no screen texture comes back, out still holds the cascaded map and the receivers
        // sample that.
        if (RenderTexture* screen =
                RenderScreenSpaceShadows(camera, *light.light, entry.texture, light.light->m_Shadows.m_Type, context))
        {
            // Without stereo the screen texture also replaces the map in the entry to be cached.
            // With stereo the entry keeps the map for the other eye, and release marks the screen
            // texture as one to give back.
            out.shadow.texture = screen;
            out.shadow.screenSpace = true;
            out.release = stereo;
            if (!stereo)
                entry = out.shadow;
        }
    }
    ClearShadowKeywords(context);
    // Inserted last, so that the cache gets the final entry, be it map or screen texture.
    if (cached == nullptr)
        cache.Insert(id, entry);
    return true;
}

namespace
{

// The additive light's shadows the object receives, grown by its bounds.
void GatherAdditiveReceiver(std::vector<LightShadow>& additive, const ForwardLightsBlock& block,
                            const VisibleNode& node)
{
    // Several objects can share a light, so its entry is searched for first and each new receiver
    // widens the box: receivers spanning 0 to 2 and 5 to 6 on an axis make 0 to 6.
    for (int k = 0; k < block.pixelLightCount; ++k)
    {
        const ActiveLight* light = block.GetPixelLight(k);
        if (light == nullptr || light->light == nullptr || !light->light->HasShadows() || !light->shadowVisible)
            continue;
        auto found =
            std::find_if(additive.begin(), additive.end(), [&](const LightShadow& s) { return s.light == light; });
        // Inserting may move the vector's storage, so the iterator is taken from the insert call.
        if (found == additive.end())
            found = additive.insert(additive.end(), LightShadow{light, ForwardShadowMap(), EmptyShadowBounds()});
        GrowShadowBounds(found->receivers, node.worldAABB.GetMin(), node.worldAABB.GetMax());
    }
}

// Returns null when the list needs no shadows. The set-up and release hooks use the pointer
// without a test, so they may be called only with a state that is not null. The caller holds that
// state until it calls the release hook.
void* RenderForwardShadows(RenderLoop& loop, const dynamic_array<RenderObject>& objects,
                           const dynamic_array<int32_t>& offsets, const dynamic_array<uint8_t>& blocks,
                           ShaderPassContext& context)
{
    if (loop.camera == nullptr || loop.cullResults == nullptr || !IsShadowingEnabled(true))
        return nullptr;
    // A symmetric perspective or orthographic matrix has zero in both places; a projection with
    // either term set gets no forward shadows.
    const Matrix4x4f& projection = loop.camera->GetProjectionMatrix();
    if (projection.m_Data[2] != 0.0f || projection.m_Data[6] != 0.0f)
        return nullptr;
    const ActiveLight* main = nullptr;
    MinMaxAABB receivers = EmptyShadowBounds();
    std::vector<LightShadow> additive;
    // Only receivers within the shadow range ask for a map or widen its fit.
    ShadowCullData range;
    SetupShadowCullData(*loop.camera, loop.camera->GetCameraToWorldMatrix().GetPosition(), range);
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const ForwardLightsBlock* block = BlockAt(offsets, blocks, i);
        const VisibleNode* node = objects[i].node;
        if (block == nullptr || node == nullptr || node->renderer == nullptr || !node->renderer->GetReceiveShadows() ||
            !IsAABBInShadowRange(range, node->worldAABB))
            continue;
        // Done before the main light is tested, so an object under a different main light still
        // counts as a receiver of its additive lights.
        if (AdmitsAdditiveShadows(objects[i]))
            GatherAdditiveReceiver(additive, *block, *node);
        // The first suitable receiver settles the main light for the whole list. An object under
        // another one does not widen the fit, and SetupBaseShadows later turns it down by the same
        // comparison.
        if (!CastsFromMainLight(block) || (main != nullptr && block->mainLight != main))
            continue;
        main = block->mainLight;
        GrowShadowBounds(receivers, node->worldAABB.GetMin(), node->worldAABB.GetMax());
    }
    Camera& camera = *loop.camera;
    ForwardShadowMap mainMap;
    const bool mainShadowed =
        main != nullptr && FindOrRenderShadowMap(camera, *loop.cullResults, *main, receivers, context, mainMap);
    // A light that yields no map is dropped, so SetupAddShadows won't find it. The erase call
    // returns the next element, which is why the increment is skipped then.
    for (auto it = additive.begin(); it != additive.end();)
    {
        if (!FindOrRenderShadowMap(camera, *loop.cullResults, *it->light, it->receivers, context, it->map))
        {
            it = additive.erase(it);
            continue;
        }
        ++it;
    }
    // Failed lookups leave their maps empty, so nothing from the pool is outstanding and no state
    // is needed.
    if (!mainShadowed && additive.empty())
        return nullptr;
    ForwardShadowState* state = new ForwardShadowState();
    state->camera = loop.camera;
    if (mainShadowed)
    {
        state->light = main;
        state->map = mainMap;
    }
    state->additive = std::move(additive);
    state->range = range;
    // Set once for the list, as the centre is the same for every object. The last component tells
    // the shader which fade to use: 1 around a sphere's centre, 0 from the camera.
    Vector3f centre;
    bool sphere = false;
    state->fadeDistance = ForwardShadowFadeDistance(camera, &centre, &sphere);
    SetBuiltinVectorByName(GetGfxDevice(), "kovex_ShadowFadeCenterAndType",
                           Vector4f(centre.x, centre.y, centre.z, sphere ? 1.0f : 0.0f));
    return state;
}

// False means that neither device nor keywords were touched. The block's main light is compared by
// address with the one the map was drawn for, since a map of another light would give wrong
// shadows.
bool SetupBaseShadows(void* opaque, const RenderObject& object, const uint8_t* block, ShaderPassContext& context)
{
    const ForwardShadowState& state = *static_cast<const ForwardShadowState*>(opaque);
    const ForwardLightsBlock* lights = reinterpret_cast<const ForwardLightsBlock*>(block);
    if (state.light == nullptr || lights == nullptr || lights->mainLight != state.light ||
        !ReceivesInRange(state, object))
        return false;
    GfxDevice& device = GetGfxDevice();
    const SharedLightData& light = *state.light->light;
    const ShadowMapCacheEntry& shadow = state.map.shadow;
    SetupForwardShadowSampling(*state.camera, light, shadow.texture, shadow.worldToShadow[0], state.fadeDistance,
                               context);
    // The call above sets only the first cascade's matrix; the full set and the split borders are
    // added here.
    SetCascadedShadowReceiverParams(device, shadow.worldToShadow, shadow.cascadeCount, shadow.splits,
                                    shadow.splitSpheres, context.keywords);
    SetShadowKeywords(context, light.m_Type, light.m_Shadows.m_Type, true, IsSoftShadowsEnabled());
    return true;
}

// The index counts the pixel lights of this object's block and not the entries of state.additive:
// the same light may be at 2 in one block and 0 in another. So the light is fetched from the block
// and then searched for by address.
bool SetupAddShadows(void* opaque, const RenderObject& object, const uint8_t* block, int additiveIndex,
                     ShaderPassContext& context)
{
    const ForwardShadowState& state = *static_cast<const ForwardShadowState*>(opaque);
    const ForwardLightsBlock* lights = reinterpret_cast<const ForwardLightsBlock*>(block);
    if (lights == nullptr || additiveIndex < 0 || additiveIndex >= lights->pixelLightCount ||
        !ReceivesInRange(state, object))
        return false;
    const ActiveLight* active = lights->GetPixelLight(additiveIndex);
    const auto found = std::find_if(state.additive.begin(), state.additive.end(),
                                    [&](const LightShadow& s) { return s.light == active; });
    // Also stops a null light: gathering never stores one, so the search fails before active is
    // dereferenced below.
    if (found == state.additive.end() || found->map.shadow.texture == nullptr)
        return false;
    const SharedLightData& light = *active->light;
    const ShadowMapCacheEntry& shadow = found->map.shadow;
    SetupForwardShadowSampling(*state.camera, light, shadow.texture, shadow.worldToShadow[0], state.fadeDistance,
                               context);
    // Spot and point lights have no cascades, so their set-up ends with the single matrix; the
    // keywords are told the same through the fourth argument.
    const bool directional = light.m_Type == kShadowLightDirectional;
    if (directional)
        SetCascadedShadowReceiverParams(GetGfxDevice(), shadow.worldToShadow, shadow.cascadeCount, shadow.splits,
                                        shadow.splitSpheres, context.keywords);
    SetShadowKeywords(context, light.m_Type, light.m_Shadows.m_Type, directional, IsSoftShadowsEnabled());
    return true;
}

void ClearForwardShadowKeywords(ShaderPassContext& context)
{
    ClearShadowKeywords(context);
}

// No light is passed in, so a directional light's keywords are set, with the same fourth argument
// as when a map is drawn. Soft shadows are passed as true without consulting IsSoftShadowsEnabled.
void SetDepthCasterKeywords(ShaderPassContext& context)
{
    SetShadowKeywords(context, kShadowLightDirectional, 1, false, true);
}

// The end of the list: the screen-space shadows drawn for one eye of a
// stereo camera go back to the pool; the maps stay in the camera's cache.
void ReleaseForwardShadows(void* opaque)
{
    ForwardShadowState* state = static_cast<ForwardShadowState*>(opaque);
    RenderBufferManager* pool = GetRenderBufferManager();
    // Textures without the release mark stay out of the pool, because the cache still refers to
    // them and a reused buffer would spoil a later hit. With no pool nothing is given back, but
    // the state is deleted all the same.
    auto release = [pool](const ForwardShadowMap& map)
    {
        if (map.release && map.shadow.texture != nullptr && pool != nullptr)
            pool->ReleaseTempBuffer(map.shadow.texture);
    };
    if (state->light != nullptr)
        release(state->map);
    for (const LightShadow& shadow : state->additive)
        release(shadow.map);
    delete state;
}

// A stereo camera keeps its maps here, since the second eye still reads them; ClearCameraShadows
// is the call that drops them regardless.
void CleanupCameraShadows(Camera& camera)
{
    if (!camera.IsStereoEnabled())
        ClearShadowMapCache(camera);
}

void ClearCameraShadows(Camera& camera)
{
    ClearShadowMapCache(camera);
}
} // namespace

// The hooks are installed as one table because they depend on each other: the state made by the
// render hook can be read and deleted only by the set-up and release hooks given here.
void InstallForwardShadows()
{
    ForwardShadowHooks hooks;
    hooks.renderShadows = &RenderForwardShadows;
    hooks.setupBaseShadows = &SetupBaseShadows;
    hooks.setupAddShadows = &SetupAddShadows;
    hooks.clearShadowKeywords = &ClearForwardShadowKeywords;
    hooks.setDepthCasterKeywords = &SetDepthCasterKeywords;
    hooks.release = &ReleaseForwardShadows;
    hooks.cleanupCamera = &CleanupCameraShadows;
    hooks.clearCameraShadows = &ClearCameraShadows;
    SetForwardShadowHooks(hooks);
}
