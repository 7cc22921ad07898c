/*
 * Samples clips at chosen times and compares the results with formulas worked out separately. A
 * clip numbers its curves with the streamed ones first, then the dense ones, then the constants,
 * and both the whole-clip and the single-curve sampler use that numbering. The ClipCache keeps the
 * streamed read position between calls, so results must not depend on the times sampled before.
 * Several tests therefore play forward, step back or compare two caches. Others cover clamping,
 * missing keys and a stream that claims more curves than it holds.
 */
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

// Both pieces give 3 at time 1, so this curve has no jump there.
float Curve0(float t)
{
    if (t < 1)
        return 1 + 2 * t;
    const float u = t - 1;
    return 3 - u * u * u;
}

// This curve jumps from 1.125 to 4 at 1.5, so sampling at exactly 1.5 shows whether a key already
// applies at its own time.
float Curve1(float t)
{
    if (t < 1.5f)
        return 0.5f * t * t;
    return 4 + (t - 1.5f);
}

// Owns a clip together with its cache and sample buffer. The destructor body runs before the
// members are destroyed, so the cache and buffer are freed while the allocator still exists.
struct Sampled
{
    RecordArena arena;
    memory::KinetraAllocator allocator;
    Clip* clip;
    ClipCache* cache;
    ClipSampleBuffer* buffer;

    // A curveCount of 0 stands for all curves of the clip. A smaller count makes a cache that
    // leaves out the curves at the end, such as the constants.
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
    // The returned pointer leads into the shared buffer, so the next call overwrites the values.
    // The cache is shared too, which makes the order of the times part of what is tested.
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
    // A frame takes two words plus five per key: 12 words for the frame at 0 and 7 for the one at
    // 1, so 19 words or 76 bytes.
    EXPECT_EQ(afterOne, int32_t((2 + 10 + 2 + 5) * 4));
    s.At(1.0f);
    EXPECT_EQ(s.cache->m_ReadPosition, afterOne);
    s.At(2.0f);
    // Sampling at 2 has also read the frame at 1.5, so going back to 1 must start the stream
    // again. The value then equals a fresh cache's exactly, and the position is 76 again.
    const float backward = s.At(1.0f)[0];
    Sampled fresh;
    EXPECT_EQ(backward, fresh.At(1.0f)[0]);
    EXPECT_EQ(s.cache->m_ReadPosition, afterOne);
}

TEST(KinetraClipSampling, DenseCurvesInterpolateBetweenFrames)
{
    // Ten frames at 30 per second; curve 0 is 10 x frame, curve 1 is -frame.
    kinetra_test::DenseSpec dense{10, 2, 30, 0, {}};
    // Samples are stored frame by frame, with both curves of a frame side by side.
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
    // At 0.05 the position is 0.05 x 30 = 1.5, halfway between 10 and 20, which gives 15. Times
    // before the start hold frame 0, and times past frame 9 hold 90.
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
    // Two streamed curves and one dense curve take indices 0 to 2, so the constants 7 and 8 land
    // at 3 and 4.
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
    // 0xFFFFFFF0 is 4294967280, the number expected in the error text. The stream itself has two
    // words of frame header and five of key, seven in all.
    Clip* clip = kinetra_test::MakeClip(arena, {{0, {{0, 0, 0, 1, 0}}}}, 0xFFFFFFF0u, {}, {});
    ClipCache* cache = AllocClipCache(*clip, 0, allocator);
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(cache->m_KeyCount, 1u);
    EXPECT_NEAR(SampleClipCurve(*clip, 3, *cache, 0), 3.0f, 1e-6f);
    // Curve 5 is within the claimed count but beyond the one key the cache holds, so it reads as
    // 0.
    EXPECT_EQ(SampleClipCurve(*clip, 3, *cache, 5), 0.0f);
    std::string error;
    EXPECT_FALSE(ValidateBlobContent(*clip, error));
    EXPECT_NE(error.find("names 4294967280 curves in 7 words"), std::string::npos) << error;
    FreeClipCache(cache, allocator);
}

TEST(KinetraClipSampling, ACurveReadsZeroUntilItsFirstKey)
{
    // Curve 1 has no key before 2: until then it is 0, then its cubic.
    RecordArena arena;
    memory::KinetraAllocator allocator;
    Clip* clip = kinetra_test::MakeClip(arena, {{0, {{0, 0, 0, 1, 5}}}, {2, {{1, 0, 0, 2, 1}}}, {10, {}}}, 2, {}, {});
    ClipCache* cache = AllocClipCache(*clip, 2, allocator);
    ClipSampleBuffer* buffer = AllocClipSampleBuffer(*clip, allocator);
    struct Case
    {
        float t, curve0, curve1;
    };
    // At 3, curve 0 is 5 + 3 = 8, and curve 1, whose time counts from its key at 2, is 1 + 2 x 1 =
    // 3. These values are exact in floats, so plain equality works.
    const Case cases[] = {{0, 5, 0}, {1.5f, 6.5f, 0}, {2, 7, 1}, {3, 8, 3}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.t);
        SampleClipCurves(*clip, c.t, *cache, *buffer);
        EXPECT_EQ(buffer->m_Values.Get()[0], c.curve0);
        EXPECT_EQ(buffer->m_Values.Get()[1], c.curve1);
        EXPECT_EQ(SampleClipCurve(*clip, c.t, *cache, 1), c.curve1);
    }
    FreeClipSampleBuffer(buffer, allocator);
    FreeClipCache(cache, allocator);
}

TEST(KinetraClipSampling, CurvesSampledFourAtATimeEqualThePerCurveFormula)
{
    // Nine curves (two groups of four and one left over) with their own
    // coefficients, keyed at 0 and again, from curve 3 on, at 0.5; one of
    // them (curve 6) only from 0.5.
    std::vector<StreamedFrame> frames = {{0, {}}, {0.5f, {}}, {10, {}}};
    // Every curve, coefficient and frame gets a different mix, so values taken from a neighbouring
    // curve would show. Curve 2, coefficient 1, frame 0 gives 10 x 0.25 + 1 = 3.5.
    auto coefficient = [](uint32_t curve, int which, int frame)
    { return float(int(curve) * 4 + which + 1) * (frame == 0 ? 0.25f : -0.125f) + float(which); };
    for (uint32_t curve = 0; curve < 9; ++curve)
        for (int frame = 0; frame < 2; ++frame)
            if ((frame == 0 && curve != 6) || (frame == 1 && curve >= 3))
                frames[size_t(frame)].keys.push_back({curve, coefficient(curve, 0, frame), coefficient(curve, 1, frame),
                                                      coefficient(curve, 2, frame), coefficient(curve, 3, frame)});
    RecordArena arena;
    memory::KinetraAllocator allocator;
    Clip* clip = kinetra_test::MakeClip(arena, frames, 9, {}, {});
    ClipCache* cache = AllocClipCache(*clip, 9, allocator);
    // The single-curve sampler has its own cache, so it has to read the stream itself and can't
    // profit from what the whole-clip sampler has already read.
    ClipCache* single = AllocClipCache(*clip, 9, allocator);
    ClipSampleBuffer* buffer = AllocClipSampleBuffer(*clip, allocator);
    for (float t : {0.0f, 0.3f, 0.5f, 0.9f, 1.7f})
    {
        SCOPED_TRACE(t);
        SampleClipCurves(*clip, t, *cache, *buffer);
        for (uint32_t curve = 0; curve < 9; ++curve)
        {
            SCOPED_TRACE(curve);
            // The second key counts from exactly 0.5 on, and curves 0 to 2 have none, so they stay
            // on their first key with u equal to t.
            const int frame = t >= 0.5f && curve >= 3 ? 1 : 0;
            const float u = t - (frame == 1 ? 0.5f : 0.0f);
            // The cubic is evaluated in nested form and compared for exact equality. A sampler
            // that adds up the powers separately could round differently and fail.
            const float expected = curve == 6 && frame == 0
                                       ? 0.0f
                                       : ((coefficient(curve, 0, frame) * u + coefficient(curve, 1, frame)) * u +
                                          coefficient(curve, 2, frame)) *
                                                 u +
                                             coefficient(curve, 3, frame);
            EXPECT_EQ(buffer->m_Values.Get()[curve], expected);
            EXPECT_EQ(SampleClipCurve(*clip, t, *single, curve), expected);
        }
    }
    FreeClipSampleBuffer(buffer, allocator);
    FreeClipCache(single, allocator);
    FreeClipCache(cache, allocator);
}
