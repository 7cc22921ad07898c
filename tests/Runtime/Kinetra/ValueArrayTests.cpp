/*
 * Runs value arrays, which pack floats, ints, bools, quaternions and positions by kind under a
 * shared layout, through blending, layering, differences and copies. The tests mostly write slot 0
 * of a kind, call an operation and compare the result with numbers worked out by hand. Weighted
 * blending takes two stages: accumulate each input, then finish once, optionally with defaults for
 * the weight still missing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Runtime/Core/Hash/CRC32.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "Runtime/Kinetra/Values/PortNames.h"
#include "Runtime/Kinetra/Values/ValueArray.h"
#include "tests/support/Kinetra/KinetraRecords.h"

using namespace kinetra;

namespace
{
// The destructor body frees the arrays before the arena and allocator members are destroyed, so
// layout and allocator outlive them.
struct Values
{
    kinetra_test::RecordArena arena;
    memory::KinetraAllocator allocator;
    ValueArrayConstant* layout;
    ValueArray *a, *b, *out, *defaults;
    ValueArrayMask *maskA, *maskB, *outMask;
    ValueArrayWeight* weights;

    Values()
    {
        // An entry begins with the value's id and ends with its index inside its kind's packed
        // array; no kind appears twice here, so each index is 0.
        layout = kinetra_test::MakeLayout(
            arena,
            {{1, 0, kFloatValue, 0}, {2, 0, kIntValue, 0}, {3, 0, kQuaternionValue, 0}, {4, 0, kPositionValue, 0}});
        for (ValueArray** v : {&a, &b, &out, &defaults})
            *v = AllocValueArray(*layout, allocator);
        for (ValueArrayMask** m : {&maskA, &maskB, &outMask})
        {
            *m = AllocValueArrayMask(*layout, allocator);
            FillValueArrayMask(**m, true);
        }
        // Filled by the loop above, the output mask is cleared again so that no value counts as
        // written before the first accumulate.
        ClearValueArrayMask(*outMask);
        weights = AllocValueArrayWeight(*layout, allocator);
    }
    ~Values()
    {
        for (ValueArray* v : {a, b, out, defaults})
            FreeValueArray(v, allocator);
        for (ValueArrayMask* m : {maskA, maskB, outMask})
            FreeValueArrayMask(m, allocator);
        FreeValueArrayWeight(weights, allocator);
    }
};
}

TEST(KinetraValueArray, KindsArePackedAndMasksCarryNoBools)
{
    kinetra_test::RecordArena arena;
    memory::KinetraAllocator allocator;
    // Triggers and bools share one packed array, so the last three entries take its indices 0, 1
    // and 2.
    ValueArrayConstant* layout = kinetra_test::MakeLayout(
        arena, {{1, 0, kFloatValue, 0}, {2, 0, kTriggerValue, 0}, {3, 0, kTriggerValue, 1}, {4, 0, kBoolValue, 2}});
    ValueArray* values = AllocValueArray(*layout, allocator);
    ValueArrayMask* mask = AllocValueArrayMask(*layout, allocator);
    EXPECT_EQ(values->m_FloatCount, 1u);
    EXPECT_EQ(values->m_BoolCount, 3u);
    EXPECT_EQ(mask->m_BoolCount, 0u);
    EXPECT_TRUE(mask->m_BoolValues.IsNull());
    EXPECT_EQ(IndexOfValueId(nullptr, 1), -1);
    ValueArrayConstant empty;
    EXPECT_EQ(IndexOfValueId(&empty, 1), -1);
    // Entries 1 and 3 now share id 2, and the lookup must return the first.
    layout->m_ValueArray[3].m_ID = 2;
    EXPECT_EQ(IndexOfValueId(layout, 2), 1);
    FreeValueArray(values, allocator);
    FreeValueArrayMask(mask, allocator);
}

TEST(KinetraValueArray, WeightedBlendFillsTheRestFromDefaults)
{
    Values v;
    v.a->m_FloatValues.Get()[0] = 2;
    v.b->m_FloatValues.Get()[0] = 4;
    v.defaults->m_FloatValues.Get()[0] = 10;
    v.a->m_IntValues.Get()[0] = 7;
    v.b->m_IntValues.Get()[0] = 9;
    // q and -q: the same rotation.
    v.a->m_QuaternionValues.Get()[0] = {0, 0, 0.6f, 0.8f};
    v.b->m_QuaternionValues.Get()[0] = {0, 0, -0.6f, -0.8f};
    AccumulateValueArray(*v.out, *v.weights, *v.outMask, *v.a, *v.maskA, 0.4f);
    AccumulateValueArray(*v.out, *v.weights, *v.outMask, *v.b, *v.maskB, 0.4f);
    // Null defaults leave the missing 0.2 out: the float ends at 2.4 although v.defaults holds 10.
    // An int is taken whole from one input, and at equal weights the earlier one keeps the slot.
    FinishValueArrayBlend(*v.out, *v.outMask, *v.weights, nullptr);
    EXPECT_FLOAT_EQ(v.out->m_FloatValues.Get()[0], 0.4f * 2 + 0.4f * 4);
    EXPECT_EQ(v.out->m_IntValues.Get()[0], 7);
    // Adding raw components would cancel to zero, so the signs must be aligned first. The aligned
    // sum has length 0.8; expecting 0.6 and 0.8 also requires normalizing it.
    const float4 q = v.out->m_QuaternionValues.Get()[0];
    EXPECT_NEAR(q.z, 0.6f, 1e-6f);
    EXPECT_NEAR(q.w, 0.8f, 1e-6f);

    Values d;
    d.a->m_FloatValues.Get()[0] = 2;
    d.b->m_FloatValues.Get()[0] = 4;
    d.defaults->m_FloatValues.Get()[0] = 10;
    AccumulateValueArray(*d.out, *d.weights, *d.outMask, *d.a, *d.maskA, 0.25f);
    AccumulateValueArray(*d.out, *d.weights, *d.outMask, *d.b, *d.maskB, 0.25f);
    // The weights total 0.5, so the default supplies the other half: 0.5 + 1 + 5 = 6.5.
    FinishValueArrayBlend(*d.out, *d.outMask, *d.weights, d.defaults);
    EXPECT_FLOAT_EQ(d.out->m_FloatValues.Get()[0], 0.25f * 2 + 0.25f * 4 + 0.5f * 10);
}

TEST(KinetraValueArray, LayerBlendByWeight)
{
    // An override mixes w * layer + (1 - w) * base, so 0.51 gives 3.06 + 0.98 = 4.04, while an
    // additive layer keeps the whole base: 3 + 2 = 5. Ints switch to the layer above one half: 0.5
    // keeps the base's 1, 0.51 takes the layer's 5.
    struct Case
    {
        float w;
        bool additive;
        float value;
        int32_t integer;
    };
    // Base float 2, int 1; layer float 6, int 5.
    const Case cases[] = {
        {1, false, 6, 5}, {0.5f, false, 4, 1}, {0.51f, false, 0.51f * 6 + 0.49f * 2, 5}, {0.5f, true, 0.5f * 6 + 2, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.w);
        Values v;
        v.a->m_FloatValues.Get()[0] = 2;
        v.a->m_IntValues.Get()[0] = 1;
        v.b->m_FloatValues.Get()[0] = 6;
        v.b->m_IntValues.Get()[0] = 5;
        // maskA comes filled from the constructor, so the 0 expected below means the call clears
        // the flag of a value the layer reached.
        ValueArrayMask* untouched = v.maskA;
        BlendValueArrayLayer(*v.a, *v.b, *v.maskB, c.additive, *v.out, *untouched, c.w);
        EXPECT_FLOAT_EQ(v.out->m_FloatValues.Get()[0], c.value);
        EXPECT_EQ(v.out->m_IntValues.Get()[0], c.integer);
        EXPECT_EQ(untouched->m_FloatValues.Get()[0], 0);
    }
}

TEST(KinetraValueArray, PortNamesAreTheCrcOfTheirNames)
{
    const PortName* table = GetPortNameTable();
    EXPECT_EQ(table, GetPortNameTable());
    EXPECT_STREQ(table[kPortGravityWeight].name, "GravityWeight");
    EXPECT_STREQ(table[kPortPositionX].name, "PositionX");
    EXPECT_STREQ(table[102].name, "DynamicCurve");
    // CRC-32 of "T" by the reflected polynomial, worked by hand: 0xBE047A60.
    EXPECT_EQ(GetPortNameID(0), 0xBE047A60u);
    // The literal above checks an id without the project's CRC code; this check goes through it,
    // with a length of 6 that leaves out the terminating zero.
    EXPECT_EQ(GetPortNameID(kPortScaleZ), CRC32End(CRC32Update(CRC32Begin(), "ScaleZ", 6)));
}

TEST(KinetraValueArray, RelativeValuesAndWeightedDifferences)
{
    Values v;
    // Reference a: float 1, position (1, 2, 3, 0), rotation 90 degrees about z.
    const float s = std::sqrt(0.5f);
    v.a->m_FloatValues.Get()[0] = 1;
    v.a->m_PositionValues.Get()[0] = {1, 2, 3, 0};
    v.a->m_QuaternionValues.Get()[0] = {0, 0, s, s};
    v.b->m_FloatValues.Get()[0] = 4;
    v.b->m_PositionValues.Get()[0] = {2, 2, 2, 0};
    v.b->m_QuaternionValues.Get()[0] = {0, 0, 1, 0}; // 180 degrees about z
    v.b->m_IntValues.Get()[0] = 5;
    // Overwrites b with b relative to a: 4 - 1 = 3 for the float, 2 - 3 = -1 for position z. The
    // int stays at 5 although its mask flag is set.
    SubtractValueArray(*v.a, *v.b, *v.maskA);
    EXPECT_FLOAT_EQ(v.b->m_FloatValues.Get()[0], 3);
    EXPECT_FLOAT_EQ(v.b->m_PositionValues.Get()[0].z, -1);
    // conjugate(90) x 180 = 90 degrees about z.
    EXPECT_NEAR(v.b->m_QuaternionValues.Get()[0].z, s, 1e-6f);
    EXPECT_NEAR(v.b->m_QuaternionValues.Get()[0].w, s, 1e-6f);
    EXPECT_EQ(v.b->m_IntValues.Get()[0], 5);

    // target += 0.5 (a - b): float 1 + 0.5 (1 - 3) = 0; rotation: half of
    // the difference between 90 and 90 degrees, the identity, times target.
    v.out->m_FloatValues.Get()[0] = 1;
    v.out->m_QuaternionValues.Get()[0] = {0, 0, s, s};
    // b holds the result of the subtraction here, not the values first assigned, so the order of
    // the two calls matters.
    AddValueArrayDifference(*v.a, *v.b, *v.out, *v.maskA, 0.5f);
    EXPECT_FLOAT_EQ(v.out->m_FloatValues.Get()[0], 0);
    EXPECT_NEAR(v.out->m_QuaternionValues.Get()[0].z, s, 1e-6f);
}

TEST(KinetraValueArray, CopiesByMapKeepToSlotsOfTheSameKind)
{
    kinetra_test::RecordArena arena;
    memory::KinetraAllocator allocator;
    ValueArrayConstant* from = kinetra_test::MakeLayout(arena, {{1, 0, kFloatValue, 0}, {2, 0, kIntValue, 0}});
    ValueArrayConstant* to =
        kinetra_test::MakeLayout(arena, {{2, 0, kIntValue, 0}, {1, 0, kFloatValue, 0}, {3, 0, kFloatValue, 1}});
    ValueArray* source = AllocValueArray(*from, allocator);
    ValueArray* destination = AllocValueArray(*to, allocator);
    source->m_FloatValues.Get()[0] = 2.5f;
    source->m_IntValues.Get()[0] = 9;
    // Destination slot 2 maps to an int slot of the source: skipped.
    const int32_t map[3] = {1, 0, 1};
    // The map is indexed by destination slot and holds source slots: slot 0 takes the int in
    // source slot 1, slot 1 the float in source slot 0.
    CopyValueArrayByMap(*from, *source, *to, *destination, map);
    EXPECT_EQ(destination->m_IntValues.Get()[0], 9);
    EXPECT_EQ(destination->m_FloatValues.Get()[0], 2.5f);
    EXPECT_EQ(destination->m_FloatValues.Get()[1], 0.0f);
    ValueArray* back = AllocValueArray(*from, allocator);
    // Indexed by the slots of the array copied from, hence three entries for a two-slot target; -1
    // marks a slot without a counterpart.
    const int32_t reverse[3] = {1, 0, -1};
    CopyValueArrayByReverseMap(*to, *destination, *from, *back, reverse);
    EXPECT_EQ(back->m_FloatValues.Get()[0], 2.5f);
    EXPECT_EQ(back->m_IntValues.Get()[0], 9);
    FreeValueArray(source, allocator);
    FreeValueArray(destination, allocator);
    FreeValueArray(back, allocator);
}

TEST(KinetraValueArray, MaskedCopiesTakeTheFlaggedOrTheUnflaggedValues)
{
    for (const bool flagged : {true, false})
    {
        Values v;
        v.a->m_FloatValues.Get()[0] = 1;
        v.a->m_IntValues.Get()[0] = 2;
        v.a->m_QuaternionValues.Get()[0] = {0, 0, 0.6f, 0.8f};
        v.a->m_PositionValues.Get()[0] = {1, 2, 3, 0};
        v.out->m_FloatValues.Get()[0] = 5;
        v.out->m_IntValues.Get()[0] = 6;
        v.out->m_QuaternionValues.Get()[0] = {0, 0, 0, 1};
        v.out->m_PositionValues.Get()[0] = {7, 8, 9, 0};
        // The float and the position flagged, the int and the rotation not.
        ClearValueArrayMask(*v.maskA);
        v.maskA->m_FloatValues.Get()[0] = 1;
        v.maskA->m_PositionValues.Get()[0] = 1;
        // With the same mask the two calls copy complementary slots. Slots left alone keep the
        // values put in out, which differ from a's so that a wrong copy shows.
        if (flagged)
            CopyValueArrayMasked(*v.a, *v.out, *v.maskA);
        else
            CopyValueArrayUnmasked(*v.a, *v.out, *v.maskA);
        EXPECT_EQ(v.out->m_FloatValues.Get()[0], flagged ? 1.0f : 5.0f) << flagged;
        EXPECT_EQ(v.out->m_PositionValues.Get()[0].z, flagged ? 3.0f : 9.0f) << flagged;
        EXPECT_EQ(v.out->m_IntValues.Get()[0], flagged ? 6 : 2) << flagged;
        EXPECT_EQ(v.out->m_QuaternionValues.Get()[0].z, flagged ? 0.0f : 0.6f) << flagged;
    }
}
