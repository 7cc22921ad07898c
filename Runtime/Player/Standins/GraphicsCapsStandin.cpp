/*
 * Keeps one process-wide flag that starts false and changes only through the setter.
 */
#include "Runtime/Player/Standins/GraphicsCapsStandin.h"

namespace
{
bool g_HasLinearRendering = false;
}

bool GetGraphicsCapsHasLinearRendering()
{
    return g_HasLinearRendering;
}

void SetGraphicsCapsHasLinearRendering(bool supported)
{
    g_HasLinearRendering = supported;
}
