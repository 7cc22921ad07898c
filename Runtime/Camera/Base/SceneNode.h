// One entry of the renderer scene and of the intermediate-renderer lists:
// what culling reads of a renderer without touching the renderer itself.
#pragma once

#include <cstdint>

class BaseRenderer;

// Index into the renderer scene's entries; -1 when not registered.
typedef int32_t SceneHandle;
const SceneHandle kInvalidSceneHandle = -1;

struct SceneNode
{
    BaseRenderer* renderer = nullptr;
    int32_t layer = 0;
    int32_t staticIndex = -1;
    uint16_t lodManagerIndex = 0;
    uint16_t lodGroupIndex = 0; // 0: in no LOD group
    uint32_t lodMask = 0;       // bit i: member of LOD level i; 0: in no group
    uint8_t needsWillRenderCallback = 0;
    uint8_t boundsDirty = 0;
    uint8_t disabled = 0; // a removal is pending; culling skips the entry
};
