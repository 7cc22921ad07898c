// Which consecutive elements of a per-scene list (baked lightmaps, realtime
// GI systems) each loaded scene contributed, so that unloading a scene can
// cut exactly its part out and move the later parts down.
#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"

struct LightmapSceneRange
{
    int32_t sceneHandle = 0;
    int32_t firstIndex = 0;
    int32_t count = 0;
};

typedef dynamic_array<LightmapSceneRange> LightmapSceneRanges;

// Index of the first range of the scene, -1 when it has none.
int FindLightmapSceneRange(const LightmapSceneRanges& ranges, int32_t sceneHandle);
// The list becomes the one range {handle, 0, count}; a zero count leaves it
// as it is.
void ResetLightmapSceneRanges(LightmapSceneRanges& ranges, int32_t sceneHandle, int32_t count);
void AppendLightmapSceneRange(LightmapSceneRanges& ranges, int32_t sceneHandle, int32_t firstIndex, int32_t count);
