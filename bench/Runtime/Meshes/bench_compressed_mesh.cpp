// Decoding a compressed mesh of 100,000 vertices (positions, normals,
// tangents, colours, one texture set, four-bone skin; level 2) into a mesh,
// as a load does. The time per decode and the vertices per second are
// printed; nothing on this machine decodes the format to compare with, so
// the mesh the last timed decode left is held against the values that were
// packed: every channel within its quantisation step, the skin and the
// indices exactly.
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Meshes/CompressedMesh.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "bench/support/LastIteration.h"
#include "bench/support/RatioReporter.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace
{
constexpr uint32_t kVertices = 100000;

// The values a mesh is packed from.
struct Source
{
    std::vector<float> positions, directions, uvs, colors;
    std::vector<uint32_t> normalSigns, tangentSigns, weights, bones;
    std::vector<uint16_t> triangles;
    MeshCompressionSettings level = GetMeshCompressionSettings(2);

    Source()
        : positions(kVertices * 3), directions(kVertices * 2), uvs(kVertices * 2), colors(kVertices * 4),
          normalSigns(kVertices), tangentSigns(kVertices * 2), triangles(kVertices * 3)
    {
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(-1, 1), unit(0, 1);
        for (float& f : positions)
            f = value(random) * 10;
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            const float angle = unit(random) * 6.28f;
            directions[v * 2] = std::cos(angle) * 0.7f;
            directions[v * 2 + 1] = std::sin(angle) * 0.7f;
            normalSigns[v] = v & 1;
            tangentSigns[v * 2] = (v >> 1) & 1;
            tangentSigns[v * 2 + 1] = 1;
            weights.insert(weights.end(), {15, 8, 4});
            bones.insert(bones.end(), {v % 60, (v + 1) % 60, (v + 2) % 60, (v + 3) % 60});
        }
        for (float& f : uvs)
            f = unit(random);
        for (float& f : colors)
            f = unit(random);
        for (size_t i = 0; i < triangles.size(); ++i)
            triangles[i] = uint16_t(i % 65535);
    }
};

const Source& TheSource()
{
    static const Source source;
    return source;
}

// Writes the packed form directly: a mesh holds at most 65,535 vertices
// through its setters, the packed form does not.
CompressedMesh MakeForm(const Source& source)
{
    const MeshCompressionSettings& level = source.level;
    CompressedMesh form;
    form.m_Vertices.PackFloats(source.positions.data(), 3, 12, int(kVertices), level.vertexBits, false);
    form.m_Normals.PackFloats(source.directions.data(), 2, 8, int(kVertices), level.normalBits, false);
    form.m_NormalSigns.PackInts(source.normalSigns.data(), kVertices);
    form.m_Tangents.PackFloats(source.directions.data(), 2, 8, int(kVertices), level.normalBits, false);
    form.m_TangentSigns.PackInts(source.tangentSigns.data(), kVertices * 2);
    form.m_UV.PackFloats(source.uvs.data(), int(source.uvs.size()), 0, 1, level.uvBits, true);
    form.m_UVInfo = 0x5;
    form.m_FloatColors.PackFloats(source.colors.data(), 4, 16, int(kVertices), level.colorBits, false);
    form.m_Weights.PackInts(source.weights.data(), uint32_t(source.weights.size()));
    form.m_BoneIndices.PackInts(source.bones.data(), uint32_t(source.bones.size()));
    form.m_Triangles.PackInts(source.triangles.data(), uint32_t(source.triangles.size()));
    return form;
}

// One quantisation step of `bits` over [lowest, highest].
float Step(float lowest, float highest, int bits)
{
    return (highest - lowest) / float((1 << bits) - 1);
}

// `dimension` floats of each vertex of a channel, against the source's within
// `tolerance`.
bool ChannelMatches(const Mesh& mesh, int channel, int dimension, const std::vector<float>& expected, float tolerance)
{
    uint32_t stride = 0;
    const uint8_t* p = mesh.GetChannelBegin(channel, kChannelFormatFloat, dimension, stride);
    for (uint32_t v = 0; p != nullptr && v < kVertices; ++v, p += stride)
    {
        float got[4];
        std::memcpy(got, p, size_t(dimension) * 4);
        for (int k = 0; k < dimension; ++k)
            if (!(std::fabs(got[k] - expected[size_t(v) * size_t(dimension) + size_t(k)]) <= tolerance))
                return false;
    }
    return p != nullptr;
}

// A direction's x and y within a step, its z rebuilt from them with the
// sign its bit gives (set: positive); a tangent's fourth value is its
// second bit's sign.
bool DirectionsMatch(const Mesh& mesh, bool tangent, const Source& source)
{
    const int channel = tangent ? kShaderChannelTangent : kShaderChannelNormal;
    const int dimension = tangent ? 4 : 3;
    const float tolerance = Step(-0.7f, 0.7f, source.level.normalBits);
    auto sign = [](uint32_t bit) { return bit != 0 ? 1.0f : -1.0f; };
    uint32_t stride = 0;
    const uint8_t* p = mesh.GetChannelBegin(channel, kChannelFormatFloat, dimension, stride);
    for (uint32_t v = 0; p != nullptr && v < kVertices; ++v, p += stride)
    {
        float got[4];
        std::memcpy(got, p, size_t(dimension) * 4);
        const float x = source.directions[v * 2], y = source.directions[v * 2 + 1];
        const float z =
            std::sqrt(1 - x * x - y * y) * sign(tangent ? source.tangentSigns[v * 2] : source.normalSigns[v]);
        if (!(std::fabs(got[0] - x) <= tolerance && std::fabs(got[1] - y) <= tolerance &&
              std::fabs(got[2] - z) <= 2 * tolerance))
            return false;
        if (tangent && got[3] != sign(source.tangentSigns[v * 2 + 1]))
            return false;
    }
    return p != nullptr;
}

// Empty when the decoded mesh holds the source's values.
const char* MeshMatchesSource(const Mesh& mesh, const Source& source)
{
    const MeshCompressionSettings& level = source.level;
    if (!ChannelMatches(mesh, kShaderChannelVertex, 3, source.positions, Step(-10, 10, level.vertexBits)))
        return "a position differs from the one packed";
    if (!ChannelMatches(mesh, kShaderChannelTexCoord0, 2, source.uvs, Step(0, 1, level.uvBits)))
        return "a texture coordinate differs from the one packed";
    if (!DirectionsMatch(mesh, false, source))
        return "a normal differs from the one packed";
    if (!DirectionsMatch(mesh, true, source))
        return "a tangent differs from the one packed";
    uint32_t stride = 0;
    const uint8_t* colour = mesh.GetChannelBegin(kShaderChannelColor, kChannelFormatColor, 4, stride);
    const float colourTolerance = Step(0, 1, level.colorBits) + 1.0f / 255;
    for (uint32_t v = 0; colour != nullptr && v < kVertices; ++v, colour += stride)
        for (int k = 0; k < 4; ++k)
            if (!(std::fabs(float(colour[k]) / 255 - source.colors[v * 4 + uint32_t(k)]) <= colourTolerance))
                return "a colour differs from the one packed";
    if (colour == nullptr)
        return "the mesh has no colours";
    const dynamic_array<BoneInfluence>& skin = mesh.GetSkin();
    for (uint32_t v = 0; v < kVertices; ++v)
    {
        // Weights in 31sts; the fourth is what the first three leave.
        const float weights[4] = {15 / 31.0f, 8 / 31.0f, 4 / 31.0f, 4 / 31.0f};
        for (int k = 0; k < 4; ++k)
            if (skin[v].boneIndex[k] != int32_t(source.bones[v * 4 + uint32_t(k)]) ||
                std::fabs(skin[v].weight[k] - weights[k]) > 1e-6f)
                return "a bone influence differs from the one packed";
    }
    const dynamic_array<uint8_t>& indices = mesh.GetIndexBuffer();
    if (indices.size() != source.triangles.size() * 2 ||
        std::memcmp(indices.data(), source.triangles.data(), indices.size()) != 0)
        return "the indices differ from the ones packed";
    return nullptr;
}

void StartEngine()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    Thread::SetMainThreadID();
    GetMemoryManager().ThreadInitialize();
    RunInitCallbacks();
    ObjectModelStartupHooks hooks;
    hooks.registerClassList = &RegisterAllClasses;
    hooks.registerClasses = &RegisterMeshClasses;
    InitializeObjectModel(hooks);
}

void DecompressMesh(benchmark::State& state)
{
    StartEngine();
    static const CompressedMesh form = MakeForm(TheSource());
    auto newMesh = []
    { return static_cast<Mesh*>(Object::Produce(kClassMesh, 0, MemLabel::BaseObject, kCreateObjectDefault)); };
    Mesh* mesh = newMesh();
    bool decoded = true;
    // The last decode goes into a fresh mesh, as the first did, so one that
    // wrote nothing cannot pass on the decode before it.
    RunSpoilingBeforeLast(
        state,
        [&]
        {
            decoded = form.Decompress(*mesh) && mesh->GetVertexCount() == kVertices &&
                      mesh->GetSkin().size() == kVertices && decoded;
            benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
        },
        [&]
        {
            DestroySingleObject(mesh);
            mesh = newMesh();
        });
    if (!decoded)
        state.SkipWithError("the form did not decode to its vertices");
    else if (const char* error = MeshMatchesSource(*mesh, TheSource()))
        state.SkipWithError(error);
    state.SetItemsProcessed(state.iterations() * kVertices);
    DestroySingleObject(mesh);
}
}

BENCHMARK(DecompressMesh)->Name("DecompressMesh100k")->Unit(benchmark::kMillisecond);

BENCH_MAIN_WITH_RATIOS()
