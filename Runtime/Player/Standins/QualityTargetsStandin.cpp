#include "Runtime/Player/Standins/QualityTargetsStandin.h"

namespace
{
int g_AnisoFilterMode = 1;
int g_MasterTextureLimit = 0;
LODGroupManager* g_LODGroupManager = nullptr;
}

int GetGlobalAnisoFilterMode()
{
    return g_AnisoFilterMode;
}

void SetGlobalAnisoFilterMode(int mode)
{
    g_AnisoFilterMode = mode;
}

int GetMasterTextureLimit()
{
    return g_MasterTextureLimit;
}

void SetMasterTextureLimit(int limit)
{
    g_MasterTextureLimit = limit;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return g_LODGroupManager;
}

void SetLODGroupManagerPtr(LODGroupManager* manager)
{
    g_LODGroupManager = manager;
}
