/*
 * Derives the numbers behind a light's shadow map from device caps, quality values and camera
 * data, and keeps no state between calls. The short IsShadowingEnabled and IsSoftShadowsEnabled
 * fetch the current caps and quality level and pass them to the explicit overloads. The map
 * functions chain by value: CalculateShadowMapSize gives a side length, ShadowMapExtentFor turns
 * it into width and height, and FitShadowMapToBudget shrinks that against a limit in the KB unit
 * ShadowMemoryBudgetKB returns.
 */
#include "Runtime/Lighting/Shadows/ShadowSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Camera/RenderLoops/GraphicsSettings.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
// Rounds up, so 5 gives 8 and 8 stays 8. The stop at 1 << 30 keeps the shift from overflowing int;
// larger inputs get 1 << 30.
int NextPowerOfTwoOrZero(int x)
{
    if (x <= 0)
        return 0;
    int p = 1;
    while (p < x && p < (1 << 30))
        p <<= 1;
    return p;
}
} // namespace

bool IsShadowsSupported(const GraphicsCaps& caps)
{
    // Rendering into a texture and depth textures are what both back ends
    // always report; the comparison and non-power-of-two targets are real
    // device answers.
    return caps.hasRenderToTexture && caps.hasDepthTextures && caps.hasShadowSamplers && caps.npotRT != 0;
}

bool IsShadowingEnabled(const GraphicsCaps& caps, const QualitySetting& quality, bool requireDistance)
{
    if (!IsShadowsSupported(caps) || quality.shadows == 0)
        return false;
    // The distance counts only on request, so with requireDistance false a shadow distance of 0
    // still answers true.
    return !requireDistance || quality.shadowDistance > 0.0f;
}

bool IsSoftShadowsEnabled(const GraphicsCaps& caps, const QualitySetting& quality)
{
    if (caps.isES2)
        return false;
    // Level 1 means hard shadows only. Device support is not part of this answer;
    // IsShadowingEnabled covers it.
    return quality.shadows >= 2 && quality.shadowDistance > 0.0f;
}

bool IsShadowingEnabled(bool requireDistance)
{
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    return quality != nullptr && IsShadowingEnabled(GetGraphicsCaps(), quality->GetCurrent(), requireDistance);
}

bool IsSoftShadowsEnabled()
{
    const QualitySettings* quality = GetQualitySettingsIfLoaded();
    return quality != nullptr && IsSoftShadowsEnabled(GetGraphicsCaps(), quality->GetCurrent());
}

int ShadowCascadeCountFor(int lightType, bool orthographicCamera, bool screenSpaceShadows,
                          const QualitySetting& quality)
{
    if (lightType != kShadowLightDirectional || orthographicCamera || !screenSpaceShadows)
        return 1;
    return quality.shadowCascades == 2 || quality.shadowCascades == 4 ? quality.shadowCascades : 1;
}

ShadowSplits CalculateShadowSplits(int cascadeCount, float nearClip, float shadowDistance,
                                   const QualitySetting& quality)
{
    ShadowSplits out;
    // Forcing the count to 1, 2 or 4 keeps splits[n] inside the five entries.
    const int n = cascadeCount == 2 || cascadeCount == 4 ? cascadeCount : 1;
    out.cascadeCount = n;
    out.splits[0] = nearClip;
    out.splits[n] = shadowDistance;
    out.normalizedSplits[0] = 0.0f;
    out.normalizedSplits[n] = 1.0f;
    if (n == 4)
    {
        out.normalizedSplits[1] = quality.shadowCascade4Split.x;
        out.normalizedSplits[2] = quality.shadowCascade4Split.y;
        out.normalizedSplits[3] = quality.shadowCascade4Split.z;
    }
    else if (n == 2)
        out.normalizedSplits[1] = quality.shadowCascade2Split;
    // Near 0.3, distance 100.3 and a fraction of 0.25 put the split at 0.3 + 100 * 0.25 = 25.3.
    for (int i = 1; i < n; ++i)
        out.splits[i] = nearClip + (shadowDistance - nearClip) * out.normalizedSplits[i];
    // Fills the entries behind the last cascade, so readers of all five find rising values. One
    // cascade ending at 100 is followed by 101, 102.01 and about 103.03; with four cascades the
    // loop does not run.
    for (int i = n; i <= 3; ++i)
    {
        out.splits[i + 1] = out.splits[i] * 1.01f;
        out.normalizedSplits[i + 1] = out.normalizedSplits[i] * 1.01f;
    }
    return out;
}

int CalculateShadowMapSize(const ShadowMapSizeInput& in)
{
    // Each resolution step below 3 halves the side: 3 shifts by 0, 0 shifts by 3.
    const int shift = 3 - std::clamp(in.resolution, 0, 3);
    const bool big = in.videoMemoryMB >= 480.0f;
    const float rectPixels = std::max(in.rectWidth * in.pixelWidth, in.rectHeight * in.pixelHeight);
    int s;
    switch (in.lightType)
    {
    case kShadowLightSpot:
        // Half of a 1920 pixel width is 960, doubled 1920, rounded up to 2048; resolution 2 then
        // halves it to 1024.
        s = NextPowerOfTwoOrZero(int(2.0f * rectPixels)) >> shift;
        // The floor is tested first, so an empty rectangle gives 16 and the device limit applies
        // only to larger sizes.
        return s < 16 ? 16 : std::min(s, std::min(big ? 2048 : 1024, in.maxRenderTextureSize));
    case kShadowLightDirectional:
        // Uses the whole camera size, not the light's rectangle: 1920 * 3.8 = 7296 rounds up to
        // 8192, and resolution 1 shifts that to 2048.
        s = NextPowerOfTwoOrZero(int(float(int(std::max(in.pixelWidth, in.pixelHeight))) * 3.8f)) >> shift;
        return s < 32 ? 32 : std::min(s, std::min(big ? 4096 : 2048, in.maxRenderTextureSize));
    case kShadowLightPoint:
        s = NextPowerOfTwoOrZero(int(rectPixels)) >> shift;
        // A point light's map is a cube, hence the cube map limit instead of the render texture
        // one.
        return s < 16 ? 16 : std::min(s, std::min(big ? 1024 : 512, in.maxCubeMapSize));
    default:
        return 128;
    }
}

int ChooseShadowMapFormat(int lightType, const GraphicsCaps& caps)
{
    const bool* supported = caps.supportsRenderTextureFormat;
    if (lightType == kShadowLightPoint)
    {
        if (!caps.hasDepthTextures)
            return -1;
        if (caps.isGLES)
            return supported[0] ? 0 : -1;
        // The order is the preference: the first supported format wins. GLES never gets here,
        // since only format 0 counts there.
        for (int format : {14, 12, 15})
            if (supported[format])
                return format;
        return -1;
    }
    return caps.hasShadowSamplers ? kRTFormatShadowMap : kRTFormatDepth;
}

ShadowMapExtent ShadowMapExtentFor(int size, int cascadeCount, int lightType)
{
    ShadowMapExtent extent{size, size};
    // Two cascades of a 2048 map get 2048 x 1024, which leaves each a 1024 square. One or four
    // cascades keep the full square.
    if (lightType != kShadowLightPoint && cascadeCount == 2)
        extent.height = size / 2;
    return extent;
}

int ShadowMemoryBudgetKB(float videoMemoryMB, uint64_t textureBytes, uint64_t renderTextureBytes)
{
    // Signed 64-bit values let the budget go negative when more is used than the device reports,
    // where unsigned ones would wrap to a huge budget. With 1024 MB and 512 MB used, 524288 KB
    // remain and the budget is 157286 KB.
    const int64_t total = int64_t(int(videoMemoryMB * 1024.0f));
    const int64_t used = int64_t((textureBytes + renderTextureBytes) / 1024);
    return int(double(total - used) * 0.3);
}

uint64_t ShadowMapBytes(int width, int height, int format, bool cube)
{
    // Depth maps are estimated at 32 bits a texel like the other formats
    // without a colour table entry.
    int bytes = GetRenderTextureFormatBytes(format);
    if (bytes <= 0)
        bytes = 4;
    // Widened before multiplying, because a 16384 cube at 4 bytes needs about 6.4 billion bytes,
    // more than 32 bits hold. Negative sides count as 0.
    return uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * uint64_t(bytes) * (cube ? 6u : 1u);
}

ShadowMapExtent FitShadowMapToBudget(ShadowMapExtent extent, int format, bool cube, int budgetKB)
{
    for (;;)
    {
        // A map must be strictly below the budget. At 4 bytes a texel, 4096 x 4096 takes 65536 KB;
        // with a budget of 20000 KB it is halved once to 2048 x 2048, which takes 16384 KB.
        const uint64_t kb = ShadowMapBytes(extent.width, extent.height, format, cube) / 1024;
        if (int64_t(kb) < int64_t(budgetKB))
            break;
        const int width = extent.width, height = extent.height;
        extent.width /= 2;
        extent.height /= 2;
        // Tests the size from before the halving, so the last halving is kept: 16 x 16 goes to 8 x
        // 8, then 4 x 4, and stops. This ends the loop for a zero or negative budget, which no map
        // can meet.
        if (height < 10 || width <= 9)
            break;
    }
    return extent;
}

float GetShadowSphereOffset(bool orthographic, float fieldOfView)
{
    if (orthographic)
        return 0.4f;
    // Narrow views push the sphere further forward: 60 degrees gives 0.4 * 0.667 = 0.267, and 180
    // degrees gives 0.
    const float x = 1.0f - fieldOfView / 180.0f;
    if (x < 0.0f)
        return 0.0f;
    if (x > 1.0f)
        return 0.4f;
    return 0.4f * x;
}

bool CalculateShadowCullSphere(int shadowProjection, bool orthographic, float fieldOfView, const Vector3f& position,
                               const Vector3f& forward, Vector3f& center, float& distance)
{
    if (shadowProjection == 0)
        return false;
    // The old distance is kept because it feeds both results. With distance 100 and offset 0.267
    // the centre lies 26.7 ahead and the radius is 73.3, so the front of the sphere still touches
    // 100.
    const float d = distance;
    const float a = GetShadowSphereOffset(orthographic, fieldOfView);
    center = position + forward * (a * d);
    distance = (1.0f - a) * d;
    return true;
}

Vector4f CalculateShadowFadeParams(float farClip, float strength, float shadowDistance, float fadeEnd)
{
    // Also guards the divisions below. With z = 0 and w = 1, distance * z + w is constant and
    // nothing depends on the distance.
    if (fadeEnd <= 0.0f || shadowDistance <= 0.0f)
        return Vector4f(1.0f - strength, std::numeric_limits<float>::infinity(), 0.0f, 1.0f);
    // distance * z + w rises from 0 to 1 over the fade. With shadowDistance and fadeEnd both 100,
    // z is 0.05 and w is -4, so it is 0 at 80 and 1 at 100.
    const float z = 1.0f / (0.2f * shadowDistance);
    return Vector4f(1.0f - strength, farClip / shadowDistance, z, 1.0f - fadeEnd * z);
}
