/*
 * Keeps one global set of hooks, null until installed; setting replaces them all.
 */
#include "Runtime/Camera/RenderLoops/DeferredPathHooks.h"

namespace
{
DeferredPathHooks g_DeferredPathHooks;
}

void SetDeferredPathHooks(const DeferredPathHooks& hooks)
{
    g_DeferredPathHooks = hooks;
}

const DeferredPathHooks& GetDeferredPathHooks()
{
    return g_DeferredPathHooks;
}
