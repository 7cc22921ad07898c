/*
 * Holds the installed shadow callbacks; until a set, every entry is null and callers must test.
 */
#include "Runtime/Camera/RenderLoops/ForwardShadowHooks.h"

namespace
{
ForwardShadowHooks g_ForwardShadowHooks;
}

void SetForwardShadowHooks(const ForwardShadowHooks& hooks)
{
    g_ForwardShadowHooks = hooks;
}

const ForwardShadowHooks& GetForwardShadowHooks()
{
    return g_ForwardShadowHooks;
}
