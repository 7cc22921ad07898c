// The data writer's own probe bake: the grid's cells cover the grid (any
// point inside is found from any starting cell, with weights that rebuild
// the point and blend a linear field exactly), the sky's projection gives a
// uniform sky its colour as the constant term and nothing else, and a lamp
// tints the probes near it.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/make-engine-data/BakedLightProbes.h"

namespace
{
// A field linear in position, stored as each probe's red constant.
float Field(const Vector3f& p)
{
    return 0.5f + 2.0f * p.x - 1.0f * p.y + 0.25f * p.z;
}
} // namespace

TEST(BakedLightProbes, TheGridsCellsBlendALinearFieldExactly)
{
    LightProbeData probes;
    MakeProbeGrid({-3, -1.5f, 0, 1.5f, 3}, {0, 2.5f}, {-3, 0, 3}, probes);
    ASSERT_EQ(probes.GetProbeCount(), 5 * 2 * 3);
    ASSERT_EQ(probes.m_Tetrahedra.size(), size_t(4 * 1 * 2 * 6));
    for (const Vector3f& p : probes.m_Positions)
    {
        SphericalHarmonicsL2 sh;
        sh.GetCoefficient(0, 0) = Field(p);
        probes.m_BakedCoefficients.push_back(sh);
    }
    // Every cell's inner faces have a neighbour that names it back.
    int inner = 0;
    for (size_t i = 0; i < probes.m_Tetrahedra.size(); ++i)
        for (int k = 0; k < 4; ++k)
        {
            const int n = probes.m_Tetrahedra[i].neighbours[k];
            if (n < 0)
                continue;
            ++inner;
            const Tetrahedron& other = probes.m_Tetrahedra[n];
            EXPECT_TRUE(other.neighbours[0] == int(i) || other.neighbours[1] == int(i) ||
                        other.neighbours[2] == int(i) || other.neighbours[3] == int(i));
        }
    EXPECT_GT(inner, 0);
    const Vector3f points[] = {Vector3f(-2.9f, 0.1f, -2.9f), Vector3f(1.9f, 2.4f, 2.9f),  Vector3f(0.3f, 1.2f, -0.4f),
                               Vector3f(-1.0f, 2.5f, 0.0f),  Vector3f(-0.5f, 0.7f, 1.7f), Vector3f(1.8f, 0.3f, -1.2f),
                               Vector3f(-1.8f, 0.3f, -1.2f)};
    for (const Vector3f& p : points)
        for (int start : {-1, 0, 17, 47})
        {
            int hint = start;
            float weights[4], t = 0;
            SphericalHarmonicsL2 sh;
            probes.GetInterpolatedProbe(p, hint, weights, t, sh, 1.0f);
            ASSERT_GE(hint, 0);
            const Tetrahedron& cell = probes.m_Tetrahedra[hint];
            Vector3f rebuilt(0, 0, 0);
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_GE(weights[k], -1e-5f) << p.x << " " << p.y << " " << p.z;
                rebuilt += probes.m_Positions[cell.indices[k]] * weights[k];
            }
            EXPECT_NEAR(weights[0] + weights[1] + weights[2] + weights[3], 1.0f, 1e-5f);
            EXPECT_NEAR(rebuilt.x, p.x, 1e-4f);
            EXPECT_NEAR(rebuilt.y, p.y, 1e-4f);
            EXPECT_NEAR(rebuilt.z, p.z, 1e-4f);
            EXPECT_NEAR(sh.GetCoefficient(0, 0), Field(p), 1e-4f);
        }
}

TEST(BakedLightProbes, AUniformSkyProjectsToItsColourAndALampTintsWhatIsNearIt)
{
    const SphericalHarmonicsL2 sky = ProjectSky([](const Vector3f&) { return ColorRGBAf(0.2f, 0.4f, 0.6f, 1); });
    const float colour[3] = {0.2f, 0.4f, 0.6f};
    for (int c = 0; c < 3; ++c)
    {
        EXPECT_NEAR(sky.GetCoefficient(c, 0), colour[c], 1e-3f) << c;
        for (int k = 1; k < SphericalHarmonicsL2::kCoefficientCount; ++k)
            EXPECT_NEAR(sky.GetCoefficient(c, k), 0.0f, 1e-3f) << c << " " << k;
    }
    // A sky bright above and dark below lights the up-facing side more.
    const SphericalHarmonicsL2 overhead =
        ProjectSky([](const Vector3f& d) { return d.y > 0 ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 0, 1); });
    EXPECT_NEAR(overhead.GetCoefficient(0, 0), 0.5f, 1e-3f);
    EXPECT_GT(overhead.GetCoefficient(0, 1), 0.1f); // the y term

    LightProbeData probes;
    MakeProbeGrid({-3, 3}, {0, 2}, {-1, 1}, probes);
    BakeProbes(sky, {BakedPointLight{Vector3f(-3, 0, -1), ColorRGBAf(2, 0, 0, 1), 4.0f}}, probes);
    ASSERT_EQ(probes.m_BakedCoefficients.size(), 8u);
    // Probe 0 sits at the lamp, probe 1 across the grid from it.
    const float nearRed = probes.m_BakedCoefficients[0].GetCoefficient(0, 0);
    const float farRed = probes.m_BakedCoefficients[1].GetCoefficient(0, 0);
    EXPECT_GT(nearRed, 0.2f + 0.3f);
    EXPECT_LT(farRed, nearRed * 0.5f);
    EXPECT_NEAR(probes.m_BakedCoefficients[1].GetCoefficient(2, 0), 0.6f, 1e-3f);
}
