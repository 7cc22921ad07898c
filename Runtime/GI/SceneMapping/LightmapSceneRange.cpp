/*
 * Plain list operations on scene ranges: a linear search for the first match, a reset to one
 * range, and an append at the end that checks neither for a repeated scene handle nor for overlap
 * with earlier ranges.
 */
#include "Runtime/GI/SceneMapping/LightmapSceneRange.h"

int FindLightmapSceneRange(const LightmapSceneRanges& ranges, int32_t sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return static_cast<int>(i);
    return -1;
}

void ResetLightmapSceneRanges(LightmapSceneRanges& ranges, int32_t sceneHandle, int32_t count)
{
    if (count == 0)
        return;
    ranges.clear();
    AppendLightmapSceneRange(ranges, sceneHandle, 0, count);
}

void AppendLightmapSceneRange(LightmapSceneRanges& ranges, int32_t sceneHandle, int32_t firstIndex, int32_t count)
{
    LightmapSceneRange range;
    range.sceneHandle = sceneHandle;
    range.firstIndex = firstIndex;
    range.count = count;
    ranges.push_back(range);
}
