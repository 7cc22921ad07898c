// The convolution's draw sequence and its sample levels.
#include <gtest/gtest.h>

#include "Runtime/Lighting/ReflectionProbes/CubemapConvolution.h"

namespace
{
TEST(CubemapConvolution, SampleLevelsOfA128Cube)
{
    const float expected[8] = {0, 2.063f, 3.984f, 5.072f, 5.851f, 6.414f, 7.0f, 7.0f};
    for (int level = 1; level <= 7; ++level)
        EXPECT_NEAR(ConvolutionSampleLevel(128, level), expected[level], 1e-3f) << level;
}

// A 16 cube's level 1 has B = (1/6)^1.9 x 32 = 1.0634, so E = 0 and it
// reads the chain at -1 + 0.0634 (below the top level, which the sampler
// clamps to); level 2 has B = (1/3)^1.9 x 32 = 3.968, E = 1.
TEST(CubemapConvolution, SampleLevelsOfA16CubeFollowTheFormulaBelowLevel0)
{
    EXPECT_NEAR(ConvolutionSampleLevel(16, 1), -0.9366f, 1e-3f);
    EXPECT_NEAR(ConvolutionSampleLevel(16, 2), 0.9841f, 1e-3f);
    EXPECT_EQ(ConvolutionSampleLevel(16, 4), 7.0f);
}

TEST(CubemapConvolution, TheManagersTwoStepsAndTheSmallestCube)
{
    // A 1x1 source has no level to blur.
    const CubeConvolutionPlan none = PlanCubemapConvolution(1, false, true, 63, 1, 1, false);
    EXPECT_TRUE(none.draws.empty());
    EXPECT_EQ(none.result, 0);

    // First step: level 1 blurred from the source into the scratch cube,
    // then copied back.
    const CubeConvolutionPlan first = PlanCubemapConvolution(64, false, true, 63, 1, 1, false);
    ASSERT_EQ(first.draws.size(), 2u);
    EXPECT_EQ(first.draws[0].kind, CubeConvolutionDraw::kBlur);
    EXPECT_FALSE(first.draws[0].readsScratch);
    EXPECT_TRUE(first.draws[0].writesScratch);
    EXPECT_EQ(first.draws[0].writeLevel, 1);
    EXPECT_EQ(first.draws[0].readLevel, 0.0f);
    EXPECT_FLOAT_EQ(first.draws[0].texel, 1.0f / 32.0f);
    EXPECT_EQ(first.draws[1].kind, CubeConvolutionDraw::kCopy);
    EXPECT_TRUE(first.draws[1].readsScratch);
    EXPECT_FALSE(first.draws[1].writesScratch);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(PlanCubemapConvolution(2, false, true, 63, 1, 1, false).result, 1);
    EXPECT_EQ(PlanCubemapConvolution(2, false, true, 31, 1, 1, false).result, 0);

    // Second step of a 128 cube: levels 2..7 blurred, ping-ponging, then the
    // chain gathered in the scratch cube and resampled into levels 1..7.
    const CubeConvolutionPlan second = PlanCubemapConvolution(128, false, true, 63, 2, -1, true);
    EXPECT_EQ(second.result, 1);
    std::vector<CubeConvolutionDraw> blurs, copies, resamples;
    for (const CubeConvolutionDraw& d : second.draws)
    {
        if (d.kind == CubeConvolutionDraw::kBlur)
            blurs.push_back(d);
        else if (d.writesScratch)
            copies.push_back(d);
        else
            resamples.push_back(d);
    }
    ASSERT_EQ(blurs.size(), 6u);
    for (size_t i = 0; i < blurs.size(); ++i)
    {
        const int level = int(i) + 2;
        EXPECT_EQ(blurs[i].writeLevel, level);
        EXPECT_EQ(blurs[i].writesScratch, (level & 1) != 0);
        EXPECT_EQ(blurs[i].readsScratch, (level & 1) == 0);
    }
    std::vector<int> copied;
    for (const CubeConvolutionDraw& d : copies)
        copied.push_back(d.writeLevel);
    EXPECT_EQ(copied, (std::vector<int>{0, 1, 2, 4, 6}));
    ASSERT_EQ(resamples.size(), 7u);
    EXPECT_NEAR(resamples[0].readLevel, 2.063f, 1e-3f);
    EXPECT_EQ(resamples[6].readLevel, 7.0f);
    // Without face 5 the source does not end trilinear.
    EXPECT_EQ(PlanCubemapConvolution(128, false, true, 31, 2, -1, true).result, 0);
}
} // namespace
