/*
 * Keeps two parallel tables, IDs and records, which are filled together and read through the same
 * index rule.
 */
#include "Runtime/Shaders/DefaultTextures.h"

#include "Runtime/GfxDevice/DefaultTextureHooks.h"

namespace
{
TextureID g_DefaultTextureIDs[kDefaultTextureDimensionCount] = {};
BuiltinTextureEntry g_DefaultTexEnvs[kDefaultTextureDimensionCount] = {
    {0, 0, 0, -1}, {0, 1, 1, -1}, {0, 2, 2, -1}, {0, 3, 3, -1}, {0, 4, 4, -1}, {0, 5, 5, -1},
};

int DefaultTextureIndex(int dimension)
{
    // -1 and 6 both give 2, while 5 stays 5.
    return dimension >= 0 && dimension < kDefaultTextureDimensionCount ? dimension : 2;
}
}

TextureID GetBuiltinDefaultTextureID(int dimension)
{
    return g_DefaultTextureIDs[DefaultTextureIndex(dimension)];
}

const BuiltinTextureEntry& GetBuiltinDefaultTexEnv(int dimension)
{
    return g_DefaultTexEnvs[DefaultTextureIndex(dimension)];
}

// Both arrays must hold six entries, since the parameters are plain pointers to the compiler.
// References handed out earlier by GetBuiltinDefaultTexEnv show the new records.
void SetBuiltinDefaultTextures(const TextureID ids[kDefaultTextureDimensionCount],
                               const BuiltinTextureEntry records[kDefaultTextureDimensionCount])
{
    for (int i = 0; i < kDefaultTextureDimensionCount; ++i)
    {
        g_DefaultTextureIDs[i] = ids[i];
        g_DefaultTexEnvs[i] = records[i];
    }
    // The device's display lists bind these too where a built-in texture
    // has none.
    GetDefaultTextureHooks().defaultTextureID = &GetBuiltinDefaultTextureID;
}
