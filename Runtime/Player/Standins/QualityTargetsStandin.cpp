/*
 * Keeps one unowned pointer, null until set; the setter deletes nothing it replaces.
 */
#include "Runtime/Player/Standins/QualityTargetsStandin.h"

namespace
{
LODGroupManager* g_LODGroupManager = nullptr;
}

LODGroupManager* GetLODGroupManagerPtr()
{
    return g_LODGroupManager;
}

void SetLODGroupManagerPtr(LODGroupManager* manager)
{
    g_LODGroupManager = manager;
}
