/*
 * Turns a light's shadow setup into shader keywords and hands the cascade values to the device for
 * shaders that receive shadows. Setting keywords first clears what an earlier light left behind,
 * so the same keyword set can be reused from light to light. The overloads taking a pass context
 * forward to those working on a bare keyword set, reading the quality level and device abilities
 * on the way when setting. The single-cascade keyword is decided apart from the others, together
 * with the cascade values.
 */
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"

#include <cmath>

#include "Runtime/Camera/RenderLoops/DrawBatcher.h"
#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/Runtime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"

ShadowKeywordInputs CurrentShadowKeywordInputs()
{
    ShadowKeywordInputs inputs;
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    // Without loaded quality settings the projection falls back to 1, the value that lets
    // directional lights use split spheres.
    inputs.shadowProjection = quality != nullptr ? quality->GetCurrent().shadowProjection : 1;
    inputs.nativeComparison = GetGraphicsCaps().hasShadowSamplers;
    inputs.useScreenSpaceShadows = UseScreenSpaceShadows();
    return inputs;
}

void SetShadowKeywords(ShaderKeywordSet& k, int lightType, int shadowType, bool screenSpace, bool allowSoft,
                       const ShadowKeywordInputs& inputs)
{
    k.Disable(kKeywordShadowsOff);
    k.Disable(kKeywordShadowsSoft);
    k.Disable(kKeywordShadowsNative);
    if (shadowType == 2 && allowSoft)
        k.Enable(kKeywordShadowsSoft);
    if (lightType == kShadowLightDirectional && shadowType != 0 && inputs.shadowProjection == 1)
        k.Enable(kKeywordShadowsSplitSpheres);
    else
        k.Disable(kKeywordShadowsSplitSpheres);
    // Exactly one of these three is on afterwards, and the cube case never gets the native
    // keyword. For example, a directional light with shadowType 2, allowSoft, projection 1, native
    // comparison and no screenSpace ends with Soft, SplitSpheres, Depth and Native.
    for (int keyword : {kKeywordShadowsDepth, kKeywordShadowsScreen, kKeywordShadowsCube})
        k.Disable(keyword);
    if (screenSpace)
    {
        k.Enable(kKeywordShadowsScreen);
        if (inputs.nativeComparison && !inputs.useScreenSpaceShadows)
            k.Enable(kKeywordShadowsNative);
    }
    else if (lightType == kShadowLightPoint)
        k.Enable(kKeywordShadowsCube);
    else
    {
        k.Enable(kKeywordShadowsDepth);
        if (inputs.nativeComparison)
            k.Enable(kKeywordShadowsNative);
    }
}

void SetShadowKeywords(ShaderPassContext& context, int lightType, int shadowType, bool screenSpace, bool allowSoft)
{
    SetShadowKeywords(context.keywords, lightType, shadowType, screenSpace, allowSoft, CurrentShadowKeywordInputs());
}

void ClearShadowKeywords(ShaderKeywordSet& keywords)
{
    // Relies on the shadow keywords being numbered without gaps from 5 to 12; one numbered outside
    // that range would stay enabled here.
    for (int keyword = kKeywordShadowsOff; keyword <= kKeywordShadowsSingleCascade; ++keyword)
        keywords.Disable(keyword);
    keywords.Enable(kKeywordShadowsOff);
}

void ClearShadowKeywords(ShaderPassContext& context)
{
    ClearShadowKeywords(context.keywords);
}

Vector4f CalculateShadowCascadeScales(const Matrix4x4f worldToShadow[4])
{
    float s[4];
    for (int i = 0; i < 4; ++i)
    {
        const float* m = worldToShadow[i].m_Data;
        // The length of the first three elements is the matrix's scale. The small term keeps the
        // divisions below finite for a zeroed matrix. Scales of 0.1, 0.05, 0.025 and 0.0125 give
        // about (1, 2, 4, 8).
        s[i] = std::sqrt(m[0] * m[0] + m[1] * m[1] + m[2] * m[2]) + 1e-6f;
    }
    return Vector4f(1.0f, s[0] / s[1], s[0] / s[2], s[0] / s[3]);
}

void SetCascadedShadowReceiverParams(GfxDevice& device, const Matrix4x4f worldToShadow[4], int cascadeCount,
                                     const float splits[5], const Vector4f splitSpheres[4], ShaderKeywordSet& keywords)
{
    SetBuiltinMatrixByName(device, "_World2Shadow1", worldToShadow[1]);
    SetBuiltinMatrixByName(device, "_World2Shadow2", worldToShadow[2]);
    SetBuiltinMatrixByName(device, "_World2Shadow3", worldToShadow[3]);
    // Five boundaries make four ranges, each far value being the next near value: 1, 10, 25, 50,
    // 100 gives near (1, 10, 25, 50) and far (10, 25, 50, 100).
    SetBuiltinVectorByName(device, "_LightSplitsNear", Vector4f(splits[0], splits[1], splits[2], splits[3]));
    SetBuiltinVectorByName(device, "_LightSplitsFar", Vector4f(splits[1], splits[2], splits[3], splits[4]));
    static const char* const kSpheres[4] = {"kovex_ShadowSplitSpheres0", "kovex_ShadowSplitSpheres1",
                                            "kovex_ShadowSplitSpheres2", "kovex_ShadowSplitSpheres3"};
    for (int i = 0; i < 4; ++i)
        SetBuiltinVectorByName(device, kSpheres[i], splitSpheres[i]);
    SetBuiltinVectorByName(device, "kovex_ShadowSplitSqRadii",
                           Vector4f(splitSpheres[0].w, splitSpheres[1].w, splitSpheres[2].w, splitSpheres[3].w));
    SetBuiltinVectorByName(device, "kovex_ShadowCascadeScales", CalculateShadowCascadeScales(worldToShadow));
    if (cascadeCount <= 1)
        keywords.Enable(kKeywordShadowsSingleCascade);
    else
        keywords.Disable(kKeywordShadowsSingleCascade);
}
