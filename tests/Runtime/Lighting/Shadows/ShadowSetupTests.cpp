// Golden numbers of shadow set-up: splits, map sizes, formats, the memory
// budget, fade values and the keyword choice.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/Lighting/Shadows/ShadowKeywords.h"
#include "Runtime/Lighting/Shadows/ShadowMapCache.h"
#include "Runtime/Lighting/Shadows/ShadowSettings.h"
#include "Runtime/Player/QualitySettings.h"
#include "Runtime/Shaders/ShaderKeywords.h"

namespace
{
// With near 1 and far 101 the range is 100, so the two-cascade fraction 0.25 puts its split at 1 +
// 0.25 x 100 = 26, and the four-cascade fractions give 11, 31 and 61. Entries past the last
// cascade must keep rising rather than stay zero: each is 1.01 times the one before, as in 101,
// 102.01, 103.0301, and the normalized values grow the same way from 1.
TEST(ShadowSetup, SplitsOfOneTwoAndFourCascades)
{
    QualitySetting quality;
    quality.shadowCascade2Split = 0.25f;
    quality.shadowCascade4Split = Vector3f(0.1f, 0.3f, 0.6f);
    struct Row
    {
        int cascades;
        float splits[5];
        float normalized[5];
    } rows[] = {
        {1, {1, 101, 102.01f, 103.0301f, 104.060401f}, {0, 1, 1.01f, 1.0201f, 1.030301f}},
        {2, {1, 26, 101, 102.01f, 103.0301f}, {0, 0.25f, 1, 1.01f, 1.0201f}},
        {4, {1, 11, 31, 61, 101}, {0, 0.1f, 0.3f, 0.6f, 1}},
    };
    for (const Row& row : rows)
    {
        const ShadowSplits s = CalculateShadowSplits(row.cascades, 1.0f, 101.0f, quality);
        EXPECT_EQ(s.cascadeCount, row.cascades);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_NEAR(s.splits[i], row.splits[i], 1e-3f) << row.cascades << " cascades, split " << i;
            EXPECT_NEAR(s.normalizedSplits[i], row.normalized[i], 1e-5f) << row.cascades << " cascades, " << i;
        }
    }
    // A count the quality level cannot ask for is one cascade.
    EXPECT_EQ(CalculateShadowSplits(3, 1.0f, 101.0f, quality).cascadeCount, 1);
    // The four cascades set here are granted only to the directional light with flags false and
    // true. Flipping either flag, or asking for a spot light, brings the count back to one.
    quality.shadowCascades = 4;
    EXPECT_EQ(ShadowCascadeCountFor(kShadowLightDirectional, false, true, quality), 4);
    EXPECT_EQ(ShadowCascadeCountFor(kShadowLightDirectional, false, false, quality), 1);
    EXPECT_EQ(ShadowCascadeCountFor(kShadowLightDirectional, true, true, quality), 1);
    EXPECT_EQ(ShadowCascadeCountFor(kShadowLightSpot, false, true, quality), 1);
}

// Directional sizes start from the larger screen side, spot and point sizes from the light's
// rectangle, given as fractions of the screen. Each resolution step below 3 halves the result: the
// directional 4096 at 3 is 1024 at 1. Tiny inputs end at a minimum, 32 for the directional light
// and 16 for the spot light with an empty rectangle. A type outside the three known kinds gets
// 128.
TEST(ShadowSetup, MapSizesPerLightKindResolutionAndVideoMemory)
{
    struct Row
    {
        int type;
        float rectW, rectH, pixelW, pixelH;
        int resolution;
        float videoMB;
        int expected;
    } rows[] = {
        // 1024 x 3.8 = 3891 -> 4096, clamped to 2048 below 480 MB.
        {kShadowLightDirectional, 0, 0, 1024, 768, 3, 256, 2048},
        {kShadowLightDirectional, 0, 0, 1024, 768, 3, 512, 4096},
        {kShadowLightDirectional, 0, 0, 1024, 768, 1, 512, 1024},
        {kShadowLightDirectional, 0, 0, 4, 4, 0, 512, 32},
        // 2 x 300 = 600 -> 1024 either way.
        {kShadowLightSpot, 300.0f / 1024, 200.0f / 768, 1024, 768, 3, 256, 1024},
        {kShadowLightSpot, 300.0f / 1024, 200.0f / 768, 1024, 768, 3, 512, 1024},
        {kShadowLightSpot, 0, 0, 1024, 768, 3, 512, 16},
        {kShadowLightPoint, 0.5f, 0.5f, 1024, 768, 3, 256, 512},
        {kShadowLightPoint, 0.5f, 0.5f, 1024, 768, 2, 512, 256},
        {3, 0.5f, 0.5f, 1024, 768, 3, 512, 128},
    };
    for (const Row& row : rows)
    {
        ShadowMapSizeInput in;
        in.lightType = row.type;
        in.rectWidth = row.rectW;
        in.rectHeight = row.rectH;
        in.pixelWidth = row.pixelW;
        in.pixelHeight = row.pixelH;
        in.resolution = row.resolution;
        in.videoMemoryMB = row.videoMB;
        // Both device limits lie above the largest expected size, 4096, so the rows show only the
        // effect of light, resolution and video memory.
        in.maxRenderTextureSize = 8192;
        in.maxCubeMapSize = 8192;
        EXPECT_EQ(CalculateShadowMapSize(in), row.expected) << "type " << row.type << " res " << row.resolution;
    }
    ShadowMapSizeInput limited;
    // Light type and resolution keep their defaults here. Video memory is well above the 480 MB
    // threshold, which leaves the render texture limit to hold the size at 1024.
    limited.pixelWidth = limited.pixelHeight = 1024;
    limited.videoMemoryMB = 1024;
    limited.maxRenderTextureSize = 1024;
    EXPECT_EQ(CalculateShadowMapSize(limited), 1024);

    // Two cascades side by side, four in a square.
    EXPECT_EQ(ShadowMapExtentFor(2048, 2, kShadowLightDirectional).height, 1024);
    EXPECT_EQ(ShadowMapExtentFor(2048, 2, kShadowLightDirectional).width, 2048);
    EXPECT_EQ(ShadowMapExtentFor(2048, 4, kShadowLightDirectional).height, 2048);
}

// The steps build on one caps object, so their order matters: each expectation depends on the
// flags set before it.
TEST(ShadowSetup, FormatsFollowTheDevice)
{
    GraphicsCaps caps;
    // Every format starts as unsupported, so a point light result can come only from an entry
    // switched on further down.
    for (bool& supported : caps.supportsRenderTextureFormat)
        supported = false;
    caps.hasDepthTextures = true;
    caps.hasShadowSamplers = true;
    EXPECT_EQ(ChooseShadowMapFormat(kShadowLightDirectional, caps), 3);
    EXPECT_EQ(ChooseShadowMapFormat(kShadowLightSpot, caps), 3);
    caps.hasShadowSamplers = false;
    EXPECT_EQ(ChooseShadowMapFormat(kShadowLightDirectional, caps), 1);
    // Point lights: colour cube maps; none of the float formats on a
    // desktop device means no shadow.
    EXPECT_EQ(ChooseShadowMapFormat(kShadowLightPoint, caps), -1);
    caps.supportsRenderTextureFormat[15] = true;
    EXPECT_EQ(ChooseShadowMapFormat(kShadowLightPoint, caps), 15);
    // Format 15 is still supported at this point, so the result 12 shows that 12 is preferred over
    // it.
    caps.supportsRenderTextureFormat[12] = true;
    EXPECT_EQ(ChooseShadowMapFormat(kShadowLightPoint, caps), 12);
    // On GLES the float formats no longer count, although 12 and 15 are still marked as supported.
    // Only format 0 brings the point light shadow back.
    caps.isGLES = true;
    EXPECT_EQ(ChooseShadowMapFormat(kShadowLightPoint, caps), -1);
    caps.supportsRenderTextureFormat[0] = true;
    EXPECT_EQ(ChooseShadowMapFormat(kShadowLightPoint, caps), 0);
}

TEST(ShadowSetup, MemoryBudgetHalvesTheMapUntilItFits)
{
    // 256 MB with 200 MB in use: int((262144 - 204800) x 0.3) KB.
    const int budget = ShadowMemoryBudgetKB(256.0f, 150ull << 20, 50ull << 20);
    EXPECT_EQ(budget, 17203);
    // Both sides halve together, which quarters the texel count. The 17203 KB budget allows about
    // 1.05 bytes per texel at 4096 x 4096 and about 4.2 at 2048 x 2048, where the map fits.
    const ShadowMapExtent fitted = FitShadowMapToBudget({4096, 4096}, 1, false, budget);
    EXPECT_EQ(fitted.width, 2048);
    EXPECT_EQ(fitted.height, 2048);
    // A budget nothing fits stops halving at the smallest sizes.
    const ShadowMapExtent tiny = FitShadowMapToBudget({64, 64}, 1, false, 0);
    EXPECT_LE(tiny.width, 4);
    // A cube map pays for six faces. 2000 KB is about 1.3 bytes per texel for six 512 x 512 faces
    // and about 5.2 at 256.
    const ShadowMapExtent cube = FitShadowMapToBudget({512, 512}, 0, true, 2000);
    EXPECT_EQ(cube.width, 256);
}

TEST(ShadowSetup, SphereOffsetAndFadeValues)
{
    // The expected values match 0.4 x (1 - angle / 180) when the flag is false: 60 gives 0.4 x 2/3
    // = 0.266667. Angles outside the range are clamped, so 200 gives 0 rather than a negative
    // offset and -10 gives 0.4 rather than more. With the flag true, 60 gives the full 0.4.
    EXPECT_FLOAT_EQ(GetShadowSphereOffset(true, 60.0f), 0.4f);
    EXPECT_NEAR(GetShadowSphereOffset(false, 60.0f), 0.266667f, 1e-5f);
    EXPECT_FLOAT_EQ(GetShadowSphereOffset(false, 200.0f), 0.0f);
    EXPECT_FLOAT_EQ(GetShadowSphereOffset(false, -10.0f), 0.4f);

    Vector3f centre(0, 0, 0);
    float distance = 50.0f;
    // On failure the distance must keep its input value, which the next call also relies on as its
    // starting 50.
    EXPECT_FALSE(CalculateShadowCullSphere(0, false, 60, Vector3f(1, 2, 3), Vector3f(0, 0, 1), centre, distance));
    EXPECT_FLOAT_EQ(distance, 50.0f);
    // The offset 0.4 moves the centre 0.4 x 50 = 20 along the forward axis, from z 3 to 23, and
    // the distance shrinks to 50 - 20 = 30.
    ASSERT_TRUE(CalculateShadowCullSphere(1, true, 60, Vector3f(1, 2, 3), Vector3f(0, 0, 1), centre, distance));
    EXPECT_NEAR(centre.z, 23.0f, 1e-4f);
    EXPECT_NEAR(distance, 30.0f, 1e-4f);

    // z and w form a linear ramp, distance x 0.1 - 4: it is 0 at 40 and 1 at 50, so the fade takes
    // up the last fifth of the shadow distance. x is one minus the strength, and y is 1000 / 50.
    const Vector4f fade = CalculateShadowFadeParams(1000.0f, 1.0f, 50.0f, 50.0f);
    EXPECT_FLOAT_EQ(fade.x, 0.0f);
    EXPECT_FLOAT_EQ(fade.y, 20.0f);
    EXPECT_FLOAT_EQ(fade.z, 0.1f);
    EXPECT_FLOAT_EQ(fade.w, -4.0f);
    const Vector4f none = CalculateShadowFadeParams(1000.0f, 0.75f, 50.0f, 0.0f);
    EXPECT_FLOAT_EQ(none.x, 0.25f);
    // Infinity is the accepted result here, as a float division of 1000 by zero gives, while the
    // ramp slope z must stay finite at 0.
    EXPECT_TRUE(std::isinf(none.y));
    EXPECT_EQ(none.z, 0.0f);
    // A zero shadow distance fades nothing instead of dividing by zero.
    const Vector4f zero = CalculateShadowFadeParams(1000.0f, 1.0f, 0.0f, 10.0f);
    // An infinite slope multiplied by a zero distance would be NaN, so w is the component that
    // would reveal an unguarded division.
    EXPECT_FALSE(std::isnan(zero.w));
    EXPECT_EQ(zero.z, 0.0f);
}

TEST(ShadowSetup, EnabledOnlyWithSupportQualityAndDistance)
{
    GraphicsCaps caps;
    caps.hasRenderToTexture = caps.hasDepthTextures = caps.hasShadowSamplers = true;
    caps.npotRT = 1;
    QualitySetting quality;
    quality.shadows = 2;
    quality.shadowDistance = 40;
    EXPECT_TRUE(IsShadowingEnabled(caps, quality, true));
    EXPECT_TRUE(IsSoftShadowsEnabled(caps, quality));
    quality.shadowDistance = 0;
    EXPECT_FALSE(IsShadowingEnabled(caps, quality, true));
    // The last argument decides whether the distance counts: with false, a distance of zero does
    // not turn shadowing off.
    EXPECT_TRUE(IsShadowingEnabled(caps, quality, false));
    EXPECT_FALSE(IsSoftShadowsEnabled(caps, quality));
    // The distance is restored first, so that the missing soft shadows come from isES2 and not
    // from a zero distance.
    quality.shadowDistance = 40;
    caps.isES2 = true;
    EXPECT_FALSE(IsSoftShadowsEnabled(caps, quality));
    caps.npotRT = 0;
    EXPECT_FALSE(IsShadowingEnabled(caps, quality, false));
}

TEST(ShadowSetup, KeywordChoice)
{
    // Lists the enabled shadow keywords as one string in index order. The names are matched by
    // position to eight consecutive keywords starting at kKeywordShadowsOff, so a reordering of
    // those constants must be repeated in this array.
    auto on = [](const ShaderKeywordSet& k)
    {
        std::string names;
        const char* const all[] = {"OFF", "DEPTH", "SCREEN", "CUBE", "SOFT", "SPLIT_SPHERES", "NATIVE", "SINGLE"};
        for (int i = 0; i < 8; ++i)
            if (k.IsEnabled(kKeywordShadowsOff + i))
                names += std::string(names.empty() ? "" : " ") + all[i];
        return names;
    };
    struct Row
    {
        int lightType, shadowType;
        bool screenSpace, allowSoft, native, useScreenSpace;
        int projection;
        const char* expected;
    } rows[] = {
        {kShadowLightDirectional, 2, false, true, true, false, 1, "DEPTH SOFT SPLIT_SPHERES NATIVE"},
        {kShadowLightDirectional, 1, true, true, true, false, 1, "SCREEN SPLIT_SPHERES NATIVE"},
        {kShadowLightDirectional, 1, true, true, true, true, 0, "SCREEN"},
        {kShadowLightPoint, 2, false, false, true, false, 1, "CUBE"},
        {kShadowLightSpot, 2, false, true, false, false, 1, "DEPTH SOFT"},
    };
    // SOFT needs shadow type 2 as well as allowSoft, so the point light row lacks it.
    // SPLIT_SPHERES appears only for directional lights with projection 1, and useScreenSpace
    // removes NATIVE in the third row.
    for (const Row& row : rows)
    {
        ShaderKeywordSet keywords;
        ClearShadowKeywords(keywords);
        EXPECT_EQ(on(keywords), "OFF");
        keywords.Enable(kKeywordShadowsSingleCascade);
        SetShadowKeywords(keywords, row.lightType, row.shadowType, row.screenSpace, row.allowSoft,
                          ShadowKeywordInputs{row.projection, row.native, row.useScreenSpace});
        // The single-cascade keyword is taken out before the comparison, so the expected strings
        // leave it out whatever the call above did with it.
        keywords.Disable(kKeywordShadowsSingleCascade);
        EXPECT_EQ(on(keywords), row.expected) << "row " << (&row - rows);
    }
}

TEST(ShadowSetup, CascadeScalesCompareTexelSizes)
{
    // The x scales are 1, 1/2, 1/4 and 1/8. Each result is the first cascade's scale divided by
    // its own, so the last is 1 / 0.125 = 8: one of its texels spans eight times the distance.
    Matrix4x4f m[4];
    for (int i = 0; i < 4; ++i)
        m[i].SetScale(Vector3f(1.0f / float(1 << i), 1, 1));
    const Vector4f scales = CalculateShadowCascadeScales(m);
    EXPECT_FLOAT_EQ(scales.x, 1.0f);
    EXPECT_NEAR(scales.y, 2.0f, 1e-4f);
    EXPECT_NEAR(scales.w, 8.0f, 1e-3f);
}

TEST(ShadowMapCacheTest, KeepsTheFirstEntryOfALight)
{
    ShadowMapCache cache;
    EXPECT_EQ(cache.Find(7), nullptr);
    ShadowMapCacheEntry first;
    first.cascadeCount = 2;
    ShadowMapCacheEntry second;
    second.cascadeCount = 4;
    cache.Insert(7, first);
    // Insert returns the entry held for the light, not the one passed in, so a caller that inserts
    // a duplicate goes on with the first entry's two cascades.
    EXPECT_EQ(cache.Insert(7, second).cascadeCount, 2);
    // Find returns null for an unknown light, so this has to stop the test before the pointer is
    // dereferenced.
    ASSERT_NE(cache.Find(7), nullptr);
    EXPECT_EQ(cache.Find(7)->cascadeCount, 2);
    cache.Clear();
    EXPECT_EQ(cache.Size(), 0u);
}
} // namespace
