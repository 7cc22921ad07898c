#include "Runtime/Camera/RenderLoops/PerObjectDraw.h"

#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/GfxDevice/Base/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/Runtime/Shader.h"

namespace
{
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
    record.texture = textureID;
    record.dimension = dimension;
    if (textureID == 0 && dimension == 0)
        return;
    if (record.declaredDimension != 5 && record.declaredDimension != dimension)
        ErrorString(FormatString("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                                 TextureDimensionName(dimension), TextureDimensionName(record.declaredDimension),
                                 propertyName));
}

void SetupObjectLightmaps(uint32_t lightmapIndices, int lightmapsMode, int lightmapKind, ShaderPassContext& context)
{
    const uint32_t baked = lightmapIndices & 0xFFFF, realtime = lightmapIndices >> 16;
    ShaderKeywordSet& keywords = context.keywords;
    int directional = kKeywordDirLightmapOff;
    if (!((baked == 0xFFFE || baked == 0xFFFF) && realtime == 0xFFFF) && lightmapKind != 2)
        directional = lightmapsMode == 2   ? kKeywordDirLightmapSeparate
                      : lightmapsMode == 1 ? kKeywordDirLightmapCombined
                                           : kKeywordDirLightmapOff;
    SetExclusive(keywords, kKeywordDirLightmapOff, kKeywordDirLightmapSeparate, directional);
    SetExclusive(keywords, kKeywordLightmapOff, kKeywordLightmapOn,
                 baked > 0xFFFD ? kKeywordLightmapOff : kKeywordLightmapOn);
    SetExclusive(keywords, kKeywordDynamicLightmapOff, kKeywordDynamicLightmapOn,
                 realtime == 0xFFFF ? kKeywordDynamicLightmapOff : kKeywordDynamicLightmapOn);
}

void SetLightmapDecodeValues(ShaderPassContext& context)
{
    static const FastPropertyName baked(FastPropertyName::GetID("kovex_Lightmap_HDR"));
    static const FastPropertyName realtime(FastPropertyName::GetID("kovex_DynamicLightmap_HDR"));
    // No baked lightmaps exist: their decode values are zeros.
    context.properties.SetVector(baked, Vector4f(0, 0, 0, 0), false);
    context.properties.SetVector(realtime, Vector4f(5.0f, GetActiveColorSpace() == 1 ? 1.0f : 0.45454547f, 0, 0),
                                 false);
}

int GetReplacementSubShaderIndex(const Shader* shader, const Shader* replacement, int32_t tagID, int32_t tagValue)
{
    if (replacement == nullptr)
        return shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    if (tagID < 0)
        return 0;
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
    if (shader == nullptr || shader->GetRuntimeShader() == nullptr)
        return true;
    const Prismel::SubShader& sub = shader->GetRuntimeShader()->GetActiveSubShader();
    if (passIndex < 0 || passIndex >= sub.GetPassCount())
        return false;
    return !sub.GetPass(passIndex)->requiresSoftVegetation || GetQualitySoftVegetation();
}
