/*
 * Checks light-probe lookup: finding the tetrahedral cell around a position, blending its probes'
 * spherical harmonics, extrapolating outside the hull, and refusing cells that refer to entries
 * the data does not hold. TwoCells and OpenCell build the probe sets by hand, and Blend computes
 * the expected mix from the same baked coefficients. The hint passes through a lookup by
 * reference: it goes in as the starting cell and comes out as the cell found, or -1 when none is
 * usable. Later tests cover realtime light, probe-set hashes and a round trip through the
 * serialized form.
 */
#include <gtest/gtest.h>

#include "Runtime/Lighting/LightProbeData.h"
#include "tests/support/Serialize/SerializeTestSupport.h"

namespace
{
// Gives each coefficient of each probe its own value (coefficient 3 of probe 2 is 2.03), so a
// blend that swaps probes or coefficients shows up in the comparison.
SphericalHarmonicsL2 ProbeSH(float value)
{
    SphericalHarmonicsL2 sh;
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        sh.sh[i] = value + i * 0.01f;
    return sh;
}

Tetrahedron Cell(std::initializer_list<int> indices, std::initializer_list<int> neighbours,
                 std::initializer_list<float> matrix)
{
    // Value-initialised, so entries a caller leaves out stay zero. The copies below do no bounds
    // check: each list must fit its array.
    Tetrahedron cell{};
    std::copy(indices.begin(), indices.end(), cell.indices);
    std::copy(neighbours.begin(), neighbours.end(), cell.neighbours);
    std::copy(matrix.begin(), matrix.end(), cell.matrix);
    return cell;
}

// Two closed cells sharing the face (q0, q1, q2): the corner tetrahedron at
// the origin and its mirror towards (1, 1, 1). Probe i has SH values i + ...
LightProbeData TwoCells()
{
    LightProbeData probes;
    for (const Vector3f& p :
         {Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, 0), Vector3f(1, 1, 1)})
        probes.m_Positions.push_back(p);
    for (int i = 0; i < 5; ++i)
        probes.m_BakedCoefficients.push_back(ProbeSH(float(i)));
    // Neighbour i lies across the face opposite corner i, so the shared face is recorded in slot 3
    // of both cells, and -1 marks a face with no cell behind it. Corner 3 is the origin, which
    // makes the matrix the identity: the first three weights are x, y and z, the fourth is 1 - x -
    // y - z.
    probes.m_Tetrahedra.push_back(Cell({0, 1, 2, 3}, {-1, -1, -1, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
    // The matrix applies to p minus corner 3, here (1, 1, 1). At (0.5, 0.5, 0.5) that offset is
    // -0.5 on each axis, so the first weight is -0.25 + 0.25 + 0.25 = 0.25. The next two are equal
    // by symmetry, and the fourth is 1 - 0.75 = 0.25.
    probes.m_Tetrahedra.push_back(
        Cell({0, 1, 2, 4}, {-1, -1, -1, 0}, {0.5f, -0.5f, -0.5f, -0.5f, 0.5f, -0.5f, -0.5f, -0.5f, 0.5f, 0, 0, 0}));
    return probes;
}

// One open cell under the triangle (0,0,0) (1,0,0) (0,1,0), its rays pointing down.
LightProbeData OpenCell(int kind, std::initializer_list<float> matrix)
{
    LightProbeData probes;
    for (const Vector3f& p : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)})
    {
        probes.m_Positions.push_back(p);
        // One ray per position, at the same index. As all three point down, the triangle moved by
        // t is the same triangle at z = -t, and the weights depend on x and y alone: 1 - x - y, x
        // and y.
        probes.m_HullRays.push_back(Vector3f(0, 0, -1));
    }
    for (int i = 0; i < 3; ++i)
        probes.m_BakedCoefficients.push_back(ProbeSH(float(i)));
    // The fourth index names no probe here but the kind of open cell: -1 solves a cubic for t, -2
    // a quadratic. The matrix turns the position into the polynomial's coefficients, its last
    // three floats being the constant parts.
    probes.m_Tetrahedra.push_back(Cell({0, 1, 2, kind}, {-1, -1, -1, -1}, matrix));
    return probes;
}

SphericalHarmonicsL2 Blend(const LightProbeData& probes, std::initializer_list<std::pair<int, float>> weights)
{
    SphericalHarmonicsL2 out;
    for (const auto& [probe, weight] : weights)
        out.AddWeighted(probes.m_BakedCoefficients[probe], weight);
    return out;
}

void ExpectNearSH(const SphericalHarmonicsL2& a, const SphericalHarmonicsL2& b)
{
    for (int i = 0; i < SphericalHarmonicsL2::kFloatCount; ++i)
        EXPECT_NEAR(a.sh[i], b.sh[i], 1e-5f) << i;
}
}

TEST(LightProbes, TetrahedralInterpolation)
{
    const LightProbeData two = TwoCells();
    // Quadratic open cell: a = 0, b = 1, c = p.z, so t = -p.z; cubic: t^3 - 8 = 0, t = 2.
    const LightProbeData quadratic = OpenCell(-2, {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0});
    const LightProbeData cubic = OpenCell(-1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -8});
    // Cubics whose reduced form has no linear term and a non-negative constant
    // once divided 0 by 0 and lit with NaN: t^3 + 8 (t = -2), (t - 1)^3 (t = 1).
    const LightProbeData cubeSum = OpenCell(-1, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 8});
    // (t - 1)^3 expands to t^3 - 3t^2 + 3t - 1; the constants are listed from t^2 down, with the
    // leading 1 implied.
    const LightProbeData tripleRoot = OpenCell(-1, {0, 0, 0, 0, 0, 0, 0, 0, 0, -3, 3, -1});
    const struct
    {
        const char* name;
        const LightProbeData* probes;
        Vector3f position;
        int hint, expectedHint;
        std::initializer_list<std::pair<int, float>> blend;
        float t = 0;
    } cases[] = {
        {"at a probe", &two, Vector3f(1, 0, 0), 0, 0, {{0, 1}}},
        {"the centre of the first cell",
         &two,
         Vector3f(0.25f, 0.25f, 0.25f),
         0,
         0,
         {{0, 0.25f}, {1, 0.25f}, {2, 0.25f}, {3, 0.25f}}},
        {"a walk into the neighbour",
         &two,
         Vector3f(0.5f, 0.5f, 0.5f),
         0,
         1,
         {{0, 0.25f}, {1, 0.25f}, {2, 0.25f}, {4, 0.25f}}},
        {"a hint out of range starts at cell 0",
         &two,
         Vector3f(0.25f, 0.25f, 0.25f),
         -5,
         0,
         {{0, 0.25f}, {1, 0.25f}, {2, 0.25f}, {3, 0.25f}}},
        {"outside the hull: the moved triangle (quadratic)",
         &quadratic,
         Vector3f(0.25f, 0.25f, -2),
         0,
         0,
         {{0, 0.5f}, {1, 0.25f}, {2, 0.25f}}},
        {"outside the hull: the moved triangle (cubic)",
         &cubic,
         Vector3f(0.25f, 0.25f, -2),
         0,
         0,
         {{0, 0.5f}, {1, 0.25f}, {2, 0.25f}},
         2},
        {"the cubic t^3 + 8", &cubeSum, Vector3f(0.25f, 0.25f, -2), 0, 0, {{0, 0.5f}, {1, 0.25f}, {2, 0.25f}}, -2},
        {"the cubic (t - 1)^3", &tripleRoot, Vector3f(0.25f, 0.5f, -1), 0, 0, {{0, 0.25f}, {1, 0.25f}, {2, 0.5f}}, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A copy, because the lookup writes the final cell back. From cell 0, the point (0.5, 0.5,
        // 0.5) gets the weights 0.5, 0.5, 0.5 and -0.5; the negative fourth one sends the walk
        // through neighbour slot 3 into cell 1.
        int hint = c.hint;
        float weights[4], t = 0;
        SphericalHarmonicsL2 sh;
        c.probes->GetInterpolatedProbe(c.position, hint, weights, t, sh, 1.0f);
        EXPECT_EQ(hint, c.expectedHint);
        ExpectNearSH(sh, Blend(*c.probes, c.blend));
        // Only cubic cells have their t compared. The quadratic row leaves its field at 0 although
        // its root is 2.
        if (c.probes->m_Tetrahedra[0].indices[3] == -1)
        {
            EXPECT_NEAR(t, c.t, 1e-5f);
        }
    }
}

TEST(LightProbes, CellsNamingWhatIsNotThereFallBackToNoLight)
{
    const struct
    {
        const char* name;
        int cell, slot, value; // which cell field to spoil
    } cases[] = {
        {"a probe index past the positions", 1, 3, 9}, {"a negative probe index", 0, 1, -3},
        {"a neighbour past the cells", 0, 3, 7},       {"an open cell without hull rays", 0, 3, -2},
        {"an unknown open-cell kind", 0, 3, -5},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        LightProbeData probes = TwoCells();
        // The table has no column for the array to spoil: slot 3 with value 7 means the neighbour
        // link, and other rows change a probe index or the cell kind.
        if (c.slot == 3 && c.value == 7)
            probes.m_Tetrahedra[c.cell].neighbours[3] = c.value;
        else
            probes.m_Tetrahedra[c.cell].indices[c.slot] = c.value;
        int hint = 0;
        // The outputs start non-zero, so the checks below hold only if a refused lookup overwrites
        // them.
        float weights[4] = {9, 9, 9, 9}, t = 0;
        SphericalHarmonicsL2 sh = ProbeSH(5);
        // The point lies in cell 1 while the walk starts in cell 0, so a spoiled field in either
        // cell is met on the way.
        probes.GetInterpolatedProbe(Vector3f(0.5f, 0.5f, 0.5f), hint, weights, t, sh, 1.0f);
        EXPECT_EQ(hint, -1);
        EXPECT_EQ(sh, SphericalHarmonicsL2());
        EXPECT_EQ(weights[0], 0.0f);
    }
    LightProbeData empty;
    int hint = 3;
    float weights[4], t = 0;
    SphericalHarmonicsL2 sh = ProbeSH(1);
    empty.GetInterpolatedProbe(Vector3f(0, 0, 0), hint, weights, t, sh, 1.0f);
    EXPECT_EQ(hint, -1);
    EXPECT_EQ(sh, SphericalHarmonicsL2());
}

TEST(LightProbes, RealtimeLightAddsOnTopAndProbeSetsAreFoundByHash)
{
    LightProbeData probes = TwoCells();
    dynamic_array<RealtimeProbeCoefficients> wrong(MemLabel::TempAlloc);
    // Four entries against five probes, so the counts disagree.
    wrong.resize_initialized(4, RealtimeProbeCoefficients{});
    dynamic_array<RealtimeProbeCoefficients> right(MemLabel::TempAlloc);
    right.resize_initialized(5, RealtimeProbeCoefficients{});
    right[2].rows[0][0] = 1; // red constant
    right[2].rows[1][1] = 2; // green x
    probes.SetRealtimeCoefficients(&wrong);
    SphericalHarmonicsL2 sh;
    probes.GetProbeCoefficients(2, sh, 0.5f);
    EXPECT_EQ(sh, probes.m_BakedCoefficients[2]) << "a count other than the probes' is not taken";
    probes.SetRealtimeCoefficients(&right);
    probes.GetProbeCoefficients(2, sh, 0.5f);
    SphericalHarmonicsL2 expected = probes.m_BakedCoefficients[2];
    expected.GetCoefficient(0, 0) += 0.5f;
    // Both additions are scaled by the 0.5 passed in. The x term sits at index 1 of a realtime row
    // but at index 3 of the SH, so 2 x 0.5 = 1 lands in (1, 3).
    expected.GetCoefficient(1, 3) += 1.0f;
    EXPECT_EQ(sh, expected);
    // Index 7 is past the five probes, and the result from the previous call must not survive in
    // sh.
    probes.GetProbeCoefficients(7, sh, 1);
    EXPECT_EQ(sh, SphericalHarmonicsL2());
    // Null lets go of the output (its owner may be going away), whatever the probe count.
    probes.SetRealtimeCoefficients(nullptr);
    probes.GetProbeCoefficients(2, sh, 0.5f);
    EXPECT_EQ(sh, probes.m_BakedCoefficients[2]);

    probes.m_ProbeSets.push_back(ProbeSetRecord{Hash128(5, 1), 10, 3});
    // Two hashes share their first word and the records are not added in hash order, so a lookup
    // must compare both words. For the same reason (5, 2) misses although (5, 1) exists.
    probes.m_ProbeSets.push_back(ProbeSetRecord{Hash128(2, 9), 20, 4});
    probes.m_ProbeSets.push_back(ProbeSetRecord{Hash128(2, 3), 30, 5});
    // The records were pushed straight into the array, so the index is rebuilt before the first
    // lookup.
    probes.RebuildProbeSetIndex();
    EXPECT_EQ(probes.FindProbeSetFirstProbe(Hash128(2, 9)), 20);
    EXPECT_EQ(probes.FindProbeSetFirstProbe(Hash128(2, 3)), 30);
    EXPECT_EQ(probes.FindProbeSetFirstProbe(Hash128(5, 1)), 10);
    EXPECT_EQ(probes.FindProbeSetFirstProbe(Hash128(5, 2)), -1);
}

TEST(LightProbes, StoredDataReadsBackAndIsCheckedWhenUsed)
{
    LightProbeData probes = TwoCells();
    probes.m_ProbeSets.push_back(ProbeSetRecord{Hash128(7, 7), 1, 2});
    const dynamic_array<uint8_t> bytes = WriteStream(probes);
    LightProbeData read;
    ReadStream(read, bytes);
    ASSERT_EQ(read.GetProbeCount(), 5);
    ASSERT_EQ(read.m_Tetrahedra.size(), 2u);
    // No rebuild is called on this object: the hash lookup has to work as soon as reading ends.
    EXPECT_EQ(read.FindProbeSetFirstProbe(Hash128(7, 7)), 1);
    int hint = 0;
    float weights[4], t = 0;
    SphericalHarmonicsL2 a, b;
    probes.GetInterpolatedProbe(Vector3f(0.5f, 0.5f, 0.5f), hint, weights, t, a, 1);
    // The first lookup moved the hint to cell 1; resetting it makes both objects take the same
    // walk.
    hint = 0;
    read.GetInterpolatedProbe(Vector3f(0.5f, 0.5f, 0.5f), hint, weights, t, b, 1);
    EXPECT_EQ(a, b);
    EXPECT_EQ(ToVector(WriteStream(read)), ToVector(bytes));

    // A stored cell that names a probe the data does not hold.
    LightProbeData bad = TwoCells();
    bad.m_Tetrahedra[0].indices[2] = 1000000;
    LightProbeData readBad;
    ReadStream(readBad, WriteStream(bad));
    hint = 0;
    // Reading lets the impossible index through, and it is the lookup that refuses it. b still
    // holds the earlier blend, so it has to be overwritten.
    readBad.GetInterpolatedProbe(Vector3f(0.25f, 0.25f, 0.25f), hint, weights, t, b, 1);
    EXPECT_EQ(hint, -1);
    EXPECT_EQ(b, SphericalHarmonicsL2());
}
