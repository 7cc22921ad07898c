// The products every transform update and skinning pass runs, beside glm's,
// over the same values; and animation-curve evaluation as audio and legacy
// animation use it: nearby times (cache hits), a cold cache every time, and
// scattered times.
#include "bench/support/RatioReporter.h"

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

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
    state.SetItemsProcessed(int64_t(state.iterations()) * kCount);
}

AnimationCurve MakeCurve(int keyCount)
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
    AnimationCurve curve;
    curve.Assign(keys.data(), keys.data() + keys.size());
    curve.SetPostInfinity(kInternalRepeat);
    return curve;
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
    state.SetItemsProcessed(int64_t(state.iterations()));
}
} // namespace

BENCHMARK(MatrixOurs)->Name("Matrix4x4Multiply/ours");
BENCHMARK(MatrixGlm)->Name("Matrix4x4Multiply/glm");
BENCHMARK(QuaternionOurs)->Name("QuaternionMultiply/ours");
BENCHMARK(QuaternionGlm)->Name("QuaternionMultiply/glm");
BENCHMARK(CurveNearbyTimes)->Name("CurveEvaluate/cached")->Arg(8)->Arg(64);
BENCHMARK(CurveColdCache)->Name("CurveEvaluate/cold")->Arg(8)->Arg(64);
BENCHMARK(CurveScatteredTimes)->Name("CurveEvaluate/scattered")->Arg(8)->Arg(64);

BENCH_MAIN_WITH_RATIOS()
