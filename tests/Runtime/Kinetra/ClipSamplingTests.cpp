#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "tests/support/Kinetra/KinetraRecords.h"

using namespace kinetra;
using kinetra_test::RecordArena;
using kinetra_test::StreamedFrame;

namespace
{
// Curve 0: 1 + 2u until 1, then 3 - u^3 (u from 1) until 2; curve 1:
// 0.5u^2 from 0, then 4 + u from 1.5; the last frame at 10 ends the stream.
const std::vector<StreamedFrame> kFrames = {
    {0, {{0, 0, 0, 2, 1}, {1, 0, 0.5f, 0, 0}}},
    {1, {{0, -1, 0, 0, 3}}},
    {1.5f, {{1, 0, 0, 1, 4}}},
    {10, {}},
};

float Curve0(float t)
{
    if (t < 1)
        return 1 + 2 * t;
    const float u = t - 1;
    return 3 - u * u * u;
}

float Curve1(float t)
{
    if (t < 1.5f)
        return 0.5f * t * t;
    return 4 + (t - 1.5f);
}

struct Sampled
{
    RecordArena arena;
    memory::KinetraAllocator allocator;
    Clip* clip;
    ClipCache* cache;
    ClipSampleBuffer* buffer;

    explicit Sampled(const kinetra_test::DenseSpec& dense = {}, std::vector<float> constants = {},
                     uint32_t curveCount = 0)
    {
        clip = kinetra_test::MakeClip(arena, kFrames, 2, dense, constants);
        cache = AllocClipCache(*clip, curveCount != 0 ? curveCount : GetClipCurveCount(*clip), allocator);
        buffer = AllocClipSampleBuffer(*clip, allocator);
    }
    ~Sampled()
    {
        FreeClipCache(cache, allocator);
        FreeClipSampleBuffer(buffer, allocator);
    }
    const float* At(float t)
    {
        SampleClipCurves(*clip, t, *cache, *buffer);
        return buffer->m_Values.Get();
    }
};
}

TEST(KinetraClipSampling, StreamedCurvesFollowTheirCubics)
{
    Sampled s;
    for (float t : {0.0f, 0.25f, 0.999f, 1.0f, 1.25f, 1.5f, 1.75f, 2.0f})
    {
        SCOPED_TRACE(t);
        const float* v = s.At(t);
        EXPECT_NEAR(v[0], Curve0(t), 1e-5f);
        EXPECT_NEAR(v[1], Curve1(t), 1e-5f);
    }
}

TEST(KinetraClipSampling, ForwardPlaybackReadsEachFrameOnceAndBackwardRestarts)
{
    Sampled s;
    s.At(1.0f); // a frame at exactly t is consumed
    const int32_t afterOne = s.cache->m_ReadPosition;
    EXPECT_EQ(afterOne, int32_t((2 + 10 + 2 + 5) * 4));
    s.At(1.0f);
    EXPECT_EQ(s.cache->m_ReadPosition, afterOne);
    s.At(2.0f);
    const float backward = s.At(1.0f)[0];
    Sampled fresh;
    EXPECT_EQ(backward, fresh.At(1.0f)[0]);
    EXPECT_EQ(s.cache->m_ReadPosition, afterOne);
}

TEST(KinetraClipSampling, DenseCurvesInterpolateBetweenFrames)
{
    // Ten frames at 30 per second; curve 0 is 10 x frame, curve 1 is -frame.
    kinetra_test::DenseSpec dense{10, 2, 30, 0, {}};
    for (int f = 0; f < 10; ++f)
    {
        dense.samples.push_back(10.0f * float(f));
        dense.samples.push_back(-float(f));
    }
    Sampled s(dense);
    struct Case
    {
        float t, curve0;
    };
    const Case cases[] = {{-1, 0}, {-0.01f, 0}, {0, 0}, {0.05f, 15}, {1.0f / 30, 10}, {1, 90}, {5, 90}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        const float* v = s.At(c.t);
        EXPECT_NEAR(v[2], c.curve0, 1e-4f);
        EXPECT_NEAR(v[3], -c.curve0 / 10, 1e-5f);
    }
}

TEST(KinetraClipSampling, ConstantsFollowTheEncodedCurves)
{
    Sampled all({1, 1, 1, 0, {5}}, {7, 8});
    const float* v = all.At(0.5f);
    EXPECT_EQ(v[3], 7.0f);
    EXPECT_EQ(v[4], 8.0f);
    EXPECT_EQ(SampleClipCurve(*all.clip, 0.5f, *all.cache, 4), 8.0f);
    EXPECT_EQ(SampleClipCurve(*all.clip, 0.5f, *all.cache, 2), 5.0f);
    EXPECT_NEAR(SampleClipCurve(*all.clip, 1.25f, *all.cache, 0), Curve0(1.25f), 1e-5f);
    // A cache for the streamed and dense curves only writes no constant.
    Sampled bound({1, 1, 1, 0, {5}}, {7, 8}, 3);
    EXPECT_EQ(bound.cache->m_ConstantCount, 0u);
    EXPECT_EQ(bound.At(0.5f)[3], 0.0f);
}

TEST(KinetraClipSampling, AStreamWithoutAFinalFrameEndsAtItsData)
{
    RecordArena arena;
    memory::KinetraAllocator allocator;
    Clip* clip = kinetra_test::MakeClip(arena, {{0, {{0, 0, 0, 1, 0}}}}, 1, {}, {});
    ClipCache* cache = AllocClipCache(*clip, 1, allocator);
    EXPECT_NEAR(SampleClipCurve(*clip, 50, *cache, 0), 50.0f, 1e-4f);
    EXPECT_EQ(cache->m_ReadPosition, 28);
    FreeClipCache(cache, allocator);
}

TEST(KinetraClipSampling, ACacheIsNeverLargerThanTheStreamCanFill)
{
    // A clip read without its content checked claims far more streamed
    // curves than its one key: the cache holds one.
    RecordArena arena;
    memory::KinetraAllocator allocator;
    Clip* clip = kinetra_test::MakeClip(arena, {{0, {{0, 0, 0, 1, 0}}}}, 0xFFFFFFF0u, {}, {});
    ClipCache* cache = AllocClipCache(*clip, 0, allocator);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->m_KeyCount, 1u);
    EXPECT_NEAR(SampleClipCurve(*clip, 3, *cache, 0), 3.0f, 1e-6f);
    EXPECT_EQ(SampleClipCurve(*clip, 3, *cache, 5), 0.0f);
    std::string error;
    EXPECT_FALSE(ValidateBlobContent(*clip, error));
    EXPECT_NE(error.find("names 4294967280 curves in 7 words"), std::string::npos) << error;
    FreeClipCache(cache, allocator);
}
