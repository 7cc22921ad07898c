/*
 * Runs the geometry helpers on inputs small enough to work out by hand: box distances, corners,
 * transforms and containment, strips turned into triangle lists, vertex welding and download
 * estimates. Each test builds its own data and compares the result with literal values, or with a
 * second helper that must agree. The welds change their arrays in place, so the order of calls
 * within a test matters: a later check starts from what the earlier weld left behind. The download
 * test depends on the running clock and allows for the time that passes between two readings.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Objects/Geometry/AABBUtility.h"
#include "Runtime/Objects/Geometry/DownloadEstimate.h"
#include "Runtime/Objects/Geometry/TriangleStrips.h"
#include "Runtime/Objects/Geometry/WeldVertices.h"
#include "platform/system/MonotonicClock.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"

// Found by the containers' comparisons, so not in the unnamed namespace.
static bool operator==(const WeldVertexAttributes& a, const WeldVertexAttributes& b)
{
    // Compares bytes, which is stricter than the weld's tolerance: two records that the weld
    // merges can still differ here, so a test can tell which of them was kept.
    return std::memcmp(&a, &b, sizeof(a)) == 0;
}

namespace
{
void ExpectNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    // The tolerance is absolute. Near 33, the largest coordinate expected below, neighbouring
    // floats are about 4e-6 apart, so 1e-5 leaves room for two such steps of rounding.
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Given as centre and half size, so the box runs from -1 to 1 and is 2 wide on each axis.
const AABB kUnitBox(Vector3f(0, 0, 0), Vector3f(1, 1, 1));

TEST(GeometryBoxes, SquaredDistanceToABox)
{
    struct Case
    {
        Vector3f point;
        float expected;
    } cases[] = {
        {Vector3f(0, 0, 0), 0.0f},  // centre
        {Vector3f(1, -1, 1), 0.0f}, // a corner counts as inside
        {Vector3f(3, 0, 0), 4.0f},  // 2 beyond the x face
        {Vector3f(-3, 0, 0), 4.0f}, // and beyond the other one
        {Vector3f(3, 3, -1.5f), 8.25f},
    };
    // The last case adds up three axes: 2 beyond x, 2 beyond y and 0.5 beyond z give 4 + 4 + 0.25
    // = 8.25. An axis on which the point lies within the box adds nothing.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CalculateSqrDistance(c.point, kUnitBox), c.expected) << c.point.x << "," << c.point.y;
    EXPECT_EQ(kZeroAABB, AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
}

TEST(GeometryBoxes, CornerOrders)
{
    // Signs per index, as x y z with 0 = low and 1 = high.
    const int boxOrder[8][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
    // This order goes round each z face, while boxOrder counts in binary with x fastest. Entries 2
    // and 3 trade places, and so do 6 and 7, so corner indices made for one function do not fit
    // the other.
    const int minMaxOrder[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                   {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const Vector3f low(-1, 2, 3), high(5, 4, 7);
    Vector3f boxCorners[8], minMaxCorners[8];
    // Centre (2, 3, 5) and half size (3, 1, 2) are exact as floats, and so are their sums, which
    // is why the corners can be compared without a tolerance.
    GetAABBCorners(AABB((low + high) * 0.5f, (high - low) * 0.5f), boxCorners);
    GetMinMaxAABBCorners(MinMaxAABB(low, high), minMaxCorners);
    for (int i = 0; i < 8; ++i)
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_EQ(boxCorners[i][axis], boxOrder[i][axis] ? high[axis] : low[axis]) << i << "/" << axis;
            EXPECT_EQ(minMaxCorners[i][axis], minMaxOrder[i][axis] ? high[axis] : low[axis]) << i << "/" << axis;
        }
}

TEST(GeometryBoxes, TransformedBoxes)
{
    const AABB box(Vector3f(1, 0, 0), Vector3f(1, 2, 3));
    Matrix4x4f matrix;
    // 90 degrees about z, scale 2 on x, moved by (10, 20, 30).
    const float half = std::sqrt(0.5f);
    // A rotation quaternion holds the sine and cosine of half the angle; for 90 degrees both are
    // sqrt(0.5).
    matrix.SetTRS(Vector3f(10, 20, 30), Quaternionf(0, 0, half, half), Vector3f(2, 1, 1));

    AABB fast, slow;
    TransformAABB(box, matrix, fast);
    TransformAABBSlow(box, matrix, slow);
    // x maps to y (scaled by 2), y to -x.
    ExpectNear(fast.m_Center, Vector3f(10, 22, 30), "fast centre");
    // The centre (1, 0, 0) scales to (2, 0, 0), turns to (0, 2, 0) and moves to (10, 22, 30). The
    // half sizes (1, 2, 3) scale to (2, 2, 3), then x and y trade places; the translation does not
    // touch them.
    ExpectNear(fast.m_Extent, Vector3f(2, 2, 3), "fast extent");
    ExpectNear(slow.m_Center, fast.m_Center, "slow centre");
    ExpectNear(slow.m_Extent, fast.m_Extent, "slow extent");

    MinMaxAABB moved;
    // The same box given by its corners, (1, 0, 0) minus and plus (1, 2, 3), so the result must be
    // (10, 22, 30) minus and plus (2, 2, 3).
    TransformMinMaxAABB(MinMaxAABB(Vector3f(0, -2, -3), Vector3f(2, 2, 3)), matrix, moved);
    ExpectNear(moved.m_Min, Vector3f(8, 20, 27), "min");
    ExpectNear(moved.m_Max, Vector3f(12, 24, 33), "max");

    // At 45 degrees the fast box is no smaller than the exact one.
    Matrix4x4f tilted;
    // 0.3926991 is pi / 8, half of the 45 degree turn.
    tilted.SetTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, std::sin(0.3926991f), std::cos(0.3926991f)), Vector3f(1, 1, 1));
    TransformAABB(box, tilted, fast);
    TransformAABBSlow(box, tilted, slow);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_GE(fast.m_Extent[axis] + 1e-5f, slow.m_Extent[axis]);
}

TEST(GeometryBoxes, Containment)
{
    const AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
    EXPECT_TRUE(IsAABBInside(kUnitBox, outer));
    EXPECT_TRUE(IsAABBInside(AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), outer)); // touching faces
    // Spans 0.5 to 2.5 on x, past the outer limit of 2. Sticking out on a single axis is enough to
    // fail.
    EXPECT_FALSE(IsAABBInside(AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), outer));
    EXPECT_FALSE(IsAABBInside(outer, kUnitBox));
}

TEST(GeometryStrips, StripsBecomeTriangleLists)
{
    struct Case
    {
        std::vector<uint16_t> strip;
        std::vector<int> triangles;
    } cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        // Both degenerate joins dropped; (1, 2, 3) starts at an even place.
        {{0, 1, 1, 2, 3}, {1, 2, 3}},
        {{4, 5, 6, 7, 8}, {4, 5, 6, 6, 5, 7, 6, 7, 8}},
        {{0, 1}, {}},
        {{}, {}},
        {{3, 3, 3}, {}},
    };
    // Each window of three entries is one triangle, and a window at an odd place has its first two
    // entries swapped to keep the winding. In 4 5 6 7 8 the windows are 4 5 6, then 5 6 7 written
    // as 6 5 7, then 6 7 8. Dropped windows still count for the place.
    for (const Case& c : cases)
    {
        const int count = static_cast<int>(c.strip.size());
        EXPECT_EQ(CountTrianglesInStrip(c.strip.data(), count) * 3, static_cast<int>(c.triangles.size()));

        dynamic_array<int> appended(MemLabel::TempAlloc);
        appended.push_back(-7); // existing content stays in front
        StripToTriangles(c.strip.data(), count, appended);
        ASSERT_EQ(appended.size(), c.triangles.size() + 1);
        EXPECT_EQ(appended[0], -7);
        EXPECT_EQ(std::vector<int>(appended.begin() + 1, appended.end()), c.triangles);

        // The extra element is a guard behind the output.
        std::vector<uint16_t> packed(c.triangles.size() + 1, 0xBEEF);
        StripToTrianglesU16(c.strip.data(), count, packed.data());
        EXPECT_EQ(std::vector<int>(packed.begin(), packed.end() - 1), c.triangles);
        EXPECT_EQ(packed.back(), 0xBEEF); // nothing written past the triangles
    }
}

// Copies into a std::vector so that whole contents can be compared with a literal list. The copy
// also works as a snapshot to hold against the array after a later call.
template <class T>
std::vector<T> Values(const dynamic_array<T>& array)
{
    return std::vector<T>(array.begin(), array.end());
}

TEST(GeometryWeld, DuplicatePositionsMergeInFirstOccurrenceOrder)
{
    const Vector3f a(1, 2, 3), b(4, 5, 6), c(-1, 0, 0.5f);
    dynamic_array<Vector3f> positions({a, b, a, c}, MemLabel::TempAlloc);
    dynamic_array<uint16_t> indices({0, 1, 2, 2, 3, 1, 3}, MemLabel::TempAlloc);
    dynamic_array<uint16_t> remap(MemLabel::TempAlloc);
    // remap is indexed by old vertex and gives the new one. Old vertex 3 becomes 2 because the
    // duplicate in front of it is gone, so each 3 in the index list turns into 2.
    EXPECT_TRUE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(Values(positions), (std::vector<Vector3f>{a, b, c}));
    EXPECT_EQ(Values(remap), (std::vector<uint16_t>{0, 1, 0, 2}));
    EXPECT_EQ(Values(indices), (std::vector<uint16_t>{0, 1, 0, 0, 2, 1, 2}));

    // Nothing to merge: false and nothing changed.
    const std::vector<uint16_t> unchangedIndices = Values(indices);
    EXPECT_FALSE(WeldVertices(positions, indices, remap));
    EXPECT_EQ(Values(positions), (std::vector<Vector3f>{a, b, c}));
    EXPECT_EQ(Values(indices), unchangedIndices);

    dynamic_array<Vector3f> none(MemLabel::TempAlloc);
    dynamic_array<uint16_t> noIndices(MemLabel::TempAlloc);
    // The same remap array served the calls above, so finding it empty shows that old entries do
    // not linger.
    EXPECT_FALSE(WeldVertices(none, noIndices, remap));
    EXPECT_TRUE(remap.empty());
}

TEST(GeometryWeld, AttributesMustMatchToMerge)
{
    const Vector3f p(1, 1, 1);
    WeldVertexAttributes base{{0.5f, 1, 2, 3}, {7, 8, 9, 10}};
    WeldVertexAttributes near = base, apart = base, otherWord = base;
    // The two offsets bracket the float tolerance: 5e-7 must merge and 2e-6 must not. The integer
    // words have to be equal, so 10 against 11 keeps a vertex apart.
    near.values[0] += 5e-7f;
    apart.values[0] += 2e-6f;
    otherWord.words[3] = 11;

    dynamic_array<Vector3f> positions({p, p, p, p}, MemLabel::TempAlloc);
    dynamic_array<WeldVertexAttributes> attributes({base, apart, near, otherWord}, MemLabel::TempAlloc);
    dynamic_array<uint16_t> indices({3, 2, 1, 0}, MemLabel::TempAlloc);
    dynamic_array<uint16_t> remap(MemLabel::TempAlloc);
    EXPECT_TRUE(WeldVerticesWithAttributes(positions, attributes, indices, remap));
    EXPECT_EQ(Values(remap), (std::vector<uint16_t>{0, 1, 0, 2}));
    EXPECT_EQ(positions.size(), 3u);
    // The merged vertex keeps the attributes of its first occurrence, base and not near, and the
    // attributes shrink in step with the positions.
    EXPECT_EQ(Values(attributes), (std::vector<WeldVertexAttributes>{base, apart, otherWord}));
    EXPECT_EQ(Values(indices), (std::vector<uint16_t>{2, 0, 1, 0}));
}

TEST(GeometryWeld, InconsistentInputIsRefusedUnchanged)
{
    const Vector3f p(1, 1, 1);
    dynamic_array<Vector3f> positions({p, p}, MemLabel::TempAlloc);
    dynamic_array<uint16_t> remap(MemLabel::TempAlloc);
    LogCapture capture;

    // With two vertices the valid indices are 0 and 1, so 2 is out of range. Both positions are
    // equal and would otherwise merge, hence a size that is still 2 proves the refusal.
    dynamic_array<uint16_t> badIndices({0, 2}, MemLabel::TempAlloc);
    EXPECT_FALSE(WeldVertices(positions, badIndices, remap));
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_EQ(Values(badIndices), (std::vector<uint16_t>{0, 2}));

    dynamic_array<uint16_t> indices({0, 1}, MemLabel::TempAlloc);
    // One attribute record for two positions: the arrays must have the same length.
    dynamic_array<WeldVertexAttributes> shortAttributes(1, WeldVertexAttributes{}, MemLabel::TempAlloc);
    EXPECT_FALSE(WeldVerticesWithAttributes(positions, shortAttributes, indices, remap));
    EXPECT_EQ(positions.size(), 2u);
    EXPECT_EQ(capture.Messages().size(), 2u);
}

TEST(GeometryDownload, EstimatesFromTheAverageRate)
{
    const double infinity = std::numeric_limits<double>::infinity();
    const double now = GetTimeSinceStartup();

    // 100 bytes in 10 s, 200 to go.
    DownloadTimeEstimate estimate = EstimateDownloadTimes(100, 300, now - 10.0);
    // 100 bytes in 10 s is 10 bytes per second, so 200 bytes take 20 s. The margin covers the time
    // that passes between reading the clock here and the estimate.
    EXPECT_NEAR(estimate.secondsLeft, 20.0, 0.5);
    EXPECT_EQ(estimate.remainingBytes, 200u);
    EXPECT_EQ(estimate.signedRemainingBytes, 200);

    estimate = EstimateDownloadTimes(0, 300, now - 10.0);
    // A rate of zero with bytes still to come gives infinity, so callers must expect a value that
    // is not finite.
    EXPECT_EQ(estimate.secondsLeft, infinity);

    estimate = EstimateDownloadTimes(350, 300, now - 10.0);
    EXPECT_EQ(estimate.remainingBytes, 0u);
    // Receiving more than announced shows only in the signed field; the unsigned one stops at 0
    // instead of wrapping round.
    EXPECT_EQ(estimate.signedRemainingBytes, -50);
    EXPECT_EQ(estimate.secondsLeft, 0.0);

    // A start in the future counts as 0.1 s elapsed.
    estimate = EstimateDownloadTimes(100, 200, now + 1000.0);
    // 100 bytes in 0.1 s is 1000 bytes per second, so the other 100 take 0.1 s. The clock drops
    // out of the result, which allows the tight comparison.
    EXPECT_DOUBLE_EQ(estimate.secondsLeft, 0.1);

    // Nothing announced and nothing received: nothing left, not 0 / 0.
    estimate = EstimateDownloadTimes(0, 0, now);
    EXPECT_EQ(estimate.secondsLeft, 0.0);
}
}
