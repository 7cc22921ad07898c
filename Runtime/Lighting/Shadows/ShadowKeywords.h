// The shadow variant keywords a pass context carries and the cascade values
// receivers read from the device's built-in block.
#pragma once

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"

struct ShaderPassContext;
struct ShaderKeywordSet;
class GfxDevice;

enum ShadowKeyword : int
{
    kKeywordShadowsOff = 5,
    kKeywordShadowsDepth = 6,
    kKeywordShadowsScreen = 7,
    kKeywordShadowsCube = 8,
    kKeywordShadowsSoft = 9,
    kKeywordShadowsSplitSpheres = 10,
    kKeywordShadowsNative = 11,
    kKeywordShadowsSingleCascade = 12,
};

// What the keyword choice depends on besides the light.
struct ShadowKeywordInputs
{
    int shadowProjection = 1;
    bool nativeComparison = false;
    bool useScreenSpaceShadows = false;
};
ShadowKeywordInputs CurrentShadowKeywordInputs();

void SetShadowKeywords(ShaderKeywordSet& keywords, int lightType, int shadowType, bool screenSpace, bool allowSoft,
                       const ShadowKeywordInputs& inputs);
void SetShadowKeywords(ShaderPassContext& context, int lightType, int shadowType, bool screenSpace, bool allowSoft);
void ClearShadowKeywords(ShaderKeywordSet& keywords);
void ClearShadowKeywords(ShaderPassContext& context);

// "_World2Shadow1..3", the split distances, spheres and radii and the
// cascade scales; sets or clears the single-cascade keyword.
void SetCascadedShadowReceiverParams(GfxDevice& device, const Matrix4x4f worldToShadow[4], int cascadeCount,
                                     const float splits[5], const Vector4f splitSpheres[4], ShaderKeywordSet& keywords);
// (1, s0/s1, s0/s2, s0/s3): how much larger each cascade's texels are.
Vector4f CalculateShadowCascadeScales(const Matrix4x4f worldToShadow[4]);
