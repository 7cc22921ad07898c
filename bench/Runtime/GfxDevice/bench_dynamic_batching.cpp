// A frame's dynamic batching: 2,000 mesh renderers of a 24-vertex box
// (position, normal, one texture coordinate; 36 indices) each under its own
// world matrix, drawn through the mesh renderers' multi-node path into the
// device's dynamic vertex buffer. Beside it, a plain loop with glm writes the
// same output: positions through the 4x4 matrix, normals through its 3x3
// part, texture coordinates copied, indices offset per mesh. Before timing,
// every chunk of both is compared (vertices within 1e-4, indices exactly),
// and a difference fails the run.
//
// Where the instructions go (callgrind, x86-64): the glm loop, which the
// compiler vectorises four vertices at a time, about 926 a node. Ours about
// 708: 19 a vertex in the transform where the processor has AVX (position
// and normal in one pair of 256-bit lanes; 27 with SSE2 only), then the
// device's batching call with its index copy (about 160) and the run's own
// walk over the nodes (about 75).
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/DynamicBatching.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "bench/support/RatioReporter.h"

#include <glm/glm.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
constexpr int kRenderers = 2000;
constexpr int kMeshVertices = 24;
constexpr int kMeshIndices = 36;
constexpr int kStride = 32;
constexpr uint32_t kChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0);

// One run of batched geometry: what a chunk held when it was drawn.
struct Chunk
{
    std::vector<float> vertices;
    std::vector<uint16_t> indices;
};

// Hands out chunks from one preallocated block and draws nothing; keeps a
// copy of each released chunk when asked to.
class BenchDynamicVBO : public DynamicVBO
{
public:
    BenchDynamicVBO() : vertices(4u << 20), indices(1u << 18) {}
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int,
                  DynamicVBOChunkHandle* chunk) override
    {
        if (static_cast<size_t>(stride) * maxVertices > vertices.size() || maxIndices > indices.size())
            return false;
        chunk->vertexPointer = vertices.data();
        chunk->indexPointer = indices.data();
        chunk->id = AllocateChunkHandle();
        return true;
    }
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t v, uint32_t i) override
    {
        vertexCount += v;
        indexCount += i;
        if (record == nullptr)
            return;
        const float* first = static_cast<const float*>(chunk.vertexPointer);
        const uint16_t* firstIndex = static_cast<const uint16_t*>(chunk.indexPointer);
        record->push_back({{first, first + size_t(v) * kStride / 4}, {firstIndex, firstIndex + i}});
    }
    void DrawChunk(const DynamicVBOChunkHandle&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                   const DrawBuffersRange*) override
    {
        ++draws;
    }

    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint64_t vertexCount = 0;
    uint64_t indexCount = 0;
    uint64_t draws = 0;
    std::vector<Chunk>* record = nullptr;
};

class BenchDevice : public NullGfxDevice
{
public:
    DynamicVBO* CreateDynamicVBO() override { return KOVEX_NEW(BenchDynamicVBO, MemLabel::GfxDevice)(); }
    BenchDynamicVBO& Chunks() { return static_cast<BenchDynamicVBO&>(GetDynamicVBO()); }
};

struct Scene
{
    std::vector<float> vertexData;
    std::vector<uint16_t> indices;
    BatchSubMesh sub;
    BatchGeometry mesh;
    std::vector<BatchNode> nodes;
    BatchPass pass;

    Scene()
    {
        for (int v = 0; v < kMeshVertices; ++v)
        {
            const float f = static_cast<float>(v);
            const float values[8] = {sinf(f), cosf(f), f * 0.1f, 0, 1, 0, f / 24, 1 - f / 24};
            vertexData.insert(vertexData.end(), values, values + 8);
        }
        for (int i = 0; i < kMeshIndices; ++i)
            indices.push_back(static_cast<uint16_t>((i * 5) % kMeshVertices));
        sub.topology = kPrimitiveTriangles;
        sub.indexCount = kMeshIndices;
        sub.vertexCount = kMeshVertices;
        mesh.vertices.data = reinterpret_cast<const uint8_t*>(vertexData.data());
        mesh.vertices.layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        mesh.vertices.layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
        mesh.vertices.layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 24, kChannelFormatFloat, 2};
        mesh.vertices.streamStrides[0] = kStride;
        mesh.vertices.vertexCount = kMeshVertices;
        mesh.indices = indices.data();
        mesh.subMeshes = &sub;
        mesh.subMeshCount = 1;
        mesh.channelMask = kChannels;
        mesh.vertexBuffer = reinterpret_cast<VertexBuffer*>(&mesh); // never read: no mesh is drawn alone
        for (int r = 0; r < kRenderers; ++r)
        {
            BatchNode node;
            node.mesh = &mesh;
            const float a = static_cast<float>(r) * 0.01f;
            node.worldMatrix.SetTranslate(Vector3f(static_cast<float>(r % 50), static_cast<float>(r / 50), 2.0f));
            node.worldMatrix.Get(0, 0) = cosf(a);
            node.worldMatrix.Get(0, 1) = -sinf(a);
            node.worldMatrix.Get(1, 0) = sinf(a);
            node.worldMatrix.Get(1, 1) = cosf(a);
            nodes.push_back(node);
        }
        pass.shaderChannelMask = kChannels;
        for (int c : {0, 1, 3})
            pass.channels.Bind(c, c);
    }
};

// The peer: the same output with glm, in the same runs of at most 32,000
// indices the batching rules give.
struct GlmBatcher
{
    std::vector<uint8_t> vertices = std::vector<uint8_t>(4u << 20);
    std::vector<uint16_t> indices = std::vector<uint16_t>(1u << 18);
    std::vector<Chunk>* record = nullptr;

    void Flush(uint32_t vertexCount, uint32_t indexCount)
    {
        if (record == nullptr || indexCount == 0)
            return;
        const float* first = reinterpret_cast<const float*>(vertices.data());
        record->push_back(
            {{first, first + size_t(vertexCount) * kStride / 4}, {indices.data(), indices.data() + indexCount}});
    }

    void Run(const Scene& scene)
    {
        uint32_t vertexAt = 0, indexAt = 0;
        for (const BatchNode& node : scene.nodes)
        {
            if (indexAt + kMeshIndices > 32000)
            {
                Flush(vertexAt, indexAt);
                vertexAt = indexAt = 0;
            }
            glm::mat4 m;
            for (int c = 0; c < 4; ++c)
                for (int r = 0; r < 4; ++r)
                    m[c][r] = node.worldMatrix.Get(r, c);
            const glm::mat3 n(m);
            const float* in = scene.vertexData.data();
            float* out = reinterpret_cast<float*>(vertices.data() + static_cast<size_t>(vertexAt) * kStride);
            for (int v = 0; v < kMeshVertices; ++v, in += 8, out += 8)
            {
                const glm::vec4 p = m * glm::vec4(in[0], in[1], in[2], 1.0f);
                const glm::vec3 q = n * glm::vec3(in[3], in[4], in[5]);
                out[0] = p.x;
                out[1] = p.y;
                out[2] = p.z;
                out[3] = q.x;
                out[4] = q.y;
                out[5] = q.z;
                out[6] = in[6];
                out[7] = in[7];
            }
            for (int i = 0; i < kMeshIndices; ++i)
                indices[indexAt + i] = static_cast<uint16_t>(scene.indices[i] + vertexAt);
            vertexAt += kMeshVertices;
            indexAt += kMeshIndices;
        }
        Flush(vertexAt, indexAt);
    }
};

struct BenchState
{
    BenchState()
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
    }
};

// Every chunk of ours beside the peer's: the same count, sizes and indices,
// and vertices within 1e-4.
bool SameOutput()
{
    static const bool same = []
    {
        Scene scene;
        BenchDevice device;
        std::vector<Chunk> ours, theirs;
        device.Chunks().record = &ours;
        DrawBatchedNodes(device, scene.pass, scene.nodes.data(), kRenderers);
        device.Chunks().record = nullptr;
        GlmBatcher peer;
        peer.record = &theirs;
        peer.Run(scene);
        double worst = 0;
        bool sameShape = ours.size() == theirs.size() && device.Chunks().draws == ours.size() && !ours.empty();
        size_t differingIndices = 0;
        for (size_t c = 0; sameShape && c < ours.size(); ++c)
        {
            sameShape = ours[c].vertices.size() == theirs[c].vertices.size() &&
                        ours[c].indices.size() == theirs[c].indices.size();
            for (size_t i = 0; sameShape && i < ours[c].vertices.size(); ++i)
                worst = std::max(worst, static_cast<double>(fabsf(ours[c].vertices[i] - theirs[c].vertices[i])));
            for (size_t i = 0; sameShape && i < ours[c].indices.size(); ++i)
                differingIndices += ours[c].indices[i] != theirs[c].indices[i];
        }
        std::printf("check: %zu chunks ours, %zu glm, %llu draws; worst vertex difference %g, %zu indices differ\n",
                    ours.size(), theirs.size(), static_cast<unsigned long long>(device.Chunks().draws), worst,
                    differingIndices);
        return sameShape && worst <= 1e-4 && differingIndices == 0;
    }();
    return same;
}

void DynamicBatchingOurs(benchmark::State& state)
{
    static BenchState start;
    if (!SameOutput())
    {
        state.SkipWithError("dynamic batching output differs from the glm loop");
        return;
    }
    Scene scene;
    BenchDevice device;
    for (auto _ : state)
    {
        DrawBatchedNodes(device, scene.pass, scene.nodes.data(), kRenderers);
        benchmark::DoNotOptimize(device.Chunks().vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

void DynamicBatchingGlm(benchmark::State& state)
{
    static BenchState start;
    if (!SameOutput())
    {
        state.SkipWithError("the glm loop's output differs from dynamic batching");
        return;
    }
    Scene scene;
    GlmBatcher peer;
    for (auto _ : state)
    {
        peer.Run(scene);
        benchmark::DoNotOptimize(peer.vertices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
}

BENCHMARK(DynamicBatchingOurs)->Name("DynamicBatching/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(DynamicBatchingGlm)->Name("DynamicBatching/glm")->Unit(benchmark::kMicrosecond);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED();
