/*
 * Holds the one installed table of lighting callbacks; setting replaces it whole, including unset
 * entries.
 */
#include "Runtime/Camera/RenderLoops/ForwardLightingHooks.h"

namespace
{
ForwardLightingHooks g_ForwardLightingHooks;
}

void SetForwardLightingHooks(const ForwardLightingHooks& hooks)
{
    g_ForwardLightingHooks = hooks;
}

const ForwardLightingHooks& GetForwardLightingHooks()
{
    return g_ForwardLightingHooks;
}
