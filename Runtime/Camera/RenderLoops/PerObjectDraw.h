// Small steps every render loop takes per object or per pass: lightmap
// keywords, lightmap decode values, the dimension check of a built-in
// texture binding, the sub-shader of a replacement render and a pass's
// quality requirement.
#pragma once

#include <cstdint>

#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"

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
// The current scene's lightmaps as the render loops bind them, kept by the
// lighting's lightmap settings: the lightmaps mode, a (baked, indirect)
// texture pair per baked lightmap, a texture triple per realtime atlas and
// the two decode vectors.
struct SceneLightmaps
{
    int lightmapsMode = 0;
    // 2 forces the directional keywords off.
    int lightmapKind = 0;
    const TextureID* bakedPairs = nullptr; // 2 per lightmap
    int bakedCount = 0;
    const TextureID* realtimeTriples = nullptr; // 3 per atlas
    int realtimeCount = 0;
    // Bound for an index beyond the tables (the black texture).
    TextureID missing = 0;
    // Usage mode 0's values until the settings fill them.
    Vector4f bakedDecode = Vector4f(1.0f, 0.01f, 0, 0);
    Vector4f realtimeDecode = Vector4f(0, 0, 0, 0);
};

// Installed by the lighting; none (or a null answer) means no lightmaps.
typedef const SceneLightmaps* (*SceneLightmapsSource)();
void SetSceneLightmapsSource(SceneLightmapsSource source);
const SceneLightmaps* GetSceneLightmaps();

// The lightmap keyword groups for a renderer's (baked, realtime) index pair
// and, for a lightmapped one, its lightmap textures bound as the device's
// built-in textures. Null lightmaps: keywords only, with mode 0.
void SetupObjectLightmaps(const SceneLightmaps* lightmaps, uint32_t lightmapIndices, ShaderPassContext& context);
void SetLightmapDecodeValues(const SceneLightmaps* lightmaps, ShaderPassContext& context);
// The sub-shader of a replacement render; -1 leaves the object out.
int GetReplacementSubShaderIndex(const Shader* shader, const Shader* replacement, int32_t tagID, int32_t tagValue);
bool GetQualitySoftVegetation();
bool CheckPassQualityMask(int passIndex, const Kovex::Material& material);
