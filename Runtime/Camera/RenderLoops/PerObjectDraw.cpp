/*
 * Computes the state that depends on one object or one pass just before it is drawn.
 * SetupObjectLightmaps splits a packed index pair, switches three keyword groups in the pass
 * context and binds textures into the device's built-in table through
 * CheckTexturePropertyDimension. The lightmap data comes from a callback the lighting installs, so
 * it can be absent, and each user handles null. The remaining functions answer questions for the
 * loops: which sub-shader a replacement render uses, and whether a pass may run at the current
 * quality level.
 */
#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"

#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "Runtime/Shaders/ShaderTexture.h"
#include "Runtime/Shaders/TextureHDRDecode.h"

namespace
{
// Each group's values must stay consecutive, because SetExclusive disables a whole range from its
// first to its last member.
enum : int
{
    kKeywordLightmapOff = 13,
    kKeywordLightmapOn = 14,
    kKeywordDirLightmapOff = 15,
    kKeywordDirLightmapCombined = 16,
    kKeywordDirLightmapSeparate = 17,
    kKeywordDynamicLightmapOff = 18,
    kKeywordDynamicLightmapOn = 19,
};

// Leaves exactly one keyword of the group enabled. Clearing the range first removes the choice
// made for the previous object, since the context carries its keywords from draw to draw.
void SetExclusive(ShaderKeywordSet& keywords, int first, int last, int chosen)
{
    for (int k = first; k <= last; ++k)
        keywords.Disable(k);
    keywords.Enable(chosen);
}
} // namespace

const char* TextureDimensionName(int dimension)
{
    static const char* const kNames[] = {"NONE", "1D", "2D", "3D", "cubemap", "any"};
    return dimension >= 0 && dimension <= 5 ? kNames[dimension] : "unknown";
}

void CheckTexturePropertyDimension(BuiltinTextureEntry& record, int32_t textureID, int dimension,
                                   const char* propertyName)
{
    // The record is written before any check, so a mismatch is reported but the texture is still
    // bound.
    record.texture = textureID;
    record.dimension = dimension;
    // Texture 0 with dimension 0 is an unbind and matches any declared dimension.
    if (textureID == 0 && dimension == 0)
        return;
    // A declared dimension of 5 (\"any\") accepts everything. A 2D texture on a property declared
    // as cubemap, for example, gives the error.
    if (record.declaredDimension != 5 && record.declaredDimension != dimension)
        ErrorString(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                 TextureDimensionName(dimension), TextureDimensionName(record.declaredDimension),
                                 propertyName));
}

namespace
{
SceneLightmapsSource g_SceneLightmapsSource = nullptr;

void BindLightmapTexture(const char* name, TextureID texture)
{
    const int index = FindBuiltinTextureParam(name);
    // A name the built-in table doesn't know is skipped without a message.
    if (index < 0)
        return;
    BuiltinTextureEntry& entry = GetGfxDevice().GetBuiltinParamValues().textures[index];
    CheckTexturePropertyDimension(entry, texture, kTexDim2D, name);
}
} // namespace

void SetSceneLightmapsSource(SceneLightmapsSource source)
{
    g_SceneLightmapsSource = source;
}

const SceneLightmaps* GetSceneLightmaps()
{
    return g_SceneLightmapsSource != nullptr ? g_SceneLightmapsSource() : nullptr;
}

void SetupObjectLightmaps(const SceneLightmaps* lightmaps, uint32_t lightmapIndices, ShaderPassContext& context)
{
    // The baked index is in the low half and the realtime index in the high half. 0xFFFF0003 means
    // baked lightmap 3 and no realtime lightmap.
    const uint32_t baked = lightmapIndices & 0xFFFF, realtime = lightmapIndices >> 16;
    const int mode = lightmaps != nullptr ? lightmaps->lightmapsMode : 0;
    ShaderKeywordSet& keywords = context.keywords;
    int directional = kKeywordDirLightmapOff;
    // Directional keywords need at least one kind of lightmap on the object. Baked 0xFFFE or
    // 0xFFFF together with realtime 0xFFFF has neither; baked 0xFFFE with realtime 0 still follows
    // the mode.
    if (!((baked == 0xFFFE || baked == 0xFFFF) && realtime == 0xFFFF) &&
        (lightmaps == nullptr || lightmaps->lightmapKind != 2))
        directional = mode == 2   ? kKeywordDirLightmapSeparate
                      : mode == 1 ? kKeywordDirLightmapCombined
                                  : kKeywordDirLightmapOff;
    SetExclusive(keywords, kKeywordDirLightmapOff, kKeywordDirLightmapSeparate, directional);
    SetExclusive(keywords, kKeywordLightmapOff, kKeywordLightmapOn,
                 baked > 0xFFFD ? kKeywordLightmapOff : kKeywordLightmapOn);
    if (baked <= 0xFFFD && lightmaps != nullptr)
    {
        // Baked index 3 reads pair entries 6 and 7. An index at or past the count takes the
        // missing texture for both, which keeps the read inside the table and replaces what the
        // previous object bound.
        const bool known = baked < uint32_t(lightmaps->bakedCount);
        BindLightmapTexture("kovex_Lightmap", known ? lightmaps->bakedPairs[baked * 2] : lightmaps->missing);
        BindLightmapTexture("kovex_LightmapInd", known ? lightmaps->bakedPairs[baked * 2 + 1] : lightmaps->missing);
    }
    SetExclusive(keywords, kKeywordDynamicLightmapOff, kKeywordDynamicLightmapOn,
                 realtime == 0xFFFF ? kKeywordDynamicLightmapOff : kKeywordDynamicLightmapOn);
    if (realtime != 0xFFFF && lightmaps != nullptr)
    {
        // Realtime index 2 reads triple entries 6, 7 and 8. The second is bound only for a nonzero
        // mode and the third only for mode 2.
        const bool known = realtime < uint32_t(lightmaps->realtimeCount);
        auto texture = [&](int k) { return known ? lightmaps->realtimeTriples[realtime * 3 + k] : lightmaps->missing; };
        BindLightmapTexture("kovex_DynamicLightmap", texture(0));
        if (mode != 0)
            BindLightmapTexture("kovex_DynamicDirectionality", texture(1));
        if (mode == 2)
            BindLightmapTexture("kovex_DynamicNormal", texture(2));
    }
}

void SetLightmapDecodeValues(const SceneLightmaps* lightmaps, ShaderPassContext& context)
{
    static const FastPropertyName baked(FastPropertyName::GetID("kovex_Lightmap_HDR"));
    static const FastPropertyName realtime(FastPropertyName::GetID("kovex_DynamicLightmap_HDR"));
    // The lightmap settings own both decode vectors. Without lightmaps the
    // baked one is that of usage mode 0, not linear: (1, 0.01, 0, 0), never
    // zeros, which would decode every lightmap sample to black; the
    // realtime one follows the colour space.
    const Vector4f bakedValues = lightmaps != nullptr ? lightmaps->bakedDecode : GetTextureHDRDecodeValues(0, false);
    const Vector4f realtimeValues = lightmaps != nullptr
                                        ? lightmaps->realtimeDecode
                                        : Vector4f(5.0f, GetActiveColorSpace() == 1 ? 1.0f : 0.45454547f, 0, 0);
    context.properties.SetVector(baked, bakedValues, false);
    context.properties.SetVector(realtime, realtimeValues, false);
}

int GetReplacementSubShaderIndex(const Shader* shader, const Shader* replacement, int32_t tagID, int32_t tagValue)
{
    if (replacement == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    // With no tag to match on, every object uses the replacement's first sub-shader.
    if (tagID < 0)
        return 0;
    // A negative value means the material gave no tag of its own, so the tag of its shader
    // decides. If that is missing too, the object is left out.
    if (tagValue < 0)
    {
        if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
            return -1;
        tagValue = shader->GetRuntimeShader()->GetTag(tagID, true);
        if (tagValue < 0)
            return -1;
    }
    return replacement->GetSubShaderWithTagValue(tagID, tagValue);
}

bool GetQualitySoftVegetation()
{
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    return quality != nullptr && quality->GetCurrent().softVegetation;
}

bool CheckPassQualityMask(int passIndex, const Kovex::Material& material)
{
    const Shader* shader = material.GetShader();
    // Without a runtime shader there is no pass to test, so nothing is refused here; an index
    // outside the active sub-shader is refused below.
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return true;
    const Prismel::SubShader& sub = shader->GetRuntimeShader()->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= sub.GetPassCount())
        return false;
    return !sub.GetPass(passIndex)->requiresSoftVegetation || GetQualitySoftVegetation();
}
