// A frame's dynamic batching: 2,000 mesh renderers of a 24-vertex box
// (position, normal, one texture coordinate; 36 indices) each under its own
// world matrix, drawn through the mesh renderers' multi-node path into the
// device's dynamic vertex buffer. Beside it, a plain loop with glm writes the
// same output: positions through the 4x4 matrix, normals through its 3x3
// part, texture coordinates copied, indices offset per mesh. Each side
// writes a frame's chunks one after another into its block, so the block
// holds the whole frame afterwards. Before timing, every chunk of both is
// compared (vertices within 1e-4, indices exactly); after each side's timed
// loop, every chunk its last timed frame wrote is compared in the same way
// with the other side's chunks from before timing. A difference fails the run.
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

// Where one run of batched geometry was written in a block.
struct ChunkSpan
{
    size_t vertexOffset, vertexCount, indexOffset, indexCount;
};

// The chunks of a frame, copied out of the block they were written into.
std::vector<Chunk> CopyChunks(const std::vector<ChunkSpan>& spans, const uint8_t* vertices, const uint16_t* indices)
{
    std::vector<Chunk> chunks;
    for (const ChunkSpan& span : spans)
    {
        const float* first = reinterpret_cast<const float*>(vertices + span.vertexOffset * kStride);
        chunks.push_back({{first, first + span.vertexCount * kStride / 4},
                          {indices + span.indexOffset, indices + span.indexOffset + span.indexCount}});
    }
    return chunks;
}

// Hands out a frame's chunks one after another from one preallocated block
// and draws nothing; notes where each released chunk lies.
class BenchDynamicVBO : public DynamicVBO
{
public:
    BenchDynamicVBO() : vertices(4u << 20), indices(1u << 18) {}
    bool GetChunk(uint32_t stride, uint32_t maxVertices, uint32_t maxIndices, int,
                  DynamicVBOChunkHandle* chunk) override
    {
        if (static_cast<size_t>(stride) * maxVertices > vertices.size() || maxIndices > indices.size())
            return false;
        if ((vertexAt + maxVertices) * stride > vertices.size() || indexAt + maxIndices > indices.size())
            vertexAt = indexAt = 0; // a frame that overflows the block starts it again
        chunk->vertexPointer = vertices.data() + vertexAt * stride;
        chunk->indexPointer = indices.data() + indexAt;
        chunk->id = AllocateChunkHandle();
        return true;
    }
    void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t v, uint32_t i) override
    {
        (void)chunk;
        vertexCount += v;
        indexCount += i;
        spans.push_back({vertexAt, v, indexAt, i});
        vertexAt += v;
        indexAt += i;
    }
    // Before a frame: its chunks start the block again.
    void NewFrame()
    {
        spans.clear();
        vertexAt = indexAt = 0;
    }
    std::vector<Chunk> Frame() const { return CopyChunks(spans, vertices.data(), indices.data()); }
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
    size_t vertexAt = 0, indexAt = 0;
    std::vector<ChunkSpan> spans;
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
    std::vector<ChunkSpan> spans;
    size_t runVertex = 0, runIndex = 0; // where the current run starts

    void Flush(uint32_t vertexAt, uint32_t indexAt)
    {
        if (indexAt == runIndex)
            return;
        spans.push_back({runVertex, vertexAt - runVertex, runIndex, indexAt - runIndex});
        runVertex = vertexAt;
        runIndex = indexAt;
    }

    void Run(const Scene& scene)
    {
        spans.clear();
        runVertex = runIndex = 0;
        uint32_t vertexAt = 0, indexAt = 0;
        for (const BatchNode& node : scene.nodes)
        {
            if (indexAt - runIndex + kMeshIndices > 32000)
                Flush(vertexAt, indexAt);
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
                indices[indexAt + i] = static_cast<uint16_t>(scene.indices[i] + vertexAt - runVertex);
            vertexAt += kMeshVertices;
            indexAt += kMeshIndices;
        }
        Flush(vertexAt, indexAt);
    }
    std::vector<Chunk> Frame() const { return CopyChunks(spans, vertices.data(), indices.data()); }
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
bool SameChunks(const std::vector<Chunk>& ours, const std::vector<Chunk>& theirs, uint64_t draws)
{
    double worst = 0;
    bool sameShape = ours.size() == theirs.size() && draws == ours.size() && !ours.empty();
    size_t differingIndices = 0;
    for (size_t c = 0; sameShape && c < ours.size(); ++c)
    {
        sameShape =
            ours[c].vertices.size() == theirs[c].vertices.size() && ours[c].indices.size() == theirs[c].indices.size();
        for (size_t i = 0; sameShape && i < ours[c].vertices.size(); ++i)
            worst = std::max(worst, static_cast<double>(fabsf(ours[c].vertices[i] - theirs[c].vertices[i])));
        for (size_t i = 0; sameShape && i < ours[c].indices.size(); ++i)
            differingIndices += ours[c].indices[i] != theirs[c].indices[i];
    }
    std::printf("check: %zu chunks ours, %zu glm, %llu draws; worst vertex difference %g, %zu indices differ\n",
                ours.size(), theirs.size(), static_cast<unsigned long long>(draws), worst, differingIndices);
    return sameShape && worst <= 1e-4 && differingIndices == 0;
}

// Each side's chunks of one frame drawn before timing.
std::vector<Chunk> g_OursBefore, g_TheirsBefore;

bool SameOutput()
{
    static const bool same = []
    {
        Scene scene;
        BenchDevice device;
        device.Chunks().NewFrame();
        DrawBatchedNodes(device, scene.pass, scene.nodes.data(), kRenderers);
        g_OursBefore = device.Chunks().Frame();
        GlmBatcher peer;
        peer.Run(scene);
        g_TheirsBefore = peer.Frame();
        return SameChunks(g_OursBefore, g_TheirsBefore, device.Chunks().draws);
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
        device.Chunks().NewFrame();
        DrawBatchedNodes(device, scene.pass, scene.nodes.data(), kRenderers);
        benchmark::DoNotOptimize(device.Chunks().vertices.data());
        benchmark::ClobberMemory();
    }
    if (!SameChunks(device.Chunks().Frame(), g_TheirsBefore, g_TheirsBefore.size()))
        state.SkipWithError("the last timed frame's batches differ from the glm loop's");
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
    if (!SameChunks(g_OursBefore, peer.Frame(), g_OursBefore.size()))
        state.SkipWithError("the glm loop's last timed frame differs from dynamic batching's");
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
}

BENCHMARK(DynamicBatchingOurs)->Name("DynamicBatching/ours")->Unit(benchmark::kMicrosecond);
BENCHMARK(DynamicBatchingGlm)->Name("DynamicBatching/glm")->Unit(benchmark::kMicrosecond);

BENCH_MAIN_WITH_RATIOS_INTERLEAVED();
