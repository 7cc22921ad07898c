// Golden blend records: candidates, weights, the default record and box
// projection.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Lighting/ReflectionProbes/ReflectionProbeBlend.h"

namespace
{
AABB Box(const Vector3f& minimum, const Vector3f& maximum)
{
    return AABB((minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f);
}

ReflectionProbeCubeData Data(int32_t texture, int importance = 1, float boxProjection = 0.0f)
{
    ReflectionProbeCubeData data;
    data.textureID = texture;
    data.importance = importance;
    data.boxProjection = boxProjection;
    return data;
}

const ReflectionProbeBlendData kDefault = MakeDefaultBlendData(99, Vector4f(1, 1, 0, 0));

TEST(ReflectionProbeBlend, NoProbesOrUsageOffGiveTheDefaultRecord)
{
    EXPECT_EQ(kDefault.slots[0].textureID, 99);
    EXPECT_TRUE(std::isinf(kDefault.slots[1].boxExtents.y));
    EXPECT_EQ(kDefault.blendWeight, 0.0f);
    const AABB probe = Box(Vector3f(-1, -1, -1), Vector3f(1, 1, 1));
    const ReflectionProbeCubeData data = Data(5);
    for (int usage : {0, 1, 2, 3})
    {
        ReflectionProbeBlendData out;
        ComputeReflectionProbeBlendData(usage, probe, -1, &probe, &data, 0, kDefault, out);
        EXPECT_EQ(out.slots[0].textureID, 99) << usage;
        EXPECT_EQ(out.blendWeight, 0.0f);
    }
    ReflectionProbeBlendData off;
    ComputeReflectionProbeBlendData(0, probe, -1, &probe, &data, 1, kDefault, off);
    EXPECT_EQ(off.slots[0].textureID, 99);
}

TEST(ReflectionProbeBlend, WeightsOfOneAndTwoProbes)
{
    // The renderer's box is 2 x 2 x 2 (volume 8).
    const AABB renderer = Box(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    struct Row
    {
        const char* what;
        int usage;
        AABB probes[2];
        int count;
        int importance[2];
        int firstTexture;
        float weight;
    } rows[] = {
        // A probe over a quarter of the box: 0.25 blending with the sky, 1 otherwise.
        {"quarter, sky", 2, {Box(Vector3f(1, 1, -5), Vector3f(5, 5, 5))}, 1, {1, 1}, 10, 0.25f},
        {"quarter, probes", 1, {Box(Vector3f(1, 1, -5), Vector3f(5, 5, 5))}, 1, {1, 1}, 10, 1.0f},
        // Equal importance, neither box in the other: wA / (wA + wB), the
        // larger overlap (6 against 2) first.
        {"overlap",
         1,
         {Box(Vector3f(1.5f, -5, -5), Vector3f(5, 5, 5)), Box(Vector3f(-5, -5, -5), Vector3f(1.5f, 5, 5))},
         2,
         {1, 1},
         11,
         6.0f / 8.0f},
        // The second probe less important: wA / V.
        {"importance",
         1,
         {Box(Vector3f(1, -5, -5), Vector3f(5, 5, 5)), Box(Vector3f(-5, -5, -5), Vector3f(5, 5, 5))},
         2,
         {2, 1},
         10,
         4.0f / 8.0f},
        // A small probe inside a large one, both covering the whole box: the
        // small one comes first only by distance; then the containment rule.
        {"nested",
         1,
         {Box(Vector3f(-1, -1, -1), Vector3f(3, 3, 3)), Box(Vector3f(-9, -9, -9), Vector3f(9, 9, 9))},
         2,
         {1, 1},
         10,
         1.0f},
    };
    for (const Row& row : rows)
    {
        ReflectionProbeCubeData data[2] = {Data(10, row.importance[0]), Data(11, row.importance[1])};
        ReflectionProbeBlendData out;
        ComputeReflectionProbeBlendData(row.usage, renderer, -1, row.probes, data, row.count, kDefault, out);
        EXPECT_EQ(out.slots[0].textureID, row.firstTexture) << row.what;
        EXPECT_NEAR(out.blendWeight, row.weight, 1e-5f) << row.what;
        if (row.count == 1)
        {
            EXPECT_EQ(out.slots[1].textureID, 99) << row.what;
        }
    }
}

TEST(ReflectionProbeBlend, ContainmentRulesOfEqualImportance)
{
    const ProbeCandidate a{0, 6.0f, 1}, b{1, 2.0f, 1};
    EXPECT_FLOAT_EQ(ComputeProbeBlendWeight(1, 8.0f, a, &b, true, false), 6.0f / 8.0f);
    EXPECT_FLOAT_EQ(ComputeProbeBlendWeight(1, 8.0f, a, &b, false, true), 1.0f - 2.0f / 8.0f);
    EXPECT_FLOAT_EQ(ComputeProbeBlendWeight(1, 8.0f, a, &b, false, false), 0.75f);
    // Tiny lookup boxes count as 0.00001; blending with the sky clamps.
    EXPECT_FLOAT_EQ(ComputeProbeBlendWeight(2, 0.0f, a, nullptr, false, false), 1.0f);
}

TEST(ReflectionProbeBlend, ForcedAnchorAndBoxProjection)
{
    const AABB renderer = Box(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    const AABB probes[2] = {Box(Vector3f(10, 10, 10), Vector3f(12, 12, 12)),
                            Box(Vector3f(-1, -1, -1), Vector3f(1, 3, 1))};
    const ReflectionProbeCubeData data[2] = {Data(10), Data(11, 1, 1.0f)};
    // An anchored probe is used alone with weight 1 even far away.
    ReflectionProbeBlendData forced;
    ComputeReflectionProbeBlendData(1, renderer, 0, probes, data, 2, kDefault, forced);
    EXPECT_EQ(forced.slots[0].textureID, 10);
    EXPECT_EQ(forced.slots[1].textureID, 99);
    EXPECT_EQ(forced.blendWeight, 1.0f);
    // The box-projected slot's box encloses the renderer's box.
    ReflectionProbeBlendData projected;
    ComputeReflectionProbeBlendData(1, renderer, -1, probes, data, 2, kDefault, projected);
    ASSERT_EQ(projected.slots[0].textureID, 11);
    const ProbeSlot& slot = projected.slots[0];
    EXPECT_EQ(slot.boxCenter - slot.boxExtents, Vector3f(-1, -1, -1));
    EXPECT_EQ(slot.boxCenter + slot.boxExtents, Vector3f(2, 3, 2));
}
} // namespace
