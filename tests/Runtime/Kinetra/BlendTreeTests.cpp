#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/StateMachine/BlendTree.h"
#include "tests/support/Kinetra/KinetraRecords.h"

using namespace kinetra;

TEST(KinetraBlendTree, OneDimensionalThresholds)
{
    const float thresholds[] = {0, 1, 2};
    struct Case
    {
        float x, w0, w1, w2;
    };
    const Case cases[] = {{1.5f, 0, 0.5f, 0.5f}, {5, 0, 0, 1}, {-3, 1, 0, 0}, {0.25f, 0.75f, 0.25f, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.x);
        float w[3];
        Blend1DWeights(thresholds, 3, c.x, w);
        EXPECT_FLOAT_EQ(w[0], c.w0);
        EXPECT_FLOAT_EQ(w[1], c.w1);
        EXPECT_FLOAT_EQ(w[2], c.w2);
    }
}

TEST(KinetraBlendTree, SimpleDirectional)
{
    const float2 positions[] = {{0, 0}, {1, 0}, {0, 1}};
    struct Case
    {
        float2 p;
        float w0, w1, w2;
    };
    const Case cases[] = {{{0.5f, 0.5f}, 0, 0.5f, 0.5f},
                          {{0.25f, 0.25f}, 0.5f, 0.25f, 0.25f},
                          // Exactly along the second child: side A stays empty.
                          {{0.25f, 0}, 1, 0, 0},
                          {{0, 0}, 1, 0, 0},
                          {{2, 2}, 0, 0.5f, 0.5f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.p.x);
        float w[3];
        SimpleDirectionalWeights(positions, 3, c.p, w);
        EXPECT_FLOAT_EQ(w[0], c.w0);
        EXPECT_FLOAT_EQ(w[1], c.w1);
        EXPECT_FLOAT_EQ(w[2], c.w2);
    }
}

// Forward and backward children with the input to the side: the two sides
// lie on one line and span nothing around the input, so the centre (or,
// without one, every child alike) takes it instead of weights of infinity
// over infinity.
TEST(KinetraBlendTree, SimpleDirectionalWithOppositeSidesGivesNoNaN)
{
    const float2 withCentre[] = {{0, 0}, {0, 1}, {0, -1}};
    float w[3];
    SimpleDirectionalWeights(withCentre, 3, float2{0.5f, 0}, w);
    EXPECT_FLOAT_EQ(w[0], 1);
    EXPECT_FLOAT_EQ(w[1], 0);
    EXPECT_FLOAT_EQ(w[2], 0);

    const float2 withoutCentre[] = {{0, 1}, {0, -1}};
    SimpleDirectionalWeights(withoutCentre, 2, float2{-0.5f, 0}, w);
    EXPECT_FLOAT_EQ(w[0], 0.5f);
    EXPECT_FLOAT_EQ(w[1], 0.5f);
}

namespace
{
// Children on the x axis at -1, 0 and 1, each bounded by its neighbours,
// with the gradient-band vectors and factors a builder stores: for the pair
// (i, j) the vector from i to j and 1 / |v|^2 (cartesian), or the polar
// (angle difference, magnitude difference) with factor 1 (directional).
Blend2DConstant* MakeLine(kinetra_test::RecordArena& arena, bool polar)
{
    const float2 positions[3] = {{-1, 0}, {0, 0}, {1, 0}};
    Blend2DConstant* blend = arena.New<Blend2DConstant>();
    arena.Fill(blend->m_ChildPositions, std::vector<float2>(positions, positions + 3));
    std::vector<float> magnitudes;
    for (const float2& p : positions)
        magnitudes.push_back(std::sqrt(p.x * p.x + p.y * p.y));
    arena.Fill(blend->m_ChildMagnitudes, magnitudes);
    std::vector<float2> vectors(9);
    std::vector<float> factors(9, 0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
        {
            if (i == j)
                continue;
            float2 v{positions[j].x - positions[i].x, positions[j].y - positions[i].y};
            if (polar)
            {
                const float ai = positions[i].x < 0 ? float(M_PI) : 0;
                const float aj = positions[j].x < 0 ? float(M_PI) : 0;
                v = {aj - ai, magnitudes[j] - magnitudes[i]};
                factors[i + j * 3] = 1;
            }
            else
                factors[i + j * 3] = 1 / (v.x * v.x + v.y * v.y);
            vectors[i + j * 3] = v;
        }
    arena.Fill(blend->m_PairVectors, vectors);
    arena.Fill(blend->m_PairFactors, factors);
    MotionNeighborList* lists = static_cast<MotionNeighborList*>(arena.Allocate(3 * sizeof(MotionNeighborList), 8));
    for (int i = 0; i < 3; ++i)
    {
        new (lists + i) MotionNeighborList();
        std::vector<uint32_t> neighbors;
        for (uint32_t j = 0; j < 3; ++j)
            if (int(j) != i)
                neighbors.push_back(j);
        arena.Fill(lists[i].m_NeighborArray, neighbors);
    }
    blend->m_NeighborLists.count = 3;
    blend->m_NeighborLists.data.Set(lists);
    return blend;
}
}

TEST(KinetraBlendTree, FreeformCartesianOnALine)
{
    kinetra_test::RecordArena arena;
    const Blend2DConstant* blend = MakeLine(arena, false);
    // At x = 0.5: child 1's band towards child 2 gives 1 - 0.5 = 0.5, child
    // 2's band towards child 1 gives 1 - 0.5 = 0.5; child 0 is outside.
    float w[3];
    FreeformCartesianWeights(*blend, 3, {0.5f, 0}, w);
    EXPECT_FLOAT_EQ(w[0], 0);
    EXPECT_FLOAT_EQ(w[1], 0.5f);
    EXPECT_FLOAT_EQ(w[2], 0.5f);
    FreeformCartesianWeights(*blend, 3, {-1, 0}, w);
    EXPECT_FLOAT_EQ(w[0], 1);
    EXPECT_FLOAT_EQ(w[1], 0);
}

TEST(KinetraBlendTree, FreeformDirectionalOnALine)
{
    kinetra_test::RecordArena arena;
    const Blend2DConstant* blend = MakeLine(arena, true);
    float2 samples[3];
    float w[3];
    // p = (0.5, 0): r = 0.5. Child 2 (angle 0, magnitude 1): sample (0, -0.5);
    // towards the centre child 1 (vx replaced by g = 0, vy = -1):
    // h = 1 - (-1 x -0.5 x 1) / 1 = 0.5; towards child 0 (v = (pi, 0)):
    // h = 1 - 0 / pi^2 = 1. Start 1 - 0/pi = 1, so 0.5. Child 1 at the
    // origin: towards child 2, vx = child 2's angle 0, vy = 1, e = 0.5:
    // h = 0.5; towards child 0, vx = child 0's angle pi, g = 0, vy = 1:
    // h = 1 - 0.5 / (1 + pi^2). Child 0 (angle pi): 1 - pi/pi = 0.
    FreeformDirectionalWeights(*blend, 3, {0.5f, 0}, w, samples);
    const float w1 = 0.5f, w2 = 0.5f;
    EXPECT_NEAR(w[0], 0, 1e-6f);
    EXPECT_NEAR(w[1], w1 / (w1 + w2), 1e-5f);
    EXPECT_NEAR(w[2], w2 / (w1 + w2), 1e-5f);
}

TEST(KinetraBlendTree, DirectWeightsAndTreeLength)
{
    kinetra_test::RecordArena arena;
    ValueArrayConstant* layout = kinetra_test::MakeLayout(arena, {{11, 0, kFloatValue, 0}, {12, 0, kFloatValue, 1}});
    memory::KinetraAllocator allocator;
    ValueArray* values = AllocValueArray(*layout, allocator);
    values->m_FloatValues.Get()[0] = 0.8f;
    values->m_FloatValues.Get()[1] = 0.6f;
    BlendTreeConstant* tree = arena.New<BlendTreeConstant>();
    BlendTreeNodeConstant* root = arena.New<BlendTreeNodeConstant>();
    root->m_BlendType = kBlendDirect;
    BlendTreeNodeConstant* leaves[2] = {arena.New<BlendTreeNodeConstant>(), arena.New<BlendTreeNodeConstant>()};
    leaves[0]->m_ClipIndex = 0;
    leaves[1]->m_ClipIndex = 1;
    leaves[1]->m_DurationScale = 2;
    BlobArray<uint32_t> children;
    arena.Fill(children, {1, 2});
    root->m_ChildCount = 2;
    root->m_ChildIndices.Set(children.begin());
    BlendDirectConstant* direct = arena.New<BlendDirectConstant>();
    arena.Fill(direct->m_ChildParamIDs, {11, 12});
    root->m_BlendDirect.Set(direct);
    arena.FillList(tree->m_Nodes, {root, leaves[0], leaves[1]});
    const StateClip clips[2] = {{&clips, 1, 1.0f, true}, {&clips, 2, 3.0f, true}};

    BlendTreeOutput* output = AllocBlendTreeOutput(3, allocator);
    BlendTreeWorkspace* workspace = AllocBlendTreeWorkspace(3, allocator);
    for (bool normalize : {true, false})
    {
        SCOPED_TRACE(normalize);
        direct->m_NormalizeWeights = normalize;
        EvaluateBlendTree(*tree, {layout, values}, *output, *workspace, clips, 2);
        const float w0 = normalize ? 0.8f / 1.4f : 0.8f, w1 = normalize ? 0.6f / 1.4f : 0.6f;
        EXPECT_NEAR(output->leaves[0].weight, w0, 1e-6f);
        EXPECT_NEAR(output->leaves[1].weight, w1, 1e-6f);
        EXPECT_EQ(output->leaves[1].leafNumber, 1);
        EXPECT_FLOAT_EQ(output->leaves[1].speed, 0.5f);
        EXPECT_EQ(output->leaves[2].clipIndex, -1);
        // |length x scale| x weight, divided by the leaf sum when below 1.
        const float length = 1 * w0 + 3 * 2 * w1;
        EXPECT_NEAR(output->length, normalize ? length : length, 1e-5f);
    }
    values->m_FloatValues.Get()[0] = 0;
    values->m_FloatValues.Get()[1] = 0;
    EvaluateBlendTree(*tree, {layout, values}, *output, *workspace, clips, 2);
    EXPECT_EQ(output->length, 1.0f);
    EXPECT_EQ(output->leaves[0].clipIndex, -1);
    FreeBlendTreeOutput(output, allocator);
    FreeBlendTreeWorkspace(workspace, allocator);
    FreeValueArray(values, allocator);
}
