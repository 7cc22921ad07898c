/*
 * Checks the passage from flat clip samples to typed value arrays, and from those to skeleton
 * poses and back. A binding names, for each typed slot, the first sample that feeds it, or -1 for
 * none; slots without a curve fall back to defaults, and a mask records which slots were written.
 * The Euler tests cover the rotation conversion that this binding needs, against products built
 * here by hand. The skeleton tests then walk parent chains between values and poses and map nodes
 * by ID. Arrays come from an allocator and must be freed through the same one while it still
 * exists.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Core/Math/EulerAngles.h"
#include "Runtime/Kinetra/Clip/ClipValueBinding.h"
#include "Runtime/Kinetra/Math/XformMath.h"
#include "tests/support/Kinetra/KinetraRecords.h"

using namespace kinetra;
using kinetra_test::RecordArena;

namespace
{
// One position, two rotations, one scale, two floats and one integer.
struct BoundValues
{
    BoundValues()
    {
        // The last number of an entry is its index within its own kind, so the two rotations are 0
        // and 1 and each kind counts from 0.
        layout = kinetra_test::MakeLayout(arena, {{1, 0, kPositionValue, 0},
                                                  {2, 0, kQuaternionValue, 0},
                                                  {3, 0, kQuaternionValue, 1},
                                                  {4, 0, kScaleValue, 0},
                                                  {5, 0, kFloatValue, 0},
                                                  {6, 0, kFloatValue, 1},
                                                  {7, 0, kIntValue, 0}});
        defaults = AllocValueArray(*layout, allocator);
        values = AllocValueArray(*layout, allocator);
        mask = AllocValueArrayMask(*layout, allocator);
        // These defaults differ from what a curve delivers in the tests, so a slot that took the
        // wrong source is noticed.
        defaults->m_PositionValues.Get()[0] = {9, 9, 9, 0};
        defaults->m_QuaternionValues.Get()[1] = {0, 1, 0, 0};
        defaults->m_ScaleValues.Get()[0] = {2, 2, 2, 1};
        defaults->m_FloatValues.Get()[1] = 8;
        defaults->m_IntValues.Get()[0] = 77;
    }
    ~BoundValues()
    {
        FreeValueArray(defaults, allocator);
        FreeValueArray(values, allocator);
        FreeValueArrayMask(mask, allocator);
    }

    RecordArena arena;
    memory::KinetraAllocator allocator;
    ValueArrayConstant* layout = nullptr;
    ValueArray* defaults = nullptr;
    ValueArray* values = nullptr;
    ValueArrayMask* mask = nullptr;
};

float4 AxisTurn(float x, float y, float z, float degrees)
{
    return QuatFromAxisAngle(x, y, z, degrees * 3.14159265f / 180);
}
}

TEST(ClipValueBinding, SamplesBecomeTypedValues)
{
    // The flag passed last becomes the mask value of slots filled from defaults. Running both
    // values shows that it changes the mask but none of the values.
    for (bool unbound : {false, true})
    {
        SCOPED_TRACE(unbound);
        BoundValues bound;
        const int16_t positions[] = {0};
        // An index is the position of the first sample: the quaternion reads samples 4 to 7 and
        // the Euler angles 8 to 10. The second rotation has no quaternion, so its Euler index
        // decides.
        const int16_t quaternions[] = {4, -1};
        const int16_t eulers[] = {8, 8};
        const int16_t orders[] = {0, 0};
        const int16_t scales[] = {-1};
        const int16_t floats[] = {11, -1};
        const int16_t ints[] = {12};
        const int32_t table[] = {100, 101, 102, 103};
        ClipValueBinding binding;
        binding.m_PositionCount = 1;
        binding.m_PositionIndex = positions;
        binding.m_RotationCount = 2;
        binding.m_QuaternionIndex = quaternions;
        binding.m_EulerIndex = eulers;
        binding.m_RotationOrder = orders;
        binding.m_ScaleCount = 1;
        binding.m_ScaleIndex = scales;
        binding.m_FloatCount = 2;
        binding.m_FloatIndex = floats;
        binding.m_IntCount = 1;
        binding.m_IntIndex = ints;
        binding.m_IntTable = reinterpret_cast<const uint8_t*>(table);
        // The table is passed as bytes and its size is in bytes too, so four entries give 16.
        binding.m_IntTableSize = sizeof(table);
        // Position curves carry a fourth value the slot must not take.
        const float samples[] = {1, 2, 3, 5, 0, 0.6f, 0, 0.8f, 30, 40, 50, 0.5f, 2.7f};
        BindClipSamplesToValues(*bound.defaults, samples, 13, binding, 4, *bound.values, *bound.mask, unbound);

        const float4 position = bound.values->m_PositionValues.Get()[0];
        EXPECT_EQ(position.x, 1);
        EXPECT_EQ(position.z, 3);
        EXPECT_EQ(position.w, 0);
        // Both a quaternion and an Euler curve: the quaternion wins.
        const float4 first = bound.values->m_QuaternionValues.Get()[0];
        EXPECT_EQ(first.y, 0.6f);
        EXPECT_EQ(first.w, 0.8f);
        // Euler only: z(50) y(40) x(30) composed, order 0.
        const float4 expected = QuatMul(AxisTurn(0, 0, 1, 50), QuatMul(AxisTurn(0, 1, 0, 40), AxisTurn(1, 0, 0, 30)));
        const float4 second = bound.values->m_QuaternionValues.Get()[1];
        EXPECT_NEAR(second.x, expected.x, 1e-6f);
        EXPECT_NEAR(second.y, expected.y, 1e-6f);
        EXPECT_NEAR(second.z, expected.z, 1e-6f);
        EXPECT_NEAR(second.w, expected.w, 1e-6f);
        // Undriven slots take the defaults.
        EXPECT_EQ(bound.values->m_ScaleValues.Get()[0].x, 2);
        EXPECT_EQ(bound.values->m_FloatValues.Get()[0], 0.5f);
        EXPECT_EQ(bound.values->m_FloatValues.Get()[1], 8);
        // 2.7 selects entry 2: the conversion truncates.
        EXPECT_EQ(bound.values->m_IntValues.Get()[0], 102);

        // Slots driven by a curve are flagged 1 in both runs; the undriven scale and second float
        // follow the argument.
        const uint8_t flag = unbound ? 1 : 0;
        EXPECT_EQ(bound.mask->m_PositionValues.Get()[0], 1);
        EXPECT_EQ(bound.mask->m_QuaternionValues.Get()[1], 1);
        EXPECT_EQ(bound.mask->m_ScaleValues.Get()[0], flag);
        EXPECT_EQ(bound.mask->m_FloatValues.Get()[0], 1);
        EXPECT_EQ(bound.mask->m_FloatValues.Get()[1], flag);
        EXPECT_EQ(bound.mask->m_IntValues.Get()[0], 1);
    }
}

TEST(ClipValueBinding, ScalesGetWOneAndOutOfRangeSelectionsReadZero)
{
    BoundValues bound;
    const int16_t scales[] = {0};
    // Sample 3 serves twice: it is the fourth value after the scale, which must be replaced by 1,
    // and it is the selection 9, which lies past a table of two entries.
    const int16_t ints[] = {3};
    const int32_t table[] = {100, 101};
    ClipValueBinding binding;
    binding.m_ScaleCount = 1;
    binding.m_ScaleIndex = scales;
    binding.m_IntCount = 1;
    binding.m_IntIndex = ints;
    binding.m_IntTable = reinterpret_cast<const uint8_t*>(table);
    binding.m_IntTableSize = sizeof(table);
    const float samples[] = {4, 5, 6, 9};
    BindClipSamplesToValues(*bound.defaults, samples, 4, binding, 4, *bound.values, *bound.mask, false);
    EXPECT_EQ(bound.values->m_ScaleValues.Get()[0].z, 6);
    EXPECT_EQ(bound.values->m_ScaleValues.Get()[0].w, 1);
    // The default for this slot is 77, so a 0 shows that a selection past the table does not fall
    // back to the default.
    EXPECT_EQ(bound.values->m_IntValues.Get()[0], 0);
    // Rotations with neither curve keep the defaults, flagged with the unbound flag.
    EXPECT_EQ(bound.values->m_QuaternionValues.Get()[1].y, 1);
    EXPECT_EQ(bound.mask->m_QuaternionValues.Get()[1], 0);
}

// A stored curve can hold any float: a negative, NaN or huge selection lies
// past the table and reads 0, never an entry its conversion wrapped onto
// (2^32 truncated to 32 bits is entry 0).
TEST(ClipValueBinding, SelectionsNoUnsignedIntegerHoldsReadZero)
{
    const int16_t ints[] = {0};
    const int32_t table[] = {100, 101};
    ClipValueBinding binding;
    binding.m_IntCount = 1;
    binding.m_IntIndex = ints;
    binding.m_IntTable = reinterpret_cast<const uint8_t*>(table);
    binding.m_IntTableSize = sizeof(table);
    // The two powers of two would wrap to 0 in 32 bits and select 100 by mistake. -0.5 is
    // different: truncation moves it towards zero, so it selects entry 0.
    for (const float sample : {4294967296.0f, 8589934592.0f, -1.0f, -0.5f, std::nanf(""), 1e30f})
    {
        SCOPED_TRACE(sample);
        BoundValues bound;
        BindClipSamplesToValues(*bound.defaults, &sample, 1, binding, 4, *bound.values, *bound.mask, false);
        // NaN compares unequal to -0.5, so it lands on the expected 0 with the other rejected
        // samples.
        EXPECT_EQ(bound.values->m_IntValues.Get()[0], sample == -0.5f ? 100 : 0);
    }
}

TEST(ClipValueBinding, EulerOrdersUseTheirSignVectors)
{
    // About one axis every order is that axis's rotation.
    for (int order = 0; order < 6; ++order)
    {
        SCOPED_TRACE(order);
        // The quaternion holds half of the 40 degrees, hence the sine and cosine of 20.
        const float4 aboutX = EulerOrderToQuaternion(40, 0, 0, order);
        EXPECT_NEAR(aboutX.x, std::sin(20 * 3.14159265f / 180), 1e-6f);
        EXPECT_NEAR(aboutX.w, std::cos(20 * 3.14159265f / 180), 1e-6f);
        const float4 mixed = EulerOrderToQuaternion(10, 20, 30, order);
        EXPECT_NEAR(Dot4(mixed, mixed), 1, 1e-5f);
    }
    // Two rows differ only in the second vector's last two lanes.
    const float4 zero = EulerOrderToQuaternion(10, 20, 30, 0);
    const float4 one = EulerOrderToQuaternion(10, 20, 30, 1);
    // With half angles of 5, 10 and 15 degrees, y is about 0.189 in both orders, while x is a
    // difference in order 0 and a sum in order 1: 0.083 - 0.045 = 0.038 against 0.083 + 0.045 =
    // 0.128.
    EXPECT_NEAR(zero.y, one.y, 1e-7f);
    EXPECT_NE(zero.x, one.x);
}

// The rotation of order n is the product of the three axis rotations,
// the first-applied axis on the right: 0 XYZ, 1 XZY, 2 YZX, 3 YXZ, 4 ZXY
// (the default) and 5 ZYX, as stored clips number them.
struct EulerOrderCase
{
    int order;
    char axes[4]; // in the order they are applied
};

// Multiplies so that b is applied first and a second. It is written out here instead of calling
// QuatMul, so the expected rotations do not depend on the library's own product.
float4 HamiltonProduct(const float4& a, const float4& b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

float4 AxisRotation(char axis, const float degrees[3])
{
    // The letters x, y and z are consecutive, so this gives 0, 1 or 2. The angle is looked up by
    // axis, not by its place in the order.
    const int i = axis - 'x';
    // Dividing by 360 instead of 180 converts to radians and halves in one step: 90 degrees gives
    // a quarter of pi.
    const double half = double(degrees[i]) * 3.14159265358979323846 / 360.0;
    float4 q{0, 0, 0, float(std::cos(half))};
    (i == 0 ? q.x : i == 1 ? q.y : q.z) = float(std::sin(half));
    return q;
}

TEST(ClipValueBinding, EveryEulerOrderIsTheProductOfItsAxisRotations)
{
    const EulerOrderCase orders[] = {{0, "xyz"}, {1, "xzy"}, {2, "yzx"}, {3, "yxz"}, {4, "zxy"}, {5, "zyx"}};
    // The sets include a lone axis, angles past a half turn and y angles beyond 90 degrees. At 200
    // degrees the half angle is 100 and its cosine is negative, so the sign of the quaternion is
    // exercised as well.
    const float angles[][3] = {{10, 20, 30},   {0, 30, 0},      {-35, 60, 125},
                               {90, -45, 170}, {200, -120, 75}, {-15, 95, -250}};
    for (const EulerOrderCase& c : orders)
        for (const auto& degrees : angles)
        {
            SCOPED_TRACE(testing::Message() << "order " << c.order << " (" << c.axes << ") angles " << degrees[0]
                                            << ", " << degrees[1] << ", " << degrees[2]);
            // Start from the axis applied first and multiply each later one on the left.
            float4 expected = AxisRotation(c.axes[0], degrees);
            expected = HamiltonProduct(AxisRotation(c.axes[1], degrees), expected);
            expected = HamiltonProduct(AxisRotation(c.axes[2], degrees), expected);
            const float4 q = EulerOrderToQuaternion(degrees[0], degrees[1], degrees[2], c.order);
            // Components are compared directly, so a result with all signs flipped fails although
            // it would describe the same rotation.
            EXPECT_NEAR(q.x, expected.x, 2e-6f);
            EXPECT_NEAR(q.y, expected.y, 2e-6f);
            EXPECT_NEAR(q.z, expected.z, 2e-6f);
            EXPECT_NEAR(q.w, expected.w, 2e-6f);
            // The core's conversion agrees.
            const Quaternionf core =
                EulerToQuaternion(Vector3f(degrees[0], degrees[1], degrees[2]) * 0.0174532925f, RotationOrder(c.order));
            EXPECT_NEAR(q.x, core.x, 2e-6f);
            EXPECT_NEAR(q.y, core.y, 2e-6f);
            EXPECT_NEAR(q.z, core.z, 2e-6f);
            EXPECT_NEAR(q.w, core.w, 2e-6f);
        }
}

TEST(ClipValueBinding, StartStopAndReferenceValues)
{
    for (bool withReference : {false, true})
    {
        SCOPED_TRACE(withReference);
        BoundValues bound;
        RecordArena arena;
        ClipMuscleConstant constant;
        std::vector<ValueDelta> deltas;
        std::vector<float> reference;
        for (int i = 0; i < 8; ++i)
        {
            // Curve i starts at i, stops at 10 + i and has 100 + i as reference, so a result tells
            // both its curve and its source.
            deltas.push_back({float(i), float(10 + i)});
            reference.push_back(float(100 + i));
        }
        arena.Fill(constant.m_ValueArrayDelta, deltas);
        if (withReference)
            arena.Fill(constant.m_ValueArrayReferencePose, reference);
        const int16_t positions[] = {1};
        const int16_t quaternions[] = {-1, -1};
        const int16_t eulers[] = {4, 5};
        const int16_t floats[] = {7, 0};
        const int16_t ints[] = {0};
        ClipValueBinding binding;
        binding.m_PositionCount = 1;
        binding.m_PositionIndex = positions;
        binding.m_RotationCount = 2;
        binding.m_QuaternionIndex = quaternions;
        binding.m_EulerIndex = eulers;
        binding.m_FloatCount = 2;
        binding.m_FloatIndex = floats;
        binding.m_IntCount = 1;
        binding.m_IntIndex = ints;
        // Every slot is flagged first, then one rotation and one float are switched off to see
        // that the mask is obeyed.
        FillValueArrayMask(*bound.mask, true);
        bound.mask->m_QuaternionValues.Get()[1] = 0;
        bound.mask->m_FloatValues.Get()[1] = 0;
        ValueArray* start = AllocValueArray(*bound.layout, bound.allocator);
        ValueArray* stop = AllocValueArray(*bound.layout, bound.allocator);
        ValueArray* ref = AllocValueArray(*bound.layout, bound.allocator);
        // A rotation of sevens cannot come from the stop values, which begin at 10, so it reveals
        // any write to the masked slot.
        stop->m_QuaternionValues.Get()[1] = {7, 7, 7, 7};
        BindClipStartStopValues(constant, binding, *bound.mask, *start, *stop, *ref);
        // Without a reference pose the start values stand in for it: curve 1 then gives 1 instead
        // of 101.
        const float base = withReference ? 100.0f : 0.0f;
        EXPECT_EQ(start->m_PositionValues.Get()[0].x, 1);
        EXPECT_EQ(start->m_PositionValues.Get()[0].z, 3);
        EXPECT_EQ(start->m_PositionValues.Get()[0].w, 0);
        EXPECT_EQ(stop->m_PositionValues.Get()[0].y, 12);
        EXPECT_EQ(ref->m_PositionValues.Get()[0].x, base + 1);
        // The Euler index stands in for the quaternion's: four curves from 4.
        EXPECT_EQ(start->m_QuaternionValues.Get()[0].w, 7);
        // The four stop values 14 to 17 are copied as they are, with no conversion from Euler
        // angles, because these curves are already in quaternion form here.
        EXPECT_EQ(stop->m_QuaternionValues.Get()[0].x, 14);
        // Unflagged slots are left alone; integers are never written.
        EXPECT_EQ(stop->m_QuaternionValues.Get()[1].x, 7);
        // This slot is bound to curve 0, whose stop is 10, so the 0 it was allocated with shows
        // that it was skipped.
        EXPECT_EQ(stop->m_FloatValues.Get()[1], 0);
        EXPECT_EQ(stop->m_FloatValues.Get()[0], 17);
        EXPECT_EQ(ref->m_FloatValues.Get()[0], base + 7);
        EXPECT_EQ(stop->m_IntValues.Get()[0], 0);
        // Scales without a curve stay as they were.
        EXPECT_EQ(start->m_ScaleValues.Get()[0].x, 1);
        FreeValueArray(start, bound.allocator);
        FreeValueArray(stop, bound.allocator);
        FreeValueArray(ref, bound.allocator);
    }
}

TEST(SkeletonValueBinding, ChainsMoveBetweenValuesAndPoses)
{
    RecordArena arena;
    memory::KinetraAllocator allocator;
    // Root 0, 1 under it, 2 under 1, 3 under the root.
    Skeleton skeleton;
    SkeletonNode nodes[4];
    const int32_t parents[4] = {-1, 0, 1, 0};
    for (int i = 0; i < 4; ++i)
        nodes[i].m_ParentIndex = parents[i];
    skeleton.m_NodeCount = 4;
    // The skeleton refers to this local array, which must outlive every use of the skeleton.
    skeleton.m_Nodes.Set(nodes);
    ValueArrayConstant* layout = kinetra_test::MakeLayout(
        arena, {{1, 0, kPositionValue, 0}, {2, 0, kPositionValue, 1}, {3, 0, kQuaternionValue, 0}});
    ValueArray* values = AllocValueArray(*layout, allocator);
    values->m_PositionValues.Get()[0] = {1, 0, 0, 0};
    values->m_PositionValues.Get()[1] = {2, 0, 0, 0};
    values->m_QuaternionValues.Get()[0] = {0, 1, 0, 0};
    // Bindings by binding index; node 3 has none.
    const SkeletonValueBinding bindings[3] = {{0, -1, -1}, {1, 0, -1}, {-1, -1, -1}};
    const int32_t nodeToBinding[4] = {0, 1, 2, -1};
    SkeletonPose* defaults = AllocSkeletonPose(skeleton, allocator);
    defaults->m_Transforms.Get()[2].t = {5, 5, 5, 0};
    defaults->m_Transforms.Get()[0].s = {3, 3, 3, 1};
    SkeletonPose* pose = AllocSkeletonPose(skeleton, allocator);

    // The start node as the stop node writes nothing.
    ValuesToSkeletonPoseChain(skeleton, *defaults, *values, bindings, nodeToBinding, *pose, 2, 2);
    ValuesToSkeletonPoseChain(skeleton, *defaults, *values, bindings, nodeToBinding, *pose, -1, 0);
    EXPECT_EQ(pose->m_Transforms.Get()[0].t.x, 0);
    EXPECT_EQ(pose->m_Transforms.Get()[2].t.x, 0);

    // From node 2 up to the root: every node of the chain.
    ValuesToSkeletonPoseChain(skeleton, *defaults, *values, bindings, nodeToBinding, *pose, 2, -1);
    EXPECT_EQ(pose->m_Transforms.Get()[0].t.x, 1);
    EXPECT_EQ(pose->m_Transforms.Get()[0].s.x, 3); // from the defaults
    EXPECT_EQ(pose->m_Transforms.Get()[1].t.x, 2);
    EXPECT_EQ(pose->m_Transforms.Get()[1].q.y, 1);
    EXPECT_EQ(pose->m_Transforms.Get()[2].t.x, 5);

    // Stopping below the root leaves it.
    SkeletonPose* partial = AllocSkeletonPose(skeleton, allocator);
    // With node 0 as the stop the walk covers 2 and 1, and the root keeps its allocated
    // translation of 0.
    ValuesToSkeletonPoseChain(skeleton, *defaults, *values, bindings, nodeToBinding, *partial, 2, 0);
    EXPECT_EQ(partial->m_Transforms.Get()[0].t.x, 0);
    EXPECT_EQ(partial->m_Transforms.Get()[1].t.x, 2);

    // And back.
    pose->m_Transforms.Get()[1].t = {6, 6, 6, 0};
    pose->m_Transforms.Get()[0].t = {4, 4, 4, 0};
    // The same exclusive stop holds in this direction, so only node 1 is stored and the root's
    // value stays 1 although its pose now says 4.
    SkeletonPoseChainToValues(skeleton, *pose, bindings, nodeToBinding, *values, 1, 0);
    EXPECT_EQ(values->m_PositionValues.Get()[1].x, 6);
    EXPECT_EQ(values->m_PositionValues.Get()[0].x, 1);
    // The whole-pose version takes no node map, so this array needs one entry per node, including
    // node 3.
    const SkeletonValueBinding perNode[4] = {{0, -1, -1}, {1, 0, -1}, {-1, -1, -1}, {-1, -1, -1}};
    SkeletonPoseToValues(skeleton, *pose, perNode, *values);
    EXPECT_EQ(values->m_PositionValues.Get()[0].x, 4);

    FreeSkeletonPose(partial, allocator);
    FreeSkeletonPose(pose, allocator);
    FreeSkeletonPose(defaults, allocator);
    FreeValueArray(values, allocator);
}

TEST(Skeleton, NodeLookupsAndMaps)
{
    Skeleton a, b;
    uint32_t aIds[3] = {7, 8, 9};
    // ID 9 occurs twice. A lookup returns the first match, index 0.
    uint32_t bIds[4] = {9, 1, 7, 9};
    SkeletonNode aNodes[3], bNodes[4];
    a.m_NodeCount = 3;
    a.m_Nodes.Set(aNodes);
    a.m_NodeIDs.Set(aIds);
    b.m_NodeCount = 4;
    b.m_Nodes.Set(bNodes);
    b.m_NodeIDs.Set(bIds);
    EXPECT_EQ(IndexOfSkeletonNode(b, 9), 0);
    EXPECT_EQ(IndexOfSkeletonNode(b, 2), -1);
    int32_t map[3];
    // For each node of a, the map holds the index of the same ID in b: 7 is at 2, 8 is absent and
    // 9 is at 0.
    BuildNodeIndexMap(map, a, b);
    EXPECT_EQ(map[0], 2);
    EXPECT_EQ(map[1], -1);
    EXPECT_EQ(map[2], 0);
    int32_t reverse[4];
    // This inverts the finished map, so the map must be built first. Node 3 of b also has ID 9 but
    // gets -1, because the map points to the first duplicate only.
    BuildReverseIndexMap(reverse, map, a, b);
    EXPECT_EQ(reverse[0], 2);
    EXPECT_EQ(reverse[1], -1);
    EXPECT_EQ(reverse[2], 0);
    EXPECT_EQ(reverse[3], -1);

    memory::KinetraAllocator allocator;
    Skeleton empty;
    // An empty skeleton still yields a pose object that has to be freed, just with no transforms
    // behind it.
    SkeletonPose* none = AllocSkeletonPose(empty, allocator);
    EXPECT_EQ(none->m_Count, 0u);
    EXPECT_TRUE(none->m_Transforms.IsNull());
    FreeSkeletonPose(none, allocator);
    SkeletonMatrixPose* matrices = AllocSkeletonMatrixPose(b, allocator);
    EXPECT_EQ(matrices->m_Count, 4u);
    // New matrices start as the identity: ones on the diagonal and no translation.
    EXPECT_EQ(matrices->m_Matrices.Get()[2].z.z, 1);
    EXPECT_EQ(matrices->m_Matrices.Get()[2].t.x, 0);
    FreeSkeletonMatrixPose(matrices, allocator);
    // Freeing a null pose is allowed, so callers need no check before cleaning up.
    FreeSkeletonPose(nullptr, allocator);
}
