/*
 * Picks decode values by usage mode; only modes 1, 7, 2 and 5 depend on linear, and unlisted modes
 * get scale 1.
 */
#include "Runtime/Shaders/TextureHDRDecode.h"

Vector4f GetTextureHDRDecodeValues(int mode, bool linear)
{
    switch (mode)
    {
    case 1:
    case 7:
        return Vector4f(linear ? 4.5947938f : 2.0f, 0.01f, 0.0f, 0.0f);
    case 2:
    case 5:
        return Vector4f(linear ? 34.493244f : 5.0f, linear ? 2.2f : 1.0f, 0.0f, 0.0f);
    case 4:
        return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
    default:
        return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}
