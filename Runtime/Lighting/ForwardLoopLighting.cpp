#include "Runtime/Lighting/ForwardLoopLighting.h"

#include <cstring>

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardLightingHooks.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightShaderSetup.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/SharedLightData.h"

namespace
{
const ForwardLightsBlock& Block(const uint8_t* bytes)
{
    return *reinterpret_cast<const ForwardLightsBlock*>(bytes);
}

int32_t FindLights(dynamic_array<uint8_t>& blocks, const CullResults& results, int visibleNodeIndex, uint8_t flags,
                   int pixelLightLimit, const float ambientSH[27])
{
    if (visibleNodeIndex < 0 || size_t(visibleNodeIndex) >= results.visibleNodes.size())
        return -1;
    const RendererLights lights = GetRendererLights(results, visibleNodeIndex);
    SphericalHarmonicsL2 ambient;
    std::memcpy(ambient.sh, ambientSH, sizeof(ambient.sh));
    ForwardLightInputs inputs;
    inputs.flags = flags;
    inputs.pixelLightLimit = pixelLightLimit;
    inputs.ambientSH = &ambient;
    return int32_t(FindForwardLightsForObject(blocks, lights.entries, lights.count, GetActiveLights(results),
                                              results.visibleNodes[visibleNodeIndex], inputs));
}

int AdditiveCount(const uint8_t* block)
{
    return Block(block).pixelLightCount;
}

const float* BlockSH(const uint8_t* block)
{
    return Block(block).sh.sh;
}

bool BlocksEqual(const uint8_t* a, const uint8_t* b)
{
    const ForwardLightsBlock& x = Block(a);
    const ForwardLightsBlock& y = Block(b);
    return x.GetByteSize() == y.GetByteSize() && std::memcmp(a, b, x.GetByteSize()) == 0;
}

void SetupBase(const uint8_t* block, ShaderPassContext& context)
{
    SetupForwardBaseLights(Block(block), context);
}

void SetupAdd(const uint8_t* block, int index, ShaderPassContext& context)
{
    const ForwardLightsBlock& b = Block(block);
    if (index < 0 || index >= b.pixelLightCount || b.GetPixelLight(index)->light == nullptr)
        return;
    SetupForwardAddLight(*b.GetPixelLight(index)->light, context, GetForwardAddLightFade(b, index));
}

bool SetAddScissor(const uint8_t* block, int index, const int renderRect[4])
{
    const ForwardLightsBlock& b = Block(block);
    if (index < 0 || index >= b.pixelLightCount)
        return false;
    const ActiveLight& light = *b.GetPixelLight(index);
    if (light.type == kLightDirectional)
        return false;
    SetLightScissorRect(light.screenRect,
                        Rectf(float(renderRect[0]), float(renderRect[1]), float(renderRect[2]), float(renderRect[3])),
                        0, GetGfxDevice());
    return true;
}

void SetupVertexLights(const uint8_t* block, ShaderPassContext& context)
{
    if (block == nullptr)
    {
        SetupVertexLitLights(0, nullptr, context);
        return;
    }
    const ForwardLightsBlock& b = Block(block);
    SetupVertexLitLights(b.vertexLightCount, b.GetLights() + b.pixelLightCount, context);
}

void SetAmbient()
{
    if (const RenderSettings* settings = GetRenderSettingsPtr())
        settings->SetAmbientToDevice();
}

void AmbientSH(float out[27])
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
    {
        std::memset(out, 0, 27 * sizeof(float));
        return;
    }
    std::memcpy(out, settings->GetAmbientProbe().sh, 27 * sizeof(float));
}

Kovex::Material* SkyboxMaterial()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}
}  // namespace

void InstallForwardLoopLighting()
{
    ForwardLightingHooks hooks;
    hooks.syncLightJobs = &SyncRendererLightJobs;
    hooks.findForwardLights = &FindLights;
    hooks.additiveLightCount = &AdditiveCount;
    hooks.blockSH = &BlockSH;
    hooks.blocksEqual = &BlocksEqual;
    hooks.setupForwardBaseLights = &SetupBase;
    hooks.setupForwardAddLight = &SetupAdd;
    hooks.setAddLightScissor = &SetAddScissor;
    hooks.setupVertexLitLights = &SetupVertexLights;
    hooks.setAmbientToDevice = &SetAmbient;
    hooks.getAmbientSH = &AmbientSH;
    hooks.getSkyboxMaterial = &SkyboxMaterial;
    SetForwardLightingHooks(hooks);
}
