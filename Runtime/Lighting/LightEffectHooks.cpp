/*
 * Holds one process-wide table of effect callbacks, each null until a table is set.
 */
#include "Runtime/Lighting/LightEffectHooks.h"

namespace
{
LightEffectHooks g_LightEffectHooks;
}

void SetLightEffectHooks(const LightEffectHooks& hooks)
{
    g_LightEffectHooks = hooks;
}

const LightEffectHooks& GetLightEffectHooks()
{
    return g_LightEffectHooks;
}
