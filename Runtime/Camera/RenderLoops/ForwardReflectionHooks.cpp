/*
 * Holds the installed reflection callbacks; a reference from the getter also sees a table set
 * later.
 */
#include "Runtime/Camera/RenderLoops/ForwardReflectionHooks.h"

namespace
{
ForwardReflectionHooks g_ForwardReflectionHooks;
}

void SetForwardReflectionHooks(const ForwardReflectionHooks& hooks)
{
    g_ForwardReflectionHooks = hooks;
}

const ForwardReflectionHooks& GetForwardReflectionHooks()
{
    return g_ForwardReflectionHooks;
}
