/*
 * Decides whether a renderer is lit from probes and fetches its harmonics, interpolated at a
 * position or read from one probe by index. The probe data is reached through the current lightmap
 * settings, and without them there is no probe lighting. The renderer's probe slot has two
 * meanings: in mode 1 it carries the cell hint from one lookup to the next, in mode 2 it is the
 * probe's index.
 */
#include "Runtime/Lighting/LightProbeLookup.h"

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"

namespace
{
const int32_t kProbesAtPosition = 1;
const int32_t kProbeByIndex = 2;
}

LightProbes* GetLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

SceneLightProbeKinds GetSceneLightProbeKinds()
{
    SceneLightProbeKinds kinds;
    if (const LightmapSettings* settings = GetLightmapSettings())
    {
        kinds.position = settings->HasPositionLightProbes();
        kinds.indexed = settings->HasIndexedLightProbes();
    }
    return kinds;
}

bool RendererUsesLightProbes(const BaseRenderer& renderer, bool positionProbes, bool indexedProbes)
{
    const Renderer* component = dynamic_cast<const Renderer*>(&renderer);
    if (component == nullptr)
        return false;
    const int32_t mode = component->GetLightProbeUsage();
    const bool available = (mode == kProbesAtPosition && positionProbes) || (mode == kProbeByIndex && indexedProbes);
    // Indices from 0xFFFE up count as no lightmap, and both have to be in that range.
    return available && renderer.GetLightmapIndex() >= 0xFFFE && renderer.GetDynamicLightmapIndex() >= 0xFFFE;
}

bool GetRendererLightProbeSH(BaseRenderer& renderer, const Vector3f& position, SphericalHarmonicsL2& out)
{
    Renderer* component = dynamic_cast<Renderer*>(&renderer);
    const LightmapSettings* settings = GetLightmapSettings();
    const LightProbes* probes = settings != nullptr ? settings->GetLightProbes() : nullptr;
    if (component == nullptr || probes == nullptr)
        return false;
    const int32_t mode = component->GetLightProbeUsage();
    if (mode == kProbeByIndex)
    {
        const int32_t probe = component->GetLightProbeSlot();
        if (probe < 0 || probe >= probes->GetProbeCount())
            return false;
        return settings->GetIndexedLightProbe(probe, out);
    }
    if (mode != kProbesAtPosition)
        return false;
    Vector3f at = position;
    // An anchor that resolves to a Transform replaces the given position; otherwise the cast gives
    // null and the position stands.
    if (const Transform* anchor = dynamic_cast<Transform*>(PPtrToObject(renderer.GetProbeAnchorInstanceID())))
        at = anchor->GetPosition();
    int hint = component->GetLightProbeSlot();
    settings->InterpolateLightProbe(at, hint, out);
    // Keeping the cell lets this renderer's next walk start where this one ended.
    component->SetLightProbeSlot(hint);
    return true;
}

void FillRendererLightProbeSH(const VisibleNode& node, const SphericalHarmonicsL2& defaultSH, bool use,
                              SphericalHarmonicsL2& out)
{
    // A lookup that fails falls through to the default, as does a node without a renderer.
    if (use && node.renderer != nullptr && GetRendererLightProbeSH(*node.renderer, node.worldAABB.m_Center, out))
        return;
    out = defaultSH;
}
