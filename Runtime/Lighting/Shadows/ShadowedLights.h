// Each shadowed light's caster culling, started at the end of a camera's
// scene culling and kept in the CullResults until PrepareShadowMaps waits
// for it; the culling library reaches it through the hooks installed here.
#pragma once

#include <memory>
#include <vector>

#include "Runtime/Lighting/Shadows/ShadowCasterCulling.h"

class Camera;
class SharedLightData;
struct ActiveLight;
struct CullResults;
struct ShadowCullData;

struct ShadowedLight
{
    const ActiveLight* activeLight = nullptr;
    ShadowCasterCulling culling;
};

struct ShadowedLights
{
    std::vector<std::unique_ptr<ShadowedLight>> lights;
};

// The caster culling of one light in one camera: the camera's culling
// parameters with the light's caster planes, its layer mask, its reach and
// the lightmapped-caster rule.
void SetupShadowCasterCulling(const Camera& camera, const CullResults& results, const SharedLightData& light,
                              const ShadowCullData& data, ShadowCasterCulling& out);

// Starts the caster culling of every active light that casts shadows (spot
// and point lights only when the quality level has shadows; none for a
// vertex-lit camera); each active light points to its record.
void StartShadowCasterCulling(CullResults& results, Camera* camera);
void SyncShadowedLights(CullResults& results);
void ReleaseShadowedLights(CullResults& results);
void InstallShadowCasterCulling();
