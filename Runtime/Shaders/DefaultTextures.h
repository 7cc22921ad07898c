// The textures a shader samples where a property has none bound: one per
// texture dimension, with the record the lookups hand out. The texture
// subsystem fills the table when it makes its built-in textures; until then
// every entry holds texture 0.
#pragma once

#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"

enum
{
    kDefaultTextureDimensionCount = 6,
};

// An index outside 0..5 reads the 2D entry.
TextureID GetBuiltinDefaultTextureID(int dimension);
const BuiltinTextureEntry& GetBuiltinDefaultTexEnv(int dimension);
void SetBuiltinDefaultTextures(const TextureID ids[kDefaultTextureDimensionCount],
                               const BuiltinTextureEntry records[kDefaultTextureDimensionCount]);
