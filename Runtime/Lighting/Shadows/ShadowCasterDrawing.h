// Drawing one cascade's or cube face's casters into the bound shadow map:
// their pieces sorted by material, mesh and depth, and each run of pieces
// that can share a pass drawn after one application of it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Vector4.h"

class GfxDevice;
struct ShadowMapJobHeader;
struct ShaderPassContext;

// One piece of a caster that goes into the map.
struct ShadowCasterSortEntry
{
    uint64_t key;
    int32_t item;
    size_t piece;
};

// Bits 0..13 the depth (0..1, clamped) in 16383 steps, 16..31 the low half
// of the mesh key, 32..62 the material's sort value, 63 two-sided.
uint64_t MakeShadowCasterSortKey(float depth, int32_t meshKey, uint32_t materialSortValue, bool twoSided);
// Ascending by key, with the render loops' parallel sort; answers its jobs.
int SortShadowCasterEntries(ShadowCasterSortEntry* first, ShadowCasterSortEntry* last);
// Whether two LOD fades draw alike: no fade only matches no fade, two
// percentage (negative) fades within 1e-6, two cross-fades in the same
// sixteenth.
bool ShadowCasterFadesMatch(float a, float b);
// "kovex_LightShadowBias" for the casters' passes: (depth bias, 1 for a
// directional light, normal bias, 0).
void SetShadowCasterBias(GfxDevice& device, ShaderPassContext& context, const Vector4f& bias);
// Renderer kinds whose shadow-caster passes take no normal bias.
bool ShadowCasterSkipsNormalBias(uint32_t rendererType);

// The casters whose mask has bit index, drawn with the current view,
// projection and viewport; the device's view and world matrices, depth bias
// and forced cull mode are as before afterwards.
void DrawShadowCasters(ShadowMapJobHeader& header, int index, ShaderPassContext& context);
