// Which cascades of a directional light each caster is drawn into: a caster
// far from a cascade's stable-fit sphere, or outside the planes that bound
// what the light reaches of that cascade's slice, is left out of its tile.
#pragma once

#include <vector>

#include "Runtime/Lighting/Shadows/ShadowCascadeFit.h"
#include "Runtime/Lighting/Shadows/ShadowCullData.h"
#include "Runtime/Lighting/Shadows/ShadowMaps.h"

// Sets bit c of each item's mask when it is drawn into cascade c.
void CalculateCascadeCasterMasks(int cascadeCount, int shadowProjection, bool orthographic,
                                 const ShadowCascade cascades[4], const ShadowFitLight& light,
                                 const ShadowCullData& data, std::vector<ShadowCasterItem>& items);
