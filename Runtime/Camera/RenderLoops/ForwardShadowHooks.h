// What the forward loop needs of the shadows: the shadow maps an opaque
// list's receivers need, drawn before the list, the main light's shadow
// sampling in each base pass, the other shadowed lights' sampling in their
// additive passes, and the end-of-render release of the maps a
// camera kept. The shadow library sits above the render loops and installs
// these; with none installed, nothing casts or receives shadows.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

class Camera;
struct RenderLoop;
struct RenderObject;
struct ShaderPassContext;

struct ForwardShadowHooks
{
    // Draws the shadow maps the list needs (blockOffsets index lightBlocks,
    // -1 for none); answers a state for the calls below, or null when no
    // object receives a shadow. The loop restores the camera's target after
    // a non-null answer.
    void* (*renderShadows)(RenderLoop& loop, const dynamic_array<RenderObject>& objects,
                           const dynamic_array<int32_t>& blockOffsets, const dynamic_array<uint8_t>& lightBlocks,
                           ShaderPassContext& context) = nullptr;
    // Before a base pass is applied: the shadow keywords and values of the
    // object's main light; false when it receives none.
    bool (*setupBaseShadows)(void* state, const RenderObject& object, const uint8_t* block,
                             ShaderPassContext& context) = nullptr;
    // Before an additive pass for the block's additive light k: that
    // light's shadow keywords and values; false when it casts none here.
    bool (*setupAddShadows)(void* state, const RenderObject& object, const uint8_t* block, int additiveIndex,
                            ShaderPassContext& context) = nullptr;
    void (*clearShadowKeywords)(ShaderPassContext& context) = nullptr;
    // The keywords of a depth pass's shadow casters: those of a directional
    // light's hard shadow.
    void (*setDepthCasterKeywords)(ShaderPassContext& context) = nullptr;
    void (*release)(void* state) = nullptr;
    // End of a camera's render: the maps it kept go back to the pool,
    // unless it renders in stereo, where the other eye reads them too.
    void (*cleanupCamera)(Camera& camera) = nullptr;
    // End of a stereo camera's render, after both eyes.
    void (*clearCameraShadows)(Camera& camera) = nullptr;
};

void SetForwardShadowHooks(const ForwardShadowHooks& hooks);
const ForwardShadowHooks& GetForwardShadowHooks();
