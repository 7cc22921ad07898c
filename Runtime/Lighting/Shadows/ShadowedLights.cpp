/*
 * Runs shadow caster culling per light, from scheduling to clean-up. StartShadowCasterCulling
 * drops any earlier records, builds and schedules one for each qualifying active light, and hands
 * the list to the CullResults as a raw owning pointer. SyncShadowedLights waits for the scheduled
 * work, and ReleaseShadowedLights does so too before it deletes the list. The three reach the
 * culling library as hooks.
 */
#include "Runtime/Lighting/Shadows/ShadowedLights.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/CameraRendering.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/Shadows/ShadowCullData.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"
#include "Runtime/Lighting/SharedLightData.h"
#include "Runtime/Player/QualitySettings.h"

void SetupShadowCasterCulling(const Camera& camera, const CullResults& results, const SharedLightData& light,
                              const ShadowCullData& data, ShadowCasterCulling& out)
{
    out.parameters = results.parameters;
    out.cullData = data;
    const bool skip[6] = {};
    Plane planes[kMaxShadowCasterPlanes];
    const Vector3f position = light.m_LocalToWorld.GetPosition();
    // A directional light is described by its direction, the others by their position.
    const Vector3f lightVector = light.m_Type == kShadowLightDirectional ? light.m_LocalToWorld.GetAxisZ() : position;
    const int planeCount =
        CalculateShadowCasterCullPlanes(camera.GetOrthographic(), data.shadowPlanes, data.clipToWorld, data.eyePosition,
                                        light.m_Type, lightVector, planes, skip, 1.0f, data.shadowFarRatio);
    // Must follow the copy of the scene parameters above, whose planes these replace.
    SetCullingPlanes(out.parameters, planes, planeCount);
    // A layer has to be in both masks: 0110 and 0011 leave 0010.
    out.layerMask = light.m_CullingMask & camera.GetCullingMask();
    out.reach =
        MakeShadowCasterReach(light.m_Type, position, light.m_Range, light.m_SpotCotangent, light.m_WorldToLocal);
    out.excludeLightmapped = ExcludesLightmappedCasters(GetCameraRenderingPath(camera), light.m_Type,
                                                        light.m_ActuallyLightmapped, light.m_Lightmapping);
}

void StartShadowCasterCulling(CullResults& results, Camera* camera)
{
    // Comes before the early returns, so stale records are gone even when this camera gets no new
    // ones.
    ReleaseShadowedLights(results);
    if (camera == nullptr || results.lighting == nullptr || GetCameraRenderingPath(*camera) == kRenderPathVertexLit)
        return;
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    // Without loaded quality settings only directional lights go on; their shadows are not tested
    // against the quality level here.
    const bool localShadows = quality != nullptr && quality->GetCurrent().shadows != 0;
    ShadowCullData data;
    bool dataReady = false;
    auto lights = std::make_unique<ShadowedLights>();
    for (ActiveLight& active : results.lighting->activeLights.lights)
    {
        const SharedLightData* light = active.light;
        if (light == nullptr || !light->HasShadows())
            continue;
        const bool directional = light->m_Type == kShadowLightDirectional;
        const bool local = light->m_Type == kShadowLightSpot || light->m_Type == kShadowLightPoint;
        if (!directional && !(local && localShadows))
            continue;
        // The camera's data is the same for each light, so it is set up once, and not at all when
        // no light qualifies.
        if (!dataReady)
        {
            SetupShadowCullData(*camera, camera->GetCameraToWorldMatrix().GetPosition(), data);
            dataReady = true;
        }
        // Each record has its own allocation, so the pointers to it and its scheduled culling stay
        // valid when the vector grows.
        auto shadowed = std::make_unique<ShadowedLight>();
        // Points into the active light list, which must not be reallocated while the records live.
        shadowed->activeLight = &active;
        SetupShadowCasterCulling(*camera, results, *light, data, shadowed->culling);
        ScheduleShadowCasterCulling(shadowed->culling);
        active.shadowedLight = shadowed.get();
        lights->lights.push_back(std::move(shadowed));
    }
    // Ownership passes to the results, and ReleaseShadowedLights deletes the list. With no
    // shadowed lights the pointer stays null.
    if (!lights->lights.empty())
        results.shadowedLights = lights.release();
}

void SyncShadowedLights(CullResults& results)
{
    if (results.shadowedLights == nullptr)
        return;
    for (const std::unique_ptr<ShadowedLight>& light : results.shadowedLights->lights)
        SyncShadowCasterCulling(light->culling);
}

void ReleaseShadowedLights(CullResults& results)
{
    if (results.shadowedLights == nullptr)
        return;
    // The work must end before its records are deleted. The active lights' pointers are cleared
    // next so none is left dangling, and the null pointer at the end makes a second call harmless.
    SyncShadowedLights(results);
    if (results.lighting != nullptr)
        for (ActiveLight& active : results.lighting->activeLights.lights)
            active.shadowedLight = nullptr;
    delete results.shadowedLights;
    results.shadowedLights = nullptr;
}

void InstallShadowCasterCulling()
{
    ShadowCasterCullingHooks hooks;
    hooks.start = &StartShadowCasterCulling;
    hooks.sync = &SyncShadowedLights;
    hooks.release = &ReleaseShadowedLights;
    SetShadowCasterCullingHooks(hooks);
}
