// What the forward loop needs of the lighting: per-object light blocks, the
// light set-up of base, additive and vertex-lit passes, the ambient and the
// skybox. The lighting library sits above the render loops and installs
// these; with none installed, objects draw unlit with a zero ambient and no
// skybox is drawn.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

class Camera;
struct CullResults;
struct ShaderPassContext;
namespace Kovex
{
class Material;
}

// Object flags handed to findForwardLights.
enum ForwardObjectFlags : uint8_t
{
    kForwardObjectLightmapped = 1 << 0,
    kForwardObjectVertexLit = 1 << 1,
    kForwardObjectNoAdditivePass = 1 << 2,
    kForwardObjectPositionProbes = 1 << 3,
    kForwardObjectIndexedProbes = 1 << 4,
};

struct ForwardLightingHooks
{
    // Waits for the per-renderer light lists of the results.
    void (*syncLightJobs)(CullResults& results) = nullptr;
    // Appends the object's light block (the lighting's own layout); answers
    // its offset in blocks, -1 for none.
    int32_t (*findForwardLights)(dynamic_array<uint8_t>& blocks, const CullResults& results, int visibleNodeIndex,
                                 uint8_t objectFlags, int pixelLightLimit, const float ambientSH[27]) = nullptr;
    int (*additiveLightCount)(const uint8_t* block) = nullptr;
    // 27 floats, nine per colour channel.
    const float* (*blockSH)(const uint8_t* block) = nullptr;
    bool (*blocksEqual)(const uint8_t* a, const uint8_t* b) = nullptr;
    void (*setupForwardBaseLights)(const uint8_t* block, ShaderPassContext& context) = nullptr;
    void (*setupForwardAddLight)(const uint8_t* block, int additiveIndex, ShaderPassContext& context) = nullptr;
    // Limits an additive light's pass to its screen rectangle; false for a
    // light that lights everything (nothing set).
    bool (*setAddLightScissor)(const uint8_t* block, int additiveIndex, const int renderRect[4]) = nullptr;
    // A null block sets up no lights.
    void (*setupVertexLitLights)(const uint8_t* block, ShaderPassContext& context) = nullptr;
    void (*setAmbientToDevice)() = nullptr;
    void (*getAmbientSH)(float out[27]) = nullptr;
    Kovex::Material* (*getSkyboxMaterial)() = nullptr;
    void (*drawSkybox)(Camera& camera, Kovex::Material& material) = nullptr;
    // End of a camera's render: the command buffers of the results' lights
    // give back the temporaries they took.
    void (*releaseLightTemporaries)(const CullResults& results) = nullptr;
};

void SetForwardLightingHooks(const ForwardLightingHooks& hooks);
const ForwardLightingHooks& GetForwardLightingHooks();
