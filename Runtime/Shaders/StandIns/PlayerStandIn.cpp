/*
 * Holds a single time source, zeroed until a caller writes it.
 */
#include "Runtime/Shaders/StandIns/PlayerStandIn.h"

ShaderTimeSource& GetShaderTimeSource()
{
    static ShaderTimeSource source;
    return source;
}
