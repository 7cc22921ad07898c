// Stand-in for the level-of-detail group manager the quality settings push
// their bias and maximum level into (absent until something installs one).
// The real culling code replaces this file.
#pragma once

struct LODGroupManager
{
    float lodBias = 1.0f;
    int maximumLODLevel = 0;
};
// Null when no level-of-detail group manager exists.
LODGroupManager* GetLODGroupManagerPtr();
void SetLODGroupManagerPtr(LODGroupManager* manager);
