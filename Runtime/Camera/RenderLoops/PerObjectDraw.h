// Small steps every render loop takes per object or per pass: lightmap
// keywords, lightmap decode values, the dimension check of a built-in
// texture binding, the sub-shader of a replacement render and a pass's
// quality requirement.
#pragma once

#include <cstdint>

class Shader;
struct BuiltinTextureEntry;
struct ShaderPassContext;
namespace Kovex
{
class Material;
}

// Dimension names by value: "NONE", "1D", "2D", "3D", "cubemap", "any".
const char* TextureDimensionName(int dimension);
void CheckTexturePropertyDimension(BuiltinTextureEntry& record, int32_t textureID, int dimension,
                                   const char* propertyName);
// The lightmap keyword groups for a renderer's (baked, realtime) index pair
// and the scene's lightmaps mode; no lightmap textures exist in this engine,
// so only the keywords change.
void SetupObjectLightmaps(uint32_t lightmapIndices, int lightmapsMode, int lightmapKind, ShaderPassContext& context);
void SetLightmapDecodeValues(ShaderPassContext& context);
// The sub-shader of a replacement render; -1 leaves the object out.
int GetReplacementSubShaderIndex(const Shader* shader, const Shader* replacement, int32_t tagID, int32_t tagValue);
bool GetQualitySoftVegetation();
bool CheckPassQualityMask(int passIndex, const Kovex::Material& material);
