/*
 * Pins down the packed form of rotation curves: key times as increases in hundredths, rotations as
 * 32-bit words, slopes as integers of a few bits. Curves from the helper are compressed, checked
 * through their raw counts, bit sizes and bytes, then decompressed and compared. The last test
 * fills the packed fields by hand, so that decompression meets counts its data cannot back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Meshes/CompressedQuaternionCurve.h"
#include "tests/Runtime/Animation/AnimationTestSupport.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Every key gets the identity rotation and equal in and out slopes, so a test changes only what it
// is about. The keys go straight into the key array, so the cache is invalidated before the curve
// is used.
QuaternionCurve CurveWithTimes(std::initializer_list<float> times)
{
    QuaternionCurve curve;
    curve.path = "Root/Arm";
    for (float time : times)
    {
        KeyframeTpl<Quaternionf> key;
        key.time = time;
        key.value = Quaternionf(0, 0, 0, 1);
        key.inSlope = key.outSlope = Quaternionf(0.25f, 0, 0, 0);
        curve.curve.GetKeys().push_back(key);
    }
    curve.curve.InvalidateCache();
    return curve;
}

std::vector<uint32_t> PackedTimes(const CompressedAnimationCurve& packed)
{
    std::vector<uint32_t> times(packed.m_Times.m_NumItems);
    EXPECT_TRUE(packed.m_Times.UnpackInts(times.data()));
    return times;
}
}

TEST(CompressedRotationCurves, KeyTimesPackAsHundredthIncreases)
{
    struct Case
    {
        const char* name;
        std::initializer_list<float> times;
        std::vector<uint32_t> packed;
        int bitSize;
        std::vector<float> unpacked;
    };
    // Each packed entry is the increase over the key before, so 0, 0.5 and 1 become 0, 50, 50. The
    // largest entry sets the bit size: 50 and 33 need 6 bits, a lone 0 needs none. A negative
    // first time shifts the whole curve, so -0.2 and 0.3 return as 0 and 0.5 with their gap kept.
    const Case cases[] = {
        {"halves", {0.0f, 0.5f, 1.0f}, {0, 50, 50}, 6, {0.0f, 0.5f, 1.0f}},
        {"negative start shifts to 0", {-0.2f, 0.3f}, {0, 50}, 6, {0.0f, 0.5f}},
        {"truncated to hundredths", {0.333f}, {33}, 6, {0.33f}},
        {"one key at 0", {0.0f}, {0}, 0, {0.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedAnimationCurve packed;
        packed.CompressQuaternionCurve(CurveWithTimes(c.times));
        EXPECT_EQ(PackedTimes(packed), c.packed);
        EXPECT_EQ(packed.m_Times.m_BitSize, c.bitSize);
        // Only the total is rounded up to whole bytes: three entries of 6 bits are 18 bits, so 3
        // bytes.
        EXPECT_EQ(packed.m_Times.m_Data.size(), (c.packed.size() * size_t(c.bitSize) + 7) / 8);
        QuaternionCurve back;
        ASSERT_TRUE(packed.DecompressQuaternionCurve(back));
        ASSERT_EQ(back.curve.GetKeyCount(), int(c.unpacked.size()));
        for (size_t i = 0; i < c.unpacked.size(); ++i)
            EXPECT_FLOAT_EQ(back.curve.GetKey(int(i)).time, c.unpacked[i]);
        EXPECT_EQ(back.path, "Root/Arm");
    }
}

TEST(CompressedRotationCurves, PackedQuaternionGoldens)
{
    Quaternionf q(0, 0, 0, -1);
    PackedQuatVector packed;
    packed.PackQuats(&q, 1);
    ASSERT_EQ(packed.m_Data.size(), 4u);
    uint32_t word = 0;
    // Joining the bytes lowest first keeps the bit checks independent of the host's byte order.
    for (int i = 0; i < 4; ++i)
        word |= uint32_t(packed.m_Data[size_t(i)]) << (8 * i);
    EXPECT_EQ(word & 3u, 3u);        // w is the largest
    EXPECT_EQ((word >> 2) & 1u, 1u); // and negative
    // The other three components map -1..1 onto 9, 10 and 10 bits. Zero falls between two steps,
    // at 255.5 of 511 and 511.5 of 1023, and takes the lower, so x returns as 255 / 511 * 2 - 1 =
    // -0.00196. w follows from unit length and ends just short of -1.
    EXPECT_EQ((word >> 3) & 511u, 255u);
    EXPECT_EQ((word >> 12) & 1023u, 511u);
    EXPECT_EQ((word >> 22) & 1023u, 511u);
    Quaternionf back;
    ASSERT_TRUE(packed.UnpackQuats(&back));
    EXPECT_NEAR(back.x, -0.0019569f, 1e-6f);
    EXPECT_NEAR(back.y, -0.0009775f, 1e-6f);
    EXPECT_NEAR(back.z, -0.0009775f, 1e-6f);
    EXPECT_NEAR(back.w, -0.9999971f, 1e-6f);

    // The first of equal largest components wins; round trips stay close.
    const Quaternionf samples[] = {
        {0.5f, 0.5f, 0.5f, 0.5f}, {0.7071068f, 0, 0, 0.7071068f}, {0, -1, 0, 0}, {0.1f, -0.2f, 0.3f, 0.9273618f}};
    PackedQuatVector many;
    many.PackQuats(samples, 4);
    EXPECT_EQ(many.m_Data[0] & 7u, 0u);
    Quaternionf unpacked[4];
    ASSERT_TRUE(many.UnpackQuats(unpacked));
    for (int i = 0; i < 4; ++i)
    {
        // One step of the 9-bit field is 2 / 511, about 0.0039, just inside this tolerance.
        EXPECT_NEAR(unpacked[i].x, samples[i].x, 0.004f);
        EXPECT_NEAR(unpacked[i].y, samples[i].y, 0.004f);
        EXPECT_NEAR(unpacked[i].z, samples[i].z, 0.004f);
        EXPECT_NEAR(unpacked[i].w, samples[i].w, 0.004f);
    }
}

TEST(CompressedRotationCurves, OutSlopesAreStoredOnlyWhenTheyDiffer)
{
    QuaternionCurve curve = CurveWithTimes({0.0f, 0.5f, 1.0f});
    curve.curve.GetKey(1).inSlope = Quaternionf(-0.5f, 0.5f, 0, 0);
    curve.curve.GetKey(1).outSlope = curve.curve.GetKey(1).inSlope;
    CompressedAnimationCurve packed;
    packed.CompressQuaternionCurve(curve);
    // Three keys of four components give 12 values while each out slope equals its in slope. A
    // single key that differs makes all keys store both, hence 24 below.
    EXPECT_EQ(packed.m_Slopes.m_NumItems, 12u);
    EXPECT_EQ(packed.m_Slopes.m_BitSize, 6);

    curve.curve.GetKey(2).outSlope = Quaternionf(0, 0, 0.5f, 0);
    packed.CompressQuaternionCurve(curve);
    EXPECT_EQ(packed.m_Slopes.m_NumItems, 24u);
    QuaternionCurve back;
    ASSERT_TRUE(packed.DecompressQuaternionCurve(back));
    // The slopes span -0.5 to 0.5, which 6 bits cut into 63 steps, so the tolerance is one step.
    EXPECT_NEAR(back.curve.GetKey(1).inSlope.x, -0.5f, 1.0f / 63);
    EXPECT_NEAR(back.curve.GetKey(2).outSlope.z, 0.5f, 1.0f / 63);
    EXPECT_NEAR(back.curve.GetKey(2).inSlope.x, 0.25f, 1.0f / 63);

    // Equal values need no bits at all.
    QuaternionCurve even = CurveWithTimes({0.0f, 1.0f});
    // The helper's slopes mix 0.25 with 0, so all four components are made alike to leave a range
    // of no width.
    for (auto& key : even.curve.GetKeys())
        key.inSlope = key.outSlope = Quaternionf(0.25f, 0.25f, 0.25f, 0.25f);
    CompressedAnimationCurve flat;
    flat.CompressQuaternionCurve(even);
    EXPECT_EQ(flat.m_Slopes.m_BitSize, 0);
    EXPECT_TRUE(flat.m_Slopes.m_Data.empty());
    ASSERT_TRUE(flat.DecompressQuaternionCurve(back));
    EXPECT_FLOAT_EQ(back.curve.GetKey(1).outSlope.w, 0.25f);
}

TEST(CompressedRotationCurves, ClipWarnsOnceAboutNegativeTimes)
{
    ClipPtr clip = MakeClip();
    clip->SetName("Jump");
    clip->GetRotationCurves().push_back(CurveWithTimes({-0.2f, 0.3f}));
    clip->GetRotationCurves().push_back(CurveWithTimes({-0.5f, 0.3f}));
    LogCapture log;
    const auto compressed = clip->CompressRotationCurves();
    EXPECT_EQ(compressed.size(), 2u);
    EXPECT_EQ(log.Count("Animation Clip Jump contains negative time keys."), 1u);
}

TEST(CompressedRotationCurves, CountsThatPromiseMoreThanTheDataAreRefused)
{
    struct Case
    {
        const char* name;
        uint32_t keys;
        uint8_t bitSize;
        size_t timeBytes;
        size_t rotationBytes;
        bool accepted;
    };
    // Each refused case breaks one limit while its other sizes suffice: 4000000000 keys against 8
    // / 4 = 2 rotations, 1000 bytes of times needed but 10 present, 40 bits per value where a word
    // has 32. A single key passes even without rotations.
    const Case cases[] = {
        {"times of no bits, one key", 1, 0, 0, 0, true},
        {"times of no bits, keys beyond the rotations", 4000000000u, 0, 0, 8, false},
        {"times of no bits, one key per rotation", 2, 0, 0, 8, true},
        {"times of 8 bits beyond their bytes", 1000, 8, 10, 4000, false},
        {"bit size beyond a word", 1, 40, 8, 4, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        CompressedAnimationCurve packed;
        packed.m_Times.m_NumItems = c.keys;
        packed.m_Times.m_BitSize = c.bitSize;
        packed.m_Times.m_Data.resize_initialized(c.timeBytes, 0);
        packed.m_Values.m_NumItems = uint32_t(c.rotationBytes / 4);
        packed.m_Values.m_Data.resize_initialized(c.rotationBytes, 0);
        QuaternionCurve back;
        EXPECT_EQ(packed.DecompressQuaternionCurve(back), c.accepted);
        if (!c.accepted)
        {
            EXPECT_EQ(back.curve.GetKeyCount(), 0);
        }
    }
}
