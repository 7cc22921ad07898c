// Which of a camera's lights light one object in the forward path: one
// directional main light and up to four per-vertex lights in the base pass,
// an additive pass per further per-pixel light, the rest folded into the
// object's spherical harmonics, with fades at the budget boundaries so the
// picture stays steady when a light crosses them.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"

struct ActiveLight;
struct ActiveLights;
struct LightIndexEntry;
struct ShaderPassContext;
struct VisibleNode;
class SharedLightData;

enum ForwardLightFlags : uint32_t
{
    kForwardLightsLightmapped = 1,
    kForwardLightsVertexLit = 2,
    kForwardLightsNoAddPass = 4,
    kForwardLightsPositionProbes = 8,
    kForwardLightsIndexedProbes = 16,
};

// Appended per object to the frame's byte buffer; the light pointers follow
// it: the per-pixel lights, then the per-vertex lights.
struct ForwardLightsBlock
{
    SphericalHarmonicsL2 sh;
    const ActiveLight* mainLight;
    int32_t pixelLightCount;
    int32_t vertexLightCount;
    float pixelFade;
    float vertexFade;

    const ActiveLight* const* GetLights() const { return reinterpret_cast<const ActiveLight* const*>(this + 1); }
    const ActiveLight* GetPixelLight(int i) const { return GetLights()[i]; }
    const ActiveLight* GetVertexLight(int i) const { return GetLights()[pixelLightCount + i]; }
    size_t GetByteSize() const
    {
        return sizeof(ForwardLightsBlock) + sizeof(const ActiveLight*) * (pixelLightCount + vertexLightCount);
    }
};
static_assert(sizeof(ForwardLightsBlock) % alignof(const ActiveLight*) == 0, "the light pointers follow aligned");

struct ForwardLightInputs
{
    uint32_t flags = 0;
    // The quality level's pixel light count; 0 when the camera allows none.
    int pixelLightLimit = 4;
    // The scene's ambient; null for none.
    const SphericalHarmonicsL2* ambientSH = nullptr;
};

// Appends one block for the object; answers its offset in buffer (blocks
// start aligned for the pointers they hold).
size_t FindForwardLightsForObject(dynamic_array<uint8_t>& buffer, const LightIndexEntry* lights, int count,
                                  const ActiveLights& activeLights, const VisibleNode& node,
                                  const ForwardLightInputs& inputs);
inline const ForwardLightsBlock& GetForwardLightsBlock(const dynamic_array<uint8_t>& buffer, size_t offset)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(buffer.data() + offset);
}
void FoldLightIntoSH(const VisibleNode& node, const SharedLightData& light, SphericalHarmonicsL2& sh, float weight);
void SetupForwardBaseLights(const ForwardLightsBlock& block, ShaderPassContext& context);
void SetupForwardAddLight(const SharedLightData& light, ShaderPassContext& context, float fade);
// The fade of additive light i of the block: the last one carries the pixel fade.
float GetForwardAddLightFade(const ForwardLightsBlock& block, int additiveIndex);
