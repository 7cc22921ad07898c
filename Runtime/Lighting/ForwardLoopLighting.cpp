#include "Runtime/Lighting/ForwardLoopLighting.h"

#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Camera/RenderLoops/ForwardLightingHooks.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/ActiveLights.h"
#include "Runtime/Lighting/CullLights.h"
#include "Runtime/Lighting/ForwardLightingAdapters.h"
#include "Runtime/Lighting/ForwardLights.h"
#include "Runtime/Lighting/LightProbeLookup.h"
#include "Runtime/Lighting/LightShaderSetup.h"
#include "Runtime/Lighting/SharedLightData.h"

namespace
{
// Which kinds of probe lookup the scene's light-probe set can serve.
uint8_t SceneProbeFlags()
{
    const SceneLightProbeKinds kinds = GetSceneLightProbeKinds();
    return static_cast<uint8_t>((kinds.position ? kForwardLightsPositionProbes : 0u) |
                                (kinds.indexed ? kForwardLightsIndexedProbes : 0u));
}

// Read once per run of the forward loop, before it finds its objects' lights.
uint8_t g_SceneProbeFlags = 0;

void SyncLightJobsAndReadProbes(CullResults& results)
{
    SyncRendererLightJobs(results);
    g_SceneProbeFlags = SceneProbeFlags();
}

// The loop keeps each object's block by its offset in the shared buffer.
int32_t FindLights(dynamic_array<uint8_t>& blocks, const CullResults& results, int visibleNodeIndex, uint8_t flags,
                   int pixelLightLimit, const float ambientSH[27])
{
    if (visibleNodeIndex < 0 || size_t(visibleNodeIndex) >= results.visibleNodes.size())
        return -1;
    flags = static_cast<uint8_t>(flags | g_SceneProbeFlags);
    const size_t before = blocks.size();
    FindForwardLightsForNode(blocks, results, visibleNodeIndex, flags, pixelLightLimit, ambientSH);
    return blocks.size() > before ? int32_t(before) : -1;
}

// Point and spot lights draw their additive pass inside their screen
// rectangle; a directional light lights the whole view.
bool SetAddScissor(const uint8_t* block, int index, const int renderRect[4])
{
    const ForwardLightsBlock& b = *reinterpret_cast<const ForwardLightsBlock*>(block);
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
// Temporaries that the lights' command buffers took this render.
void ReleaseLightCommandBufferTemporaries(const CullResults& results)
{
    for (const ActiveLight& active : GetActiveLights(results).lights)
        if (active.light != nullptr)
            ReleaseCommandBufferTemporaries(active.light->GetCommandBuffers(), kLightEventCount);
}
} // namespace

void InstallForwardLoopLighting()
{
    ForwardLightingHooks hooks;
    hooks.syncLightJobs = &SyncLightJobsAndReadProbes;
    hooks.findForwardLights = &FindLights;
    hooks.additiveLightCount = &GetForwardBlockAdditiveLightCount;
    hooks.blockSH = &GetForwardBlockSH;
    hooks.blocksEqual = &AreForwardBlocksEqual;
    hooks.setupForwardBaseLights = &SetupForwardBaseLightsForBlock;
    hooks.setupForwardAddLight = &SetupForwardAddLightForBlock;
    hooks.setAddLightScissor = &SetAddScissor;
    hooks.setupVertexLitLights = &SetupVertexLitLightsForBlock;
    hooks.setAmbientToDevice = &SetSceneAmbientToDevice;
    hooks.getAmbientSH = &GetSceneAmbientSH;
    hooks.getSkyboxMaterial = &GetSceneSkyboxMaterial;
    hooks.drawSkybox = &DrawCameraSkybox;
    hooks.releaseLightTemporaries = &ReleaseLightCommandBufferTemporaries;
    SetForwardLightingHooks(hooks);
}
