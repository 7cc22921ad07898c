/*
 * Supplies HDR decode vectors by usage mode, where a nonzero colour space selects the linear
 * values, and default texture records by dimension. The ID lookup goes through the record lookup,
 * so both treat a bad dimension alike.
 */
#include "Runtime/Shaders/StandIns/TextureStandIn.h"

Vector4f GetTextureHDRDecodeValues(int usageMode, int colorSpace)
{
    switch (usageMode)
    {
        case 1:
        case 7: return colorSpace != 0 ? Vector4f(4.594794f, 0.01f, 0.0f, 0.0f) : Vector4f(2.0f, 0.01f, 0.0f, 0.0f);
        case 2:
        case 5: return colorSpace != 0 ? Vector4f(34.49324f, 2.2f, 0.0f, 0.0f) : Vector4f(5.0f, 1.0f, 0.0f, 0.0f);
        case 4: return Vector4f(2.0f, 0.01f, -1.0f, 0.0f);
        default: return Vector4f(1.0f, 0.01f, 0.0f, 0.0f);
    }
}

namespace
{
// Default textures get IDs of their own, one per dimension.
BuiltinTextureEntry g_DefaultTexEnvs[6] = {
    {0, 0, 0, -1}, {901, 1, 1, -1}, {902, 2, 2, -1}, {903, 3, 3, -1}, {904, 4, 4, -1}, {902, 2, 5, -1},
};
}

TextureID GetBuiltinDefaultTextureID(int dimension)
{
    return GetBuiltinDefaultTexEnv(dimension).texture;
}

const BuiltinTextureEntry& GetBuiltinDefaultTexEnv(int dimension)
{
    // Out-of-range dimensions fall back to the 2D entry: 7 or -1 gives ID 902.
    return g_DefaultTexEnvs[dimension >= 0 && dimension <= 5 ? dimension : 2];
}
