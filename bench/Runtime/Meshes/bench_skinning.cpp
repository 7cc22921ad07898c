// Skinning 100,000 vertices (position, normal, tangent; 40 bytes each) by
// four bones each through the vectorised kernel, beside a plain scalar loop
// that blends the four bone matrices and transforms the same channels.
// Each side's output is checked against the scalar loop's after timing; a
// difference fails the run.
//
// What bounds the ratio (callgrind, x86-64): the compiler vectorises the
// scalar loop's blend of the four bone matrices by itself, four lanes wide
// (SSE2, the build's baseline), about 160 instructions a vertex. The
// kernel's SSE2 form spends the same 16 multiplies, 12 adds and 16 loads on
// that blend (about 106 a vertex in all); where the processor has AVX the
// kernel blends eight lanes at a time with the loads folded into the
// multiplies and transforms two vertices at a time, eight lanes wide
// (about 55 a vertex), the bytes unchanged.
#include "Runtime/Meshes/VectorKernels.h"
#include "bench/support/RatioReporter.h"

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr int kVertices = 100000;
constexpr int kBones = 64;
constexpr int kFloatsPerVertex = 10;

struct Scene
{
    std::vector<float> input;
    std::vector<BoneWeights4> influences;
    std::vector<Matrix4x4f> poses;

    Scene() : input(size_t(kVertices) * kFloatsPerVertex), influences(kVertices), poses(kBones)
    {
        std::mt19937 random(3);
        std::uniform_real_distribution<float> value(-1, 1);
        std::uniform_int_distribution<int> bone(0, kBones - 1);
        for (float& f : input)
            f = value(random);
        for (BoneWeights4& influence : influences)
        {
            float sum = 0;
            for (int k = 0; k < 4; ++k)
            {
                influence.weight[k] = value(random) + 1.5f;
                sum += influence.weight[k];
                influence.boneIndex[k] = bone(random);
            }
            for (float& w : influence.weight)
                w /= sum;
        }
        for (Matrix4x4f& pose : poses)
            for (float& e : pose.m_Data)
                e = value(random);
    }
};

const Scene& GetScene()
{
    static const Scene scene;
    return scene;
}

// What a user would write without the kernels.
void ScalarSkin(const Scene& scene, float* output)
{
    for (int v = 0; v < kVertices; ++v)
    {
        const BoneWeights4& influence = scene.influences[size_t(v)];
        float m[16];
        for (int e = 0; e < 16; ++e)
        {
            float sum = scene.poses[size_t(influence.boneIndex[0])].m_Data[e] * influence.weight[0];
            for (int k = 1; k < 4; ++k)
                sum = sum + scene.poses[size_t(influence.boneIndex[k])].m_Data[e] * influence.weight[k];
            m[e] = sum;
        }
        const float* in = scene.input.data() + size_t(v) * kFloatsPerVertex;
        float* out = output + size_t(v) * kFloatsPerVertex;
        for (int r = 0; r < 3; ++r)
        {
            out[r] = ((m[r] * in[0] + m[4 + r] * in[1]) + m[8 + r] * in[2]) + m[12 + r];
            out[3 + r] = (m[r] * in[3] + m[4 + r] * in[4]) + m[8 + r] * in[5];
            out[6 + r] = (m[r] * in[6] + m[4 + r] * in[7]) + m[8 + r] * in[8];
        }
        out[9] = in[9];
    }
}

void KernelSkin(const Scene& scene, float* output)
{
    const uint8_t* input = reinterpret_cast<const uint8_t*>(scene.input.data());
    SkinVerticesVectorised[2][kSkinPositionNormalTangent](scene.poses.data(), input,
                                                          input + size_t(kVertices) * kFloatsPerVertex * 4,
                                                          scene.influences.data(), reinterpret_cast<uint8_t*>(output));
}

// The scalar loop's bytes, the output both sides must write.
const std::vector<float>& Reference()
{
    static const std::vector<float> reference = []
    {
        std::vector<float> bytes(size_t(kVertices) * kFloatsPerVertex);
        ScalarSkin(GetScene(), bytes.data());
        return bytes;
    }();
    return reference;
}

// Times skin(scene, output) and then checks the output of the last timed
// run against the scalar loop's: a side that wrote other bytes fails.
template <class Skin>
void Run(benchmark::State& state, Skin skin)
{
    const std::vector<float>& reference = Reference();
    std::vector<float> output(reference.size());
    for (auto _ : state)
    {
        skin(GetScene(), output.data());
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    if (std::memcmp(output.data(), reference.data(), output.size() * 4) != 0)
        state.SkipWithError("the output differs from the scalar loop's");
    state.SetItemsProcessed(state.iterations() * kVertices);
}

void Skin4Bones_ours(benchmark::State& state)
{
    Run(state, KernelSkin);
}

void Skin4Bones_scalar(benchmark::State& state)
{
    Run(state, ScalarSkin);
}
}

BENCHMARK(Skin4Bones_ours)->Name("Skin4Bones/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(Skin4Bones_scalar)->Name("Skin4Bones/scalar")->Unit(benchmark::kMicrosecond);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED()
