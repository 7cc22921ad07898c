/*
 * A plain counter that each scope raises when constructed and lowers when destroyed, so nested
 * probe renders add up.
 */
#include "Runtime/Lighting/ReflectionProbeRenderCount.h"

namespace
{
// Main thread only, as every render.
int g_ProbeRenderCount = 0;
}

int ReflectionProbeRenderCount()
{
    return g_ProbeRenderCount;
}

ReflectionProbeRenderScope::ReflectionProbeRenderScope()
{
    ++g_ProbeRenderCount;
}

ReflectionProbeRenderScope::~ReflectionProbeRenderScope()
{
    --g_ProbeRenderCount;
}
