// 10,000,000 quaternion-vector rotations (each point its own rotation, and
// one rotation for all points) and 10,000,000 4x4 matrix products a run
// through the engine assembly's value types (Quaternion's
// op_Multiply(Quaternion, Vector3) and Matrix4x4's op_Multiply, as generated
// script code calls them), beside glm on the same inputs: 1,000 operand
// pairs, 10,000 rounds. The outputs are compared after each run: the
// products bit for bit (both sum aR0 b0C first, left to right), the
// rotations within rounding (the formulas differ: ours expands the rotation
// matrix, glm's takes two cross products).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "bench/support/BenchSmoke.h"
#include "bench/support/RatioReporter.h"
#include "scripts/engine/Math/Matrix4x4.h"

namespace
{
// Every output vector is made with this length and every check walks it in full, so the inputs
// must hold this many entries as well.
constexpr int kPairs = 1000;

// A smoke run keeps the same inputs and checks and cuts only the repetition: 10 rounds of 1,000
// pairs are 10,000 operations.
int Rounds()
{
    return IsBenchSmokeRun() ? 10 : 10000; // kPairs * 10,000 = 10,000,000 operations
}

// Operands are paired by index: rotations[i] turns points[i], and left[i] is multiplied by
// right[i]. All four vectors therefore have to stay equally long.
struct Inputs
{
    std::vector<KovexEngine::Quaternion> rotations; // unit quaternions
    std::vector<KovexEngine::Vector3> points;
    std::vector<KovexEngine::Matrix4x4> left, right;
};

// Built on the first call and shared read-only by both sides and their checks. The fixed seed
// gives each run of the program the same operands, so a mismatch can be reproduced.
const Inputs& GetInputs()
{
    static const Inputs inputs = []
    {
        Inputs made;
        std::mt19937 random(97);
        std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
        for (int i = 0; i < kPairs; ++i)
        {
            // Braces evaluate their elements left to right, so the order of the random draws is
            // fixed; as function arguments the order would be open.
            KovexEngine::Quaternion q = {unit(random), unit(random), unit(random), unit(random)};
            // Dividing by the length makes the quaternion a pure rotation: (0.3, 0, 0.4, 0) has
            // length 0.5 and becomes (0.6, 0, 0.8, 0). Rotated points thus keep their length, at
            // most about 17.3 for coordinates within 10, which the fixed tolerance in
            // RotationsMatch relies on.
            const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
            made.rotations.push_back({q.x / length, q.y / length, q.z / length, q.w / length});
            made.points.push_back({unit(random) * 10, unit(random) * 10, unit(random) * 10});
            KovexEngine::Matrix4x4 a, b;
            // All 16 elements are random, the last row and column too, so no term of a product is
            // trivially 0 or 1.
            for (int e = 0; e < 16; ++e)
            {
                KovexEngine::MatrixElements(&a)[e] = unit(random);
                KovexEngine::MatrixElements(&b)[e] = unit(random);
            }
            made.left.push_back(a);
            made.right.push_back(b);
        }
        return made;
    }();
    return inputs;
}

std::vector<glm::quat> GlmRotations()
{
    std::vector<glm::quat> out;
    // The constructor is given w first, while the engine's type lists it last; passing x, y, z, w
    // here would give another rotation.
    for (const KovexEngine::Quaternion& q : GetInputs().rotations)
        out.push_back(glm::quat(q.w, q.x, q.y, q.z));
    return out;
}

std::vector<glm::vec3> GlmPoints()
{
    std::vector<glm::vec3> out;
    for (const KovexEngine::Vector3& v : GetInputs().points)
        out.push_back(glm::vec3(v.x, v.y, v.z));
    return out;
}

// make_mat4 copies 16 consecutive floats without transposing, so both libraries work on the same
// memory layout and their products can be compared byte for byte.
std::vector<glm::mat4> GlmMatrices(const std::vector<KovexEngine::Matrix4x4>& matrices)
{
    std::vector<glm::mat4> out;
    for (const KovexEngine::Matrix4x4& m : matrices)
        out.push_back(glm::make_mat4(KovexEngine::MatrixElements(&m)));
    return out;
}

// The other side's results, computed once outside the timing.
std::vector<KovexEngine::Vector3> ReferenceRotations()
{
    const std::vector<glm::quat> q = GlmRotations();
    const std::vector<glm::vec3> v = GlmPoints();
    std::vector<KovexEngine::Vector3> out;
    for (int i = 0; i < kPairs; ++i)
    {
        // Copied into the engine's vector type below, so that RotationsMatch serves both
        // directions of the check.
        const glm::vec3 r = q[size_t(i)] * v[size_t(i)];
        out.push_back({r.x, r.y, r.z});
    }
    return out;
}

// The timed part of every case: out[i] = operation(i) for all pairs, round
// after round, the memory clobbered between rounds so that none is skipped.
template <class Out, class Operation>
void RunRounds(benchmark::State& state, std::vector<Out>& out, Operation operation)
{
    const int rounds = Rounds();
    for (auto _ : state)
    {
        for (int round = 0; round < rounds; ++round)
        {
            for (int i = 0; i < kPairs; ++i)
                out[size_t(i)] = operation(size_t(i));
            benchmark::ClobberMemory();
        }
        // Passing the buffer's address out makes its contents count as used, so the stores cannot
        // be dropped as dead.
        benchmark::DoNotOptimize(out.data());
    }
    // The cast comes first so that the product is formed in 64 bits: 300 iterations of 10,000,000
    // operations would already overflow a 32-bit int.
    state.SetItemsProcessed(int64_t(state.iterations()) * kPairs * rounds);
}

// Compares flat floats so that either library's vectors can be passed as got; both must be three
// packed floats with kPairs entries. The tolerance is absolute, per component.
bool RotationsMatch(const float* got, const std::vector<KovexEngine::Vector3>& reference)
{
    // Index 7, for example, is the y of point 2 (2 * 3 + 1).
    for (int i = 0; i < kPairs * 3; ++i)
        if (std::fabs(got[i] - (&reference[0].x)[i]) > 1e-4f)
            return false;
    return true;
}

void RotateOurs(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    std::vector<KovexEngine::Vector3> out(kPairs);
    RunRounds(state, out,
              [&](size_t i)
              { return KovexEngine::Quaternion_op_Multiply(nullptr, inputs.rotations[i], inputs.points[i], nullptr); });
    // Each round overwrites out, so this checks the results of the last one. The reference is
    // worked out after the timed loop.
    if (!RotationsMatch(&out[0].x, ReferenceRotations()))
        state.SkipWithError("the rotations differ from glm's");
}

void RotateGlm(benchmark::State& state)
{
    const std::vector<glm::quat> q = GlmRotations();
    const std::vector<glm::vec3> v = GlmPoints();
    std::vector<glm::vec3> out(kPairs);
    RunRounds(state, out, [&](size_t i) { return q[i] * v[i]; });
    // Computed afresh instead of taken from RotateOurs, so this case can be run alone through a
    // filter.
    std::vector<KovexEngine::Vector3> ours;
    for (int i = 0; i < kPairs; ++i)
        ours.push_back(KovexEngine::Quaternion_op_Multiply(nullptr, GetInputs().rotations[size_t(i)],
                                                           GetInputs().points[size_t(i)], nullptr));
    if (!RotationsMatch(&out[0].x, ours))
        state.SkipWithError("the rotations differ from ours");
}

// One rotation over every point, as a transform's rotation turns a set of
// directions: the quaternion's part of the work is the same for all.
void RotateSharedOurs(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    // A copy outside the loop: the call gets the same value for every point, with no indexing into
    // the rotations.
    const KovexEngine::Quaternion rotation = inputs.rotations[0];
    std::vector<KovexEngine::Vector3> out(kPairs);
    RunRounds(state, out,
              [&](size_t i)
              { return KovexEngine::Quaternion_op_Multiply(nullptr, rotation, inputs.points[i], nullptr); });
    const glm::quat q = GlmRotations()[0];
    const std::vector<glm::vec3> v = GlmPoints();
    // ReferenceRotations does not fit here, as it turns point i by rotation i and not by rotation
    // 0.
    std::vector<KovexEngine::Vector3> reference;
    for (const glm::vec3& p : v)
    {
        const glm::vec3 r = q * p;
        reference.push_back({r.x, r.y, r.z});
    }
    if (!RotationsMatch(&out[0].x, reference))
        state.SkipWithError("the rotations differ from glm's");
}

void RotateSharedGlm(benchmark::State& state)
{
    // Has to be the same entry that RotateSharedOurs takes, or the two sides would time different
    // rotations.
    const glm::quat q = GlmRotations()[0];
    const std::vector<glm::vec3> v = GlmPoints();
    std::vector<glm::vec3> out(kPairs);
    RunRounds(state, out, [&](size_t i) { return q * v[i]; });
    std::vector<KovexEngine::Vector3> ours;
    for (int i = 0; i < kPairs; ++i)
        ours.push_back(KovexEngine::Quaternion_op_Multiply(nullptr, GetInputs().rotations[0],
                                                           GetInputs().points[size_t(i)], nullptr));
    if (!RotationsMatch(&out[0].x, ours))
        state.SkipWithError("the rotations differ from ours");
}

void MultiplyOurs(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    std::vector<KovexEngine::Matrix4x4> out(kPairs);
    RunRounds(state, out,
              [&](size_t i)
              { return KovexEngine::Matrix4x4_op_Multiply(nullptr, inputs.left[i], inputs.right[i], nullptr); });
    const std::vector<glm::mat4> a = GlmMatrices(inputs.left), b = GlmMatrices(inputs.right);
    for (int i = 0; i < kPairs; ++i)
    {
        const glm::mat4 product = a[size_t(i)] * b[size_t(i)];
        // Stricter than ==, since 0.0 and -0.0 differ here. A changed order of additions, or a
        // fused multiply-add on one side only, can alter the last bits and fail the case.
        if (std::memcmp(&product, &out[size_t(i)], sizeof product) != 0)
        {
            state.SkipWithError("a product differs from glm's");
            break;
        }
    }
}

void MultiplyGlm(benchmark::State& state)
{
    const Inputs& inputs = GetInputs();
    // Converted ahead of RunRounds, so the timed loop pays for the products alone.
    const std::vector<glm::mat4> a = GlmMatrices(inputs.left), b = GlmMatrices(inputs.right);
    std::vector<glm::mat4> out(kPairs);
    RunRounds(state, out, [&](size_t i) { return a[i] * b[i]; });
    for (int i = 0; i < kPairs; ++i)
    {
        const KovexEngine::Matrix4x4 ours =
            KovexEngine::Matrix4x4_op_Multiply(nullptr, inputs.left[size_t(i)], inputs.right[size_t(i)], nullptr);
        if (std::memcmp(&ours, &out[size_t(i)], sizeof ours) != 0)
        {
            state.SkipWithError("a product differs from ours");
            break;
        }
    }
}
}

BENCHMARK(RotateOurs)->Name("QuaternionRotateVector/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RotateGlm)->Name("QuaternionRotateVector/glm")->Unit(benchmark::kMillisecond);
BENCHMARK(RotateSharedOurs)->Name("QuaternionRotateVectorsOneRotation/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(RotateSharedGlm)->Name("QuaternionRotateVectorsOneRotation/glm")->Unit(benchmark::kMillisecond);
// The names of a pair differ only after the slash.
BENCHMARK(MultiplyOurs)->Name("Matrix4x4Multiply/ours")->Unit(benchmark::kMillisecond);
BENCHMARK(MultiplyGlm)->Name("Matrix4x4Multiply/glm")->Unit(benchmark::kMillisecond);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
