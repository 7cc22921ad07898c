// Sampling clips: 200 clips of 60 curves, each curve ten Hermite keys over
// two seconds, every clip sampled at its own random time per iteration (so
// the streamed cache restarts about half the time). Ours: the streamed clip
// with one cache per clip into one sample buffer per clip. The peer: the
// same keys as AnimationCurve objects, each evaluated at the clip's time.
// Both sides sample the same sequence of times; after timing the other side
// samples the last round once, and every value the timed side sampled in its
// last round must agree with it.
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Kinetra/Clip/ClipSampling.h"
#include "Runtime/Kinetra/Memory/Allocator.h"
#include "bench/support/RatioReporter.h"
#include "tests/support/Kinetra/KinetraRecords.h"

namespace
{
constexpr int kClips = 200;
constexpr int kCurves = 60;
constexpr int kKeys = 10;
constexpr float kLength = 2.0f;
constexpr int kTimeRounds = 1024;

struct Key
{
    float time, value, inSlope, outSlope;
};

// The keys of one curve: smooth, different for every curve and clip.
std::vector<Key> MakeKeys(int clip, int curve)
{
    std::vector<Key> keys;
    for (int k = 0; k < kKeys; ++k)
    {
        const float phase = 0.13f * float(clip) + 0.71f * float(curve) + 0.9f * float(k);
        keys.push_back({kLength * float(k) / float(kKeys - 1), std::sin(phase), std::cos(phase), std::cos(phase)});
    }
    return keys;
}

// The cubic of the segment from l to r, with the curve evaluator's formula.
kinetra_test::StreamedKey SegmentCubic(uint32_t curve, const Key& l, const Key& r)
{
    float dx = r.time - l.time;
    if (dx < 0.0001f)
        dx = 0.0001f;
    const float dy = r.value - l.value;
    const float m1 = l.outSlope, m2 = r.inSlope;
    return {curve, (dx * m1 + dx * m2 - 2.0f * dy) / (dx * dx * dx), (3.0f * dy - 2.0f * dx * m1 - dx * m2) / (dx * dx),
            m1, l.value};
}

struct Clips
{
    kinetra_test::RecordArena arena;
    kinetra::memory::KinetraAllocator allocator;
    std::vector<kinetra::Clip*> clips;
    std::vector<kinetra::ClipCache*> caches;
    std::vector<kinetra::ClipSampleBuffer*> buffers;
    std::vector<std::vector<AnimationCurve>> curves;
    std::vector<float> times;
    std::vector<float> peerValues;

    Clips()
    {
        for (int c = 0; c < kClips; ++c)
        {
            std::vector<std::vector<Key>> keys;
            curves.emplace_back();
            for (int k = 0; k < kCurves; ++k)
            {
                keys.push_back(MakeKeys(c, k));
                AnimationCurve curve;
                for (const Key& key : keys.back())
                {
                    Keyframe frame(key.time, key.value);
                    frame.inSlope = key.inSlope;
                    frame.outSlope = key.outSlope;
                    curve.AddKey(frame);
                }
                curves.back().push_back(curve);
            }
            // One frame per key time: every curve's segment that starts
            // there; a last frame past the clip ends the stream.
            std::vector<kinetra_test::StreamedFrame> frames;
            for (int k = 0; k + 1 < kKeys; ++k)
            {
                kinetra_test::StreamedFrame frame{keys[0][size_t(k)].time, {}};
                for (int curve = 0; curve < kCurves; ++curve)
                    frame.keys.push_back(SegmentCubic(uint32_t(curve), keys[size_t(curve)][size_t(k)],
                                                      keys[size_t(curve)][size_t(k + 1)]));
                frames.push_back(frame);
            }
            frames.push_back({kLength * 2, {}});
            clips.push_back(kinetra_test::MakeClip(arena, frames, kCurves, {}, {}));
            caches.push_back(kinetra::AllocClipCache(*clips.back(), kCurves, allocator));
            buffers.push_back(kinetra::AllocClipSampleBuffer(*clips.back(), allocator));
        }
        std::mt19937 random(12345);
        std::uniform_real_distribution<float> time(0.0f, kLength * 0.999f);
        for (int i = 0; i < kTimeRounds * kClips; ++i)
            times.push_back(time(random));
        peerValues.resize(size_t(kClips) * kCurves);
    }
    ~Clips()
    {
        for (kinetra::ClipCache* cache : caches)
            kinetra::FreeClipCache(cache, allocator);
        for (kinetra::ClipSampleBuffer* buffer : buffers)
            kinetra::FreeClipSampleBuffer(buffer, allocator);
    }

    const float* TimesOfRound(size_t round) const { return times.data() + (round % kTimeRounds) * kClips; }

    void SampleOurs(size_t round)
    {
        const float* t = TimesOfRound(round);
        for (int c = 0; c < kClips; ++c)
            kinetra::SampleClipCurves(*clips[size_t(c)], t[c], *caches[size_t(c)], *buffers[size_t(c)]);
    }
    void SamplePeer(size_t round)
    {
        const float* t = TimesOfRound(round);
        float* out = peerValues.data();
        for (int c = 0; c < kClips; ++c)
            for (int k = 0; k < kCurves; ++k)
                *out++ = curves[size_t(c)][size_t(k)].Evaluate(t[c]);
    }
    // Empty when our buffers hold what the peer's evaluation gives.
    std::string Compare() const
    {
        for (int c = 0; c < kClips; ++c)
            for (int k = 0; k < kCurves; ++k)
            {
                const float ours = buffers[size_t(c)]->m_Values.Get()[k];
                const float peer = peerValues[size_t(c) * kCurves + size_t(k)];
                if (!(std::fabs(ours - peer) <= 1e-5f * (1 + std::fabs(peer))))
                {
                    char text[128];
                    std::snprintf(text, sizeof(text), "clip %d curve %d: %g against %g", c, k, double(ours),
                                  double(peer));
                    return text;
                }
            }
        return std::string();
    }
};

// Samples round after round with one side, then the other side once on the
// last round, and checks that both hold the same values: the timed side's
// output is the one its last round left.
void RunSampling(benchmark::State& state, bool ours)
{
    Clips clips;
    size_t round = 0;
    for (auto _ : state)
    {
        if (ours)
            clips.SampleOurs(round++);
        else
            clips.SamplePeer(round++);
        benchmark::ClobberMemory();
    }
    if (ours)
        clips.SamplePeer(round - 1);
    else
        clips.SampleOurs(round - 1);
    const std::string error = clips.Compare();
    if (!error.empty())
        state.SkipWithError(error.c_str());
    state.SetItemsProcessed(int64_t(state.iterations()) * kClips * kCurves);
}

void BM_SampleClips_Ours(benchmark::State& state)
{
    RunSampling(state, true);
}

void BM_SampleClips_Curves(benchmark::State& state)
{
    RunSampling(state, false);
}
} // namespace

BENCHMARK(BM_SampleClips_Ours)->Name("Sample/ours/200x60")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SampleClips_Curves)->Name("Sample/curves/200x60")->Unit(benchmark::kMicrosecond);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
