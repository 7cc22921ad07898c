// Stand-in for what the quality settings push into the texture and
// level-of-detail subsystems until they land: the global anisotropic
// filtering mode, the master texture mip limit, and the level-of-detail
// group manager (absent until something installs one). The real texture
// and culling code replaces this file.
#pragma once

int GetGlobalAnisoFilterMode();
void SetGlobalAnisoFilterMode(int mode);
int GetMasterTextureLimit();
// Textures would reload when the limit changes.
void SetMasterTextureLimit(int limit);

struct LODGroupManager
{
    float lodBias = 1.0f;
    int maximumLODLevel = 0;
};
// Null when no level-of-detail group manager exists.
LODGroupManager* GetLODGroupManagerPtr();
void SetLODGroupManagerPtr(LODGroupManager* manager);
