#include "Runtime/Shaders/StandIns/PlayerStandIn.h"

namespace
{
int g_ColorSpace = 0;
}

// Weak: in a program that links the player, the player's own answer wins.
__attribute__((weak)) int GetActiveColorSpace()
{
    return g_ColorSpace;
}

void SetActiveColorSpace(int colorSpace)
{
    g_ColorSpace = colorSpace;
}

ShaderTimeSource& GetShaderTimeSource()
{
    static ShaderTimeSource source;
    return source;
}
