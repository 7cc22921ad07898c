/*
 * Checks the lossy packing of rotation curves by compressing small curves and reading them back.
 * Single quaternions go through PackedQuatVector first; whole curves then go through
 * CompressedAnimationCurve, which keeps times, values and slopes in separate packed vectors.
 * CurveOf builds the source curves, and the last test alters a compressed curve between the two
 * steps to see which states decompression refuses.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Meshes/CompressedQuaternionCurve.h"

namespace
{
// The bytes are copied with memcpy, which asks nothing of their alignment, so the word follows the
// machine's byte order.
uint32_t PackedWord(const Quaternionf& q)
{
    PackedQuatVector packed;
    packed.PackQuats(&q, 1);
    uint32_t word;
    std::memcpy(&word, packed.m_Data.data(), 4);
    return word;
}

TEST(CompressedQuaternions, TheLargestComponentIsDroppedAndTheRestPacked)
{
    // The low three bits describe the dropped component: two hold its index and the third its
    // sign. Here 0xB & 7 is 3, for a positive w; a negative w adds 4 and gives 7. Four equal
    // components drop the first, index 0.
    EXPECT_EQ(PackedWord(Quaternionf(0, 0, 0, 1)), 0x7FDFF7FBu);
    EXPECT_EQ(PackedWord(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f)) & 7, 0u);
    EXPECT_EQ(PackedWord(Quaternionf(0, 0, 0, -1)) & 7, 7u);

    const Quaternionf identity(0, 0, 0, 1);
    PackedQuatVector packed;
    packed.PackQuats(&identity, 1);
    Quaternionf out;
    ASSERT_TRUE(packed.UnpackQuats(&out));
    // Zero lies between two steps of the grid. x comes back as 255 / 255.5 - 1 = -0.00196, y and z
    // as 511 / 511.5 - 1 = -0.00098, and w follows from the unit length.
    EXPECT_NEAR(out.x, -0.00196f, 1e-5f);
    EXPECT_NEAR(out.y, -0.00098f, 1e-5f);
    EXPECT_NEAR(out.z, -0.00098f, 1e-5f);
    EXPECT_NEAR(out.w, 0.999997f, 1e-6f);
}

QuaternionCurve CurveOf(const std::vector<float>& times, bool sameSlopes)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    for (size_t i = 0; i < times.size(); ++i)
    {
        KeyframeTpl<Quaternionf> key(times[i], Quaternionf(0, 0, 0, 1));
        key.inSlope = Quaternionf(0.5f, 0, 0, 0);
        // Opposite slopes force a key to keep both sides; equal ones let it keep a single set.
        key.outSlope = sameSlopes ? key.inSlope : Quaternionf(-0.5f, 0, 0, 0);
        curve.curve.GetKeys().push_back(key);
    }
    // The two modes differ, so a decoder that swapped them would be noticed.
    curve.curve.SetPreInfinity(kInternalClamp);
    curve.curve.SetPostInfinity(kInternalRepeat);
    return curve;
}

TEST(CompressedQuaternionCurves, TimesAreHundredthsInDeltasFromTheFirstNegativeKey)
{
    struct Case
    {
        // A time of 0.013 becomes one whole hundredth and returns as 0.01. A curve starting at -1
        // returns shifted to start at 0, its spacing kept.
        std::vector<float> times;
        std::vector<float> decoded;
    } cases[] = {
        {{0, 0.5f, 1.0f}, {0, 0.5f, 1.0f}},
        {{0.013f}, {0.01f}},
        {{-1, 0, 1}, {0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        CompressedAnimationCurve compressed;
        compressed.CompressQuaternionCurve(CurveOf(c.times, true));
        QuaternionCurve out;
        ASSERT_TRUE(compressed.DecompressQuaternionCurve(out));
        ASSERT_EQ(out.curve.GetKeyCount(), int(c.decoded.size()));
        for (size_t i = 0; i < c.decoded.size(); ++i)
            EXPECT_FLOAT_EQ(out.curve.GetKey(int(i)).time, c.decoded[i]);
    }
    CompressedAnimationCurve deltas;
    deltas.CompressQuaternionCurve(CurveOf({0, 0.5f, 1.0f}, true));
    // The deltas are 0, 50 and 50 hundredths, and 50 fits in 6 bits; the absolute time 100 would
    // need 7.
    EXPECT_EQ(deltas.m_Times.m_BitSize, 6);
}

TEST(CompressedQuaternionCurves, SlopesAreStoredOnceWhenInAndOutAgree)
{
    CompressedAnimationCurve same, differing;
    same.CompressQuaternionCurve(CurveOf({0, 1}, true));
    differing.CompressQuaternionCurve(CurveOf({0}, false));
    // Two keys of four components stored once make 8 items; below, one key stored for both sides
    // makes 8 as well.
    EXPECT_EQ(same.m_Slopes.m_NumItems, 8u);
    EXPECT_EQ(differing.m_Slopes.m_NumItems, 8u);
    QuaternionCurve a, b;
    ASSERT_TRUE(same.DecompressQuaternionCurve(a));
    ASSERT_TRUE(differing.DecompressQuaternionCurve(b));
    EXPECT_NEAR(a.curve.GetKey(1).outSlope.x, 0.5f, 1e-6f);
    EXPECT_NEAR(b.curve.GetKey(0).inSlope.x, 0.5f, 0.02f);
    EXPECT_NEAR(b.curve.GetKey(0).outSlope.x, -0.5f, 0.02f);
    EXPECT_EQ(a.path, EngineString("Root/Arm"));
    EXPECT_EQ(a.curve.GetPreInfinity(), kInternalClamp);
    EXPECT_EQ(a.curve.GetPostInfinity(), kInternalRepeat);

    QuaternionCurve nan = CurveOf({0}, true);
    // NaN is unequal even to itself, so a key with the same NaN on both sides counts as differing
    // and stores 2 * 4 slopes.
    nan.curve.GetKey(0).inSlope.x = nan.curve.GetKey(0).outSlope.x = std::numeric_limits<float>::quiet_NaN();
    CompressedAnimationCurve both;
    both.CompressQuaternionCurve(nan);
    EXPECT_EQ(both.m_Slopes.m_NumItems, 8u);
}

// Counts the bytes cannot hold are refused and the curve kept; values or
// slopes that stop short of the keys leave those keys at their defaults.
TEST(CompressedQuaternionCurves, CountsBeyondTheBytesAreRefusedShortVectorsTolerated)
{
    struct Case
    {
        const char* what;
        void (*damage)(CompressedAnimationCurve&);
        bool accepted;
    } cases[] = {
        {"more times than their bytes", [](CompressedAnimationCurve& c) { c.m_Times.m_NumItems += 5; }, false},
        {"more values than their bytes", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems += 1; }, false},
        {"values past their bytes",
         [](CompressedAnimationCurve& c)
         {
             c.m_Values.m_NumItems = 1000;
             c.m_Times.m_NumItems = 1000;
         },
         false},
        {"slopes of no bits past their ceiling",
         [](CompressedAnimationCurve& c)
         {
             // Items of zero bits occupy no bytes, so the byte length cannot limit their count;
             // kMaxZeroBitItems does, and one more is refused.
             c.m_Slopes.m_NumItems = kMaxZeroBitItems + 1;
             c.m_Slopes.m_BitSize = 0;
             c.m_Slopes.m_Data.clear();
         },
         false},
        {"times of no bits past their ceiling",
         [](CompressedAnimationCurve& c)
         {
             c.m_Times.m_NumItems = 0xFFFFFFFFu;
             c.m_Times.m_BitSize = 0;
             c.m_Times.m_Data.clear();
         },
         false},
        {"slopes of no bits, far more than eight a key",
         [](CompressedAnimationCurve& c)
         {
             c.m_Slopes.m_NumItems = 100000;
             c.m_Slopes.m_BitSize = 0;
             // With no bits to add, each item decodes to the start value, so the slopes still read
             // 0.5.
             c.m_Slopes.m_Start = 0.5f;
             c.m_Slopes.m_Data.clear();
         },
         true},
        {"fewer values than keys", [](CompressedAnimationCurve& c) { c.m_Values.m_NumItems = 1; }, true},
        {"fewer slopes than four a key", [](CompressedAnimationCurve& c) { c.m_Slopes.m_NumItems = 3; }, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        CompressedAnimationCurve compressed;
        QuaternionCurve source = CurveOf({0, 1, 2}, true);
        source.curve.GetKey(1).value = source.curve.GetKey(2).value = Quaternionf(0, 1, 0, 0);
        compressed.CompressQuaternionCurve(source);
        c.damage(compressed);
        // The target starts with one key at time 5, which shows whether a refused decompression
        // left it alone.
        QuaternionCurve out = CurveOf({5}, true);
        EXPECT_EQ(compressed.DecompressQuaternionCurve(out), c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ(out.curve.GetKeyCount(), 1);
            EXPECT_FLOAT_EQ(out.curve.GetKey(0).time, 5.0f);
            continue;
        }
        ASSERT_EQ(out.curve.GetKeyCount(), 3);
        // A default-constructed key is the reference for keys the shortened vectors do not reach.
        const KeyframeTpl<Quaternionf> plain;
        const auto& last = out.curve.GetKey(2);
        if (compressed.m_Values.m_NumItems == 1)
            EXPECT_EQ(last.value.y, plain.value.y);
        else
            EXPECT_NEAR(last.value.y, 1.0f, 1e-5f);
        // Three keys of four components need 12 slopes; with fewer, the last key is not covered.
        if (compressed.m_Slopes.m_NumItems < 12)
            EXPECT_EQ(last.inSlope.x, plain.inSlope.x);
        else
            EXPECT_NEAR(last.inSlope.x, 0.5f, 1e-6f);
    }
}
}
