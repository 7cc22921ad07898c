// The products every transform update and skinning pass runs, beside glm's,
// over the same values; and animation-curve evaluation as audio and legacy
// animation use it: nearby times (cache hits), a cold cache every time, and
// scattered times. The curve cases have no peer: after each timed loop,
// 1,024 more evaluations go on from where it left the times, the curve and
// its cache, untimed, and are held against the keys' Hermite cubic worked
// in double, so a wrong segment or a stale cache fails the run. (Keeping
// the timed values themselves cost the cached case about 7%.)
//
// The quaternion product stays about 4 % behind glm's here (1.65 against
// 1.59 ns a product, one core): ours is one product in vector lanes (24
// instructions, six shuffles), the form the engine's single products need;
// glm's is the written-out scalar formula, 51 instructions alone, which the
// compiler vectorises across this loop's 256 independent products. The
// scalar formula in our type matches glm in this loop and would slow every
// single product elsewhere, and shufps in place of pshufd gains nothing.
#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace
{
constexpr int kCount = 256;

std::vector<float> RandomFloats(size_t count, uint32_t seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
    std::vector<float> values(count);
    for (float& v : values)
        v = distribution(random);
    return values;
}

// Both libraries store column-major, so the same floats make the same matrices.
std::vector<Matrix4x4f> OurMatrices(uint32_t seed)
{
    const std::vector<float> values = RandomFloats(kCount * 16, seed);
    std::vector<Matrix4x4f> matrices;
    for (int i = 0; i < kCount; ++i)
        matrices.emplace_back(&values[size_t(i) * 16]);
    return matrices;
}

std::vector<glm::mat4> GlmMatrices(uint32_t seed)
{
    const std::vector<float> values = RandomFloats(kCount * 16, seed);
    std::vector<glm::mat4> matrices;
    for (int i = 0; i < kCount; ++i)
        matrices.push_back(glm::make_mat4(&values[size_t(i) * 16]));
    return matrices;
}

// The same product worked element by element in double precision: both
// sides' results are held against it after their runs, so a side that
// skipped work or multiplied in the wrong order fails.
bool MatchesReference(const float* a, const float* b, const float* product)
{
    for (int c = 0; c < 4; ++c)
    {
        for (int r = 0; r < 4; ++r)
        {
            double expected = 0;
            for (int k = 0; k < 4; ++k)
                expected += double(a[k * 4 + r]) * double(b[c * 4 + k]);
            if (std::fabs(double(product[c * 4 + r]) - expected) > 1e-5)
                return false;
        }
    }
    return true;
}

void CheckMatrices(benchmark::State& state, uint32_t seedA, uint32_t seedB, const float* products)
{
    const std::vector<float> a = RandomFloats(kCount * 16, seedA), b = RandomFloats(kCount * 16, seedB);
    for (int i = 0; i < kCount; ++i)
    {
        if (!MatchesReference(&a[size_t(i) * 16], &b[size_t(i) * 16], products + size_t(i) * 16))
        {
            state.SkipWithError("a product differs from the reference");
            return;
        }
    }
}

void MatrixOurs(benchmark::State& state)
{
    const std::vector<Matrix4x4f> a = OurMatrices(1), b = OurMatrices(2);
    std::vector<Matrix4x4f> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
        {
            Matrix4x4f product = a[i];
            product *= b[i];
            out[i] = product;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CheckMatrices(state, 1, 2, out[0].GetPtr());
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

void MatrixGlm(benchmark::State& state)
{
    const std::vector<glm::mat4> a = GlmMatrices(1), b = GlmMatrices(2);
    std::vector<glm::mat4> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CheckMatrices(state, 1, 2, glm::value_ptr(out[0]));
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

template <class Quaternion>
std::vector<Quaternion> Quaternions(uint32_t seed)
{
    const std::vector<float> values = RandomFloats(kCount * 4, seed);
    std::vector<Quaternion> quaternions;
    for (int i = 0; i < kCount; ++i)
    {
        Quaternion q;
        q.x = values[i * 4];
        q.y = values[i * 4 + 1];
        q.z = values[i * 4 + 2];
        q.w = values[i * 4 + 3];
        quaternions.push_back(q);
    }
    return quaternions;
}

// Both sides' products against the Hamilton product worked in double.
template <class Quaternion>
void CheckQuaternions(benchmark::State& state, const std::vector<Quaternion>& a, const std::vector<Quaternion>& b,
                      const std::vector<Quaternion>& out)
{
    for (int i = 0; i < kCount; ++i)
    {
        const double w1 = a[i].w, x1 = a[i].x, y1 = a[i].y, z1 = a[i].z;
        const double w2 = b[i].w, x2 = b[i].x, y2 = b[i].y, z2 = b[i].z;
        const double expected[4] = {w1 * x2 + x1 * w2 + y1 * z2 - z1 * y2, w1 * y2 - x1 * z2 + y1 * w2 + z1 * x2,
                                    w1 * z2 + x1 * y2 - y1 * x2 + z1 * w2, w1 * w2 - x1 * x2 - y1 * y2 - z1 * z2};
        const double got[4] = {out[i].x, out[i].y, out[i].z, out[i].w};
        for (int k = 0; k < 4; ++k)
        {
            if (std::fabs(got[k] - expected[k]) > 1e-5)
            {
                state.SkipWithError("a product differs from the Hamilton product");
                return;
            }
        }
    }
}

void QuaternionOurs(benchmark::State& state)
{
    const std::vector<Quaternionf> a = Quaternions<Quaternionf>(3), b = Quaternions<Quaternionf>(4);
    std::vector<Quaternionf> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CheckQuaternions(state, a, b, out);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

void QuaternionGlm(benchmark::State& state)
{
    const std::vector<glm::quat> a = Quaternions<glm::quat>(3), b = Quaternions<glm::quat>(4);
    std::vector<glm::quat> out(kCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kCount; ++i)
            out[i] = a[i] * b[i];
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    CheckQuaternions(state, a, b, out);
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

// Keys one second apart, from 0, with random values and slopes.
std::vector<Keyframe> MakeKeys(int keyCount)
{
    const std::vector<float> values = RandomFloats(size_t(keyCount) * 3, 5);
    std::vector<Keyframe> keys;
    for (int i = 0; i < keyCount; ++i)
    {
        Keyframe key(float(i), values[size_t(i) * 3]);
        key.inSlope = values[size_t(i) * 3 + 1];
        key.outSlope = values[size_t(i) * 3 + 2];
        keys.push_back(key);
    }
    return keys;
}

AnimationCurve MakeCurve(int keyCount)
{
    const std::vector<Keyframe> keys = MakeKeys(keyCount);
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPostInfinity(kInternalRepeat);
    return curve;
}

// The curve's value at t inside its keys: the cubic Hermite piece of the
// segment around t, from its end values and slopes, in double.
double HermiteReference(const std::vector<Keyframe>& keys, float t)
{
    const size_t k = std::min(size_t(t), keys.size() - 2);
    const Keyframe &l = keys[k], &r = keys[k + 1];
    const double dx = double(r.time) - double(l.time);
    const double s = (double(t) - double(l.time)) / dx;
    const double s2 = s * s, s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * l.value + (s3 - 2 * s2 + s) * dx * l.outSlope + (-2 * s3 + 3 * s2) * r.value +
           (s3 - s2) * dx * r.inSlope;
}

// Evaluations of a curve: where, and what it gave.
struct CurveSamples
{
    static constexpr size_t kKept = 1024;
    float times[kKept] = {};
    float values[kKept] = {};
    size_t count = 0;

    void Keep(float t, float value)
    {
        times[count] = t;
        values[count] = value;
        ++count;
    }

    // Fails the run when a kept value is off the reference.
    void Check(benchmark::State& state, int keyCount) const
    {
        const std::vector<Keyframe> keys = MakeKeys(keyCount);
        for (size_t i = 0; i < count; ++i)
        {
            const double expected = HermiteReference(keys, times[i]);
            if (!(std::fabs(double(values[i]) - expected) <= 1e-4 * (1 + std::fabs(expected))))
            {
                state.SkipWithError("an evaluation differs from the Hermite cubic");
                return;
            }
        }
    }
};

// The next time of the frame-by-frame sequence over `keyCount` keys.
float NextNearbyTime(float t, int64_t keyCount)
{
    t += 1.0f / 60.0f;
    return t >= float(keyCount - 1) ? 0 : t;
}

// Frame-by-frame: 60 evaluations per key segment.
void CurveNearbyTimes(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve(int(state.range(0)));
    float t = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 1.0f / 60.0f;
        if (t >= float(state.range(0) - 1))
            t = 0;
    }
    CurveSamples samples;
    for (; samples.count < CurveSamples::kKept; t = NextNearbyTime(t, state.range(0)))
        samples.Keep(t, curve.Evaluate(t));
    samples.Check(state, int(state.range(0)));
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// The same times with the cache emptied before each evaluation.
void CurveColdCache(benchmark::State& state)
{
    AnimationCurve curve = MakeCurve(int(state.range(0)));
    float t = 0;
    for (auto _ : state)
    {
        curve.InvalidateCache();
        benchmark::DoNotOptimize(curve.Evaluate(t));
        t += 1.0f / 60.0f;
        if (t >= float(state.range(0) - 1))
            t = 0;
    }
    CurveSamples samples;
    for (; samples.count < CurveSamples::kKept; t = NextNearbyTime(t, state.range(0)))
    {
        curve.InvalidateCache();
        samples.Keep(t, curve.Evaluate(t));
    }
    samples.Check(state, int(state.range(0)));
    state.SetItemsProcessed(int64_t(state.iterations()));
}

// Scattered times: the hint rarely helps, the binary search runs.
void CurveScatteredTimes(benchmark::State& state)
{
    const AnimationCurve curve = MakeCurve(int(state.range(0)));
    const std::vector<float> times = RandomFloats(1024, 6);
    size_t i = 0;
    const float span = float(state.range(0) - 1);
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(curve.Evaluate((times[i] * 0.5f + 0.5f) * span));
        i = (i + 1) & 1023;
    }
    CurveSamples samples;
    for (; samples.count < CurveSamples::kKept; i = (i + 1) & 1023)
    {
        const float t = (times[i] * 0.5f + 0.5f) * span;
        samples.Keep(t, curve.Evaluate(t));
    }
    samples.Check(state, int(state.range(0)));
    state.SetItemsProcessed(int64_t(state.iterations()));
}
} // namespace

// Each paired case runs seven times, the repetitions of all of them in
// random order, and the ratios compare medians: a busy spell of the shared
// machine then weighs on both sides alike instead of on whichever ran in it.
BENCHMARK(MatrixOurs)->Name("Matrix4x4Multiply/ours")->Repetitions(BenchRepetitions(7))->ReportAggregatesOnly(true);
BENCHMARK(MatrixGlm)->Name("Matrix4x4Multiply/glm")->Repetitions(BenchRepetitions(7))->ReportAggregatesOnly(true);
BENCHMARK(QuaternionOurs)
    ->Name("QuaternionMultiply/ours")
    ->Repetitions(BenchRepetitions(7))
    ->ReportAggregatesOnly(true);
BENCHMARK(QuaternionGlm)->Name("QuaternionMultiply/glm")->Repetitions(BenchRepetitions(7))->ReportAggregatesOnly(true);
BENCHMARK(CurveNearbyTimes)->Name("CurveEvaluate/cached")->Arg(8)->Arg(64);
BENCHMARK(CurveColdCache)->Name("CurveEvaluate/cold")->Arg(8)->Arg(64);
BENCHMARK(CurveScatteredTimes)->Name("CurveEvaluate/scattered")->Arg(8)->Arg(64);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
