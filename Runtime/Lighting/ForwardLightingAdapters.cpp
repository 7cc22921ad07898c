/*
 * Bridges a caller that knows only raw bytes and the lighting code that works on
 * ForwardLightsBlock. FindForwardLightsForNode appends a block for a visible node; the other block
 * functions view those bytes in place and pass them on to the set-up code. The scene functions
 * read the current RenderSettings and cope with there being none.
 */
#include "Runtime/Lighting/ForwardLightingAdapters.h"

#include <cstring>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightShaderSetup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"

namespace
{
// Views the bytes without copying, so the pointer must be the start of a block and the result
// lasts only as long as the buffer's storage.
const ForwardLightsBlock& BlockAt(const uint8_t* bytes)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(bytes);
}
static_assert(sizeof(ForwardLightsBlock) % 8 == 0, "blocks appended in a row stay aligned");
}

void FindForwardLightsForNode(dynamic_array<uint8_t>& blocks, const CullResults& results, int visibleNodeIndex,
                              uint8_t objectFlags, int pixelLightLimit, const float ambientSH[27])
{
    SphericalHarmonicsL2 ambient;
    if (ambientSH != nullptr)
        std::memcpy(ambient.sh, ambientSH, sizeof(ambient.sh));
    ForwardLightInputs inputs;
    inputs.flags = objectFlags;
    inputs.pixelLightLimit = pixelLightLimit;
    // Points at the local copy, which has to outlive the call below. Null means no ambient, not a
    // black one.
    inputs.ambientSH = ambientSH != nullptr ? &ambient : nullptr;
    const RendererLights lights = GetRendererLights(results, visibleNodeIndex);
    FindForwardLightsForObject(blocks, lights.entries, lights.count, GetActiveLights(results),
                               results.visibleNodes[visibleNodeIndex], inputs);
}

int GetForwardBlockAdditiveLightCount(const uint8_t* block)
{
    return BlockAt(block).pixelLightCount;
}

const float* GetForwardBlockSH(const uint8_t* block)
{
    // Points into the block itself, so it dangles once the buffer grows and moves.
    return BlockAt(block).sh.sh;
}

bool AreForwardBlocksEqual(const uint8_t* a, const uint8_t* b)
{
    // Comparing sizes first keeps memcmp from reading past the shorter block.
    const size_t size = BlockAt(a).GetByteSize();
    return size == BlockAt(b).GetByteSize() && std::memcmp(a, b, size) == 0;
}

void SetupForwardBaseLightsForBlock(const uint8_t* block, ShaderPassContext& context)
{
    SetupForwardBaseLights(BlockAt(block), context);
}

void SetupForwardAddLightForBlock(const uint8_t* block, int additiveIndex, ShaderPassContext& context)
{
    const ForwardLightsBlock& b = BlockAt(block);
    // The per-vertex pointers follow the per-pixel ones, so index pixelLightCount would fetch a
    // per-vertex light or run off the block.
    if (additiveIndex < 0 || additiveIndex >= b.pixelLightCount)
        return;
    SetupForwardAddLight(*b.GetPixelLight(additiveIndex)->light, context, GetForwardAddLightFade(b, additiveIndex));
}

void SetupVertexLitLightsForBlock(const uint8_t* block, ShaderPassContext& context)
{
    if (block == nullptr)
    {
        SetupVertexLitLights(0, nullptr, context);
        return;
    }
    const ForwardLightsBlock& b = BlockAt(block);
    SetupVertexLitLights(b.vertexLightCount, b.GetLights() + b.pixelLightCount, context);
}

void SetSceneAmbientToDevice()
{
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientToDevice();
}

void GetSceneAmbientSH(float out[27])
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
    {
        // An array parameter is a pointer, so the size is spelled out; sizeof(out) would clear
        // only a pointer's worth.
        std::memset(out, 0, sizeof(float) * 27);
        return;
    }
    std::memcpy(out, settings->GetAmbientProbe().sh, sizeof(float) * 27);
}

Kovex::Material* GetSceneSkyboxMaterial()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void DrawCameraSkybox(Camera& camera, Kovex::Material& material)
{
    RenderSkybox(&material, camera);
}
