// Run-building of mesh renderers and the device's dynamic batching.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "Runtime/GfxDevice/DynamicBatching.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
// Positions (float3) and one texture coordinate (float2) in one stream.
struct TestMesh
{
    // Five floats a vertex: vertex v sits at (v, 0, 0) with the coordinate (0.5, 0.25), 20 bytes
    // in all.
    std::vector<float> vertexData;
    std::vector<uint16_t> indices;
    BatchSubMesh sub;
    // Points into the vectors and the submesh of the same object, so a TestMesh must not be copied
    // or moved once filled; MakeMesh hands it out by unique_ptr for that reason.
    BatchGeometry mesh;
    // Not released with the struct: each test deletes it through its device, and just once where
    // meshes share it.
    VertexBuffer* buffer = nullptr;
};

const uint32_t kTestMeshChannels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);

// Builds a mesh whose indices count up through its vertices and start over at the end. Passing a
// shared buffer puts several meshes on the same vertex buffer, as the static batching test needs;
// otherwise each gets its own.
std::unique_ptr<TestMesh> MakeMesh(RecordingGfxDevice& device, uint32_t vertexCount, int topology, uint32_t indexCount,
                                   VertexBuffer* sharedBuffer = nullptr)
{
    auto m = std::make_unique<TestMesh>();
    for (uint32_t v = 0; v < vertexCount; ++v)
        for (float f : {static_cast<float>(v), 0.0f, 0.0f, 0.5f, 0.25f})
            m->vertexData.push_back(f);
    // The inner choice avoids a modulo by zero for a mesh without vertices.
    for (uint32_t i = 0; i < indexCount; ++i)
        m->indices.push_back(static_cast<uint16_t>(i % (vertexCount ? vertexCount : 1)));
    m->sub.topology = topology;
    m->sub.indexCount = indexCount;
    m->sub.vertexCount = vertexCount;
    // Taken only after the loops above, since push_back may move the storage.
    m->mesh.vertices.data = reinterpret_cast<const uint8_t*>(m->vertexData.data());
    // The fields are stream, byte offset, format and dimension: three floats at 0, then two floats
    // at 12, giving the stride of 20.
    m->mesh.vertices.layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    m->mesh.vertices.layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
    m->mesh.vertices.streamStrides[0] = 20;
    m->mesh.vertices.vertexCount = vertexCount;
    m->mesh.indices = m->indices.data();
    m->mesh.subMeshes = &m->sub;
    m->mesh.subMeshCount = 1;
    m->mesh.channelMask = kTestMeshChannels;
    m->buffer = sharedBuffer != nullptr ? sharedBuffer : device.CreateVertexBuffer();
    m->mesh.vertexBuffer = m->buffer;
    return m;
}

// The node keeps a pointer to the mesh, which must therefore outlive it. A static batch index of 0
// leaves the node to dynamic batching; the static test passes 1.
BatchNode NodeOf(const TestMesh& mesh, float x = 0, int staticBatch = 0)
{
    BatchNode node;
    node.mesh = &mesh.mesh;
    node.worldMatrix.SetTranslate(Vector3f(x, 0, 0));
    node.staticBatchIndex = staticBatch;
    return node;
}

// Binds each requested channel to the slot of the same number, so the mask and the bindings of the
// pass agree.
BatchPass PassUsing(uint32_t channels)
{
    BatchPass pass;
    pass.shaderChannelMask = channels;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (channels & (1u << c))
            pass.channels.Bind(c, c);
    return pass;
}
}

// The first three rows pin two separate limits. 301 vertices fail even with one channel, and 200
// vertices fail with five because 200 * 5 = 1000, while 300 * 3 = 900 still passes. The last two
// rows are small enough and fail on topology and on the node's flag alone.
TEST(DynamicBatching, EligibilityByVertexAndChannelCounts)
{
    RecordingGfxDevice device;
    const struct
    {
        uint32_t vertices;
        uint32_t channels;
        int topology;
        uint32_t flags;
        bool eligible;
    } cases[] = {
        {300, 0x0B, kPrimitiveTriangles, 0, true}, // 3 channels: 900
        {301, 0x01, kPrimitiveTriangles, 0, false},
        {200, 0x1F, kPrimitiveTriangles, 0, false}, // 5 channels: 1000
        {100, 0x09, kPrimitiveLineStrip, 0, false},
        {100, 0x09, kPrimitiveTriangles, kTransformNoDynamicBatching, false},
    };
    for (const auto& c : cases)
    {
        auto mesh = MakeMesh(device, c.vertices, c.topology, 30);
        BatchNode node = NodeOf(*mesh);
        node.transformFlags = c.flags;
        EXPECT_EQ(IsDynamicBatchEligible(node, c.channels), c.eligible) << c.vertices << " " << c.channels;
        device.DeleteBuffer(mesh->buffer);
    }
    // An odd strip repeats its last index when it is copied, so the room it needs is 32000
    // indices, and that is what the limit is held against.
    auto big = MakeMesh(device, 100, kPrimitiveTriangleStrip, 31999);
    EXPECT_FALSE(IsDynamicBatchEligible(NodeOf(*big), 0x09)); // 31999 + 1 for a strip
    device.DeleteBuffer(big->buffer);
    // Only the hole between bits 2 and 5 is filled, with bits 3 and 4; the missing bit 1 stays
    // out. The result is 0x3D.
    EXPECT_EQ(FillChannelGap(0x01 | 0x04 | 0x20), 0x01u | 0x04 | 0x08 | 0x10 | 0x20);
}

// Follows two triangles through the whole path: positions are moved into world space on the CPU,
// coordinates copied, and the second mesh's indices raised by the three vertices before it.
TEST(DynamicBatching, SmallMeshesAreTransformedIntoOneChunk)
{
    RecordingGfxDevice device;
    auto a = MakeMesh(device, 3, kPrimitiveTriangles, 3);
    auto b = MakeMesh(device, 3, kPrimitiveTriangles, 3);
    BatchNode nodes[] = {NodeOf(*a, 10), NodeOf(*b, 20)};
    DrawBatchedNodes(device, PassUsing(kTestMeshChannels), nodes, 2);

    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    EXPECT_TRUE(draw.fromDynamicVBO);
    EXPECT_EQ(draw.stride, 20u);
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{0, 1, 2, 3, 4, 5}));
    float x[6];
    for (int v = 0; v < 6; ++v)
        memcpy(&x[v], draw.vertices.data() + 20 * v, 4);
    EXPECT_EQ(x[0], 10.0f);
    // Vertex 2 of the first mesh lies at x = 2 and its node at 10, hence 12; entry 3 is the second
    // mesh's vertex 0, moved to 20.
    EXPECT_EQ(x[2], 12.0f);
    EXPECT_EQ(x[3], 20.0f);
    float uv[2];
    // Vertex 4 is the middle one of the second mesh; its coordinate follows 12 bytes of position.
    memcpy(uv, draw.vertices.data() + 20 * 4 + 12, 8);
    EXPECT_EQ(uv[0], 0.5f);
    EXPECT_EQ(uv[1], 0.25f);
    const GfxFrameCounters& stats = device.GetFrameStats().counters;
    EXPECT_EQ(stats.drawCalls.calls, 1u);
    EXPECT_EQ(stats.drawCalls.batchedObjects, 2u);
    EXPECT_EQ(stats.drawCalls.primitives, 2u);
    EXPECT_EQ(stats.drawCalls.vertices, 6u);
    // The call must close the batch it opened, or later draws would still count as part of it.
    EXPECT_FALSE(device.IsDynamicBatchingActive());
    device.DeleteBuffer(a->buffer);
    device.DeleteBuffer(b->buffer);
}

// A link between strips is the last index written followed by the next strip's first one, which
// yields only triangles without area. The repeat after an odd strip keeps each following strip
// starting at an even place, here 4 + 2 = 6; from an odd place its triangles would turn the other
// way round.
TEST(DynamicBatching, StripsAreJoinedWithDegenerateIndices)
{
    uint16_t out[16] = {};
    const uint16_t first[] = {0, 1, 2};
    const uint16_t second[] = {5, 6, 7, 8};
    uint32_t n = CopyIndicesWithOffset(out, first, 0, 3, 0, 0, true);
    EXPECT_EQ(n, 4u); // odd: the last index repeats
    // Source vertex 5 becomes 3, so 5 to 8 turn into 3 to 6, and the link puts 2, 3 before them:
    // six indices written for four.
    n += CopyIndicesWithOffset(out + n, second, 0, 4, 5, 3, true);
    EXPECT_EQ(std::vector<uint16_t>(out, out + n), (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6}));
    uint16_t lists[4];
    const uint16_t triangles[] = {9, 9, 4, 5, 6};
    // The start is given in bytes: 4 bytes skip the two leading nines. The indices 4, 5, 6 then
    // lose the first vertex 4 and gain the new base 10.
    EXPECT_EQ(CopyIndicesWithOffset(lists, triangles, 4, 3, 4, 10, false), 3u);
    EXPECT_EQ(std::vector<uint16_t>(lists, lists + 3), (std::vector<uint16_t>{10, 11, 12}));
}

TEST(DynamicBatching, EveryStripOfARunReachesTheChunk)
{
    // Strips of 3 and 4 indices in every order: each batched strip after the
    // first adds two degenerate indices, an odd one repeats its last index,
    // and no mesh of the run may be left out of the draw.
    const struct
    {
        // Two strips of 3 need (3 + 1) + 2 + (3 + 1) = 10 indices, and a third adds 2 + 4 for 16.
        std::vector<uint32_t> lengths;
        std::vector<uint16_t> indices;
    } cases[] = {
        {{3, 3}, {0, 1, 2, 2, 2, 3, 3, 4, 5, 5}},
        {{3, 4}, {0, 1, 2, 2, 2, 3, 3, 4, 5, 6}},
        {{4, 3}, {0, 1, 2, 3, 3, 4, 4, 5, 6, 6}},
        {{3, 3, 3}, {0, 1, 2, 2, 2, 3, 3, 4, 5, 5, 5, 6, 6, 7, 8, 8}},
    };
    for (const auto& c : cases)
    {
        // A new device for each case, so that the single draw expected below is this case's own.
        RecordingGfxDevice device;
        std::vector<std::unique_ptr<TestMesh>> meshes;
        std::vector<BatchNode> nodes;
        for (uint32_t length : c.lengths)
        {
            // As many vertices as indices, so the strip counts 0, 1, 2 and the next mesh's base is
            // the sum of the lengths before it.
            meshes.push_back(MakeMesh(device, length, kPrimitiveTriangleStrip, length));
            nodes.push_back(NodeOf(*meshes.back()));
        }
        DrawBatchedNodes(device, PassUsing(kTestMeshChannels), nodes.data(), static_cast<int>(nodes.size()));
        ASSERT_EQ(device.Draws().size(), 1u) << c.lengths.size();
        EXPECT_TRUE(device.Draws()[0].fromDynamicVBO);
        EXPECT_EQ(device.Draws()[0].indices, c.indices) << c.lengths[0] << " " << c.lengths[1];
        EXPECT_EQ(device.GetFrameStats().counters.drawCalls.batchedObjects, c.lengths.size());
        for (auto& m : meshes)
            device.DeleteBuffer(m->buffer);
    }
}

// The vertex limit comes from the 16 bit indices of a chunk. What is left of a run after a break
// may be a single node, and that one is drawn from its own buffer instead of being transformed.
TEST(DynamicBatching, RunsBreakAtTheLimitsAndSingleNodesDrawAlone)
{
    RecordingGfxDevice device;
    std::vector<std::unique_ptr<TestMesh>> meshes;
    // 219 meshes of 300 vertices fill 65700 > 65535: the run stops at 218.
    std::vector<BatchNode> nodes;
    for (int i = 0; i < 219; ++i)
    {
        meshes.push_back(MakeMesh(device, 300, kPrimitiveTriangles, 3));
        nodes.push_back(NodeOf(*meshes.back()));
    }
    DrawBatchedNodes(device, PassUsing(kTestMeshChannels), nodes.data(), static_cast<int>(nodes.size()));
    ASSERT_EQ(device.Draws().size(), 2u);
    EXPECT_TRUE(device.Draws()[0].fromDynamicVBO);
    EXPECT_EQ(device.Draws()[0].ranges[0].vertexCount, 218u * 300);
    EXPECT_FALSE(device.Draws()[1].fromDynamicVBO); // the last node alone: drawn normally
    // One chunk for 219 nodes: the node left over never asks for dynamic memory.
    EXPECT_EQ(device.CallsNamed("GetChunk").size(), 1u);

    // A node that must not be batched breaks the run and is drawn alone.
    device.ClearDraws();
    // Nodes 0 and 1 still batch. Node 3 could be batched too but has no neighbour left after the
    // flagged one, so it goes alone and the draws come to three.
    BatchNode flagged[] = {nodes[0], nodes[1], nodes[2], nodes[3]};
    flagged[2].transformFlags = kTransformNoDynamicBatching;
    DrawBatchedNodes(device, PassUsing(kTestMeshChannels), flagged, 4);
    ASSERT_EQ(device.Draws().size(), 3u);
    EXPECT_TRUE(device.Draws()[0].fromDynamicVBO);
    EXPECT_FALSE(device.Draws()[1].fromDynamicVBO);
    EXPECT_FALSE(device.Draws()[2].fromDynamicVBO);
    for (auto& m : meshes)
        device.DeleteBuffer(m->buffer);
}

// Static meshes are already in one shared buffer, so a run is drawn as several index ranges with
// nothing transformed. The 400 vertices of each mesh would be too many for dynamic batching.
TEST(StaticBatching, RunsShareOneDrawAndSplitAtATopologyChange)
{
    RecordingGfxDevice device;
    VertexBuffer* combined = device.CreateVertexBuffer();
    auto a = MakeMesh(device, 400, kPrimitiveTriangles, 300, combined);
    auto b = MakeMesh(device, 400, kPrimitiveTriangles, 600, combined);
    auto c = MakeMesh(device, 400, kPrimitiveTriangleStrip, 90, combined);
    auto d = MakeMesh(device, 400, kPrimitiveQuads, 40, combined);
    // Quads are drawn through a separate triangle range: 40 indices are 10 quads, so 20 triangles
    // and 60 indices, found from index 1000 on. That range appears in the last expected draw, with
    // topology 0.
    d->sub.triangleIndexCount = 60;
    d->sub.triangleFirstIndex = 1000;
    // The second node's shift to x = 5 does not split the run; the first two nodes still share a
    // draw.
    BatchNode nodes[] = {NodeOf(*a, 0, 1), NodeOf(*b, 5, 1), NodeOf(*c, 0, 1), NodeOf(*d, 0, 1)};
    DrawBatchedNodes(device, PassUsing(kTestMeshChannels), nodes, 4);
    EXPECT_EQ(device.CallsNamed("DrawBuffers"),
              (std::vector<std::string>{
                  "DrawBuffers streams=1 indexed=0 [topology=0 first=0 indices=300 vertices=400] [topology=0 "
                  "first=0 indices=600 vertices=400]",
                  "DrawBuffers streams=1 indexed=0 [topology=1 first=0 indices=90 vertices=400]",
                  "DrawBuffers streams=1 indexed=0 [topology=0 first=1000 indices=60 vertices=400]"}));
    const GfxFrameCounters& stats = device.GetFrameStats().counters;
    EXPECT_EQ(stats.staticBatches.calls, 3u);
    EXPECT_EQ(stats.staticBatches.batchedObjects, 4u);
    // Lists count a third of their indices, 300 / 3 and 600 / 3; the strip counts 90 - 2; the
    // quads count their 60 / 3 triangles.
    EXPECT_EQ(stats.staticBatches.primitives, 100u + 200 + 88 + 20);
    // All four meshes hold this one buffer, so it is deleted once, not per mesh.
    device.DeleteBuffer(combined);
}

TEST(SpriteBatching, VerticesTakeTheColourAndIndicesTheOffset)
{
    // Position, normal, colour word, texture coordinate: 36 bytes.
    const uint32_t flags = 1u << 1;
    // Position and normal are there without any flag, 24 bytes. Bit 1 adds the colour word and one
    // coordinate, 4 + 8 bytes, and bit 7 another 16.
    ASSERT_EQ(SpriteBatchStride(flags), 36u);
    ASSERT_EQ(SpriteBatchStride(0), 24u);
    ASSERT_EQ(SpriteBatchStride(flags | (1u << 7)), 52u);
    // The seventh float fills the place of the colour word; its value does not matter, as the
    // colour passed to the call is written there.
    float source[2][9] = {{1, 2, 3, 0, 0, 1, 0, 0.5f, 0.75f}, {4, 5, 6, 0, 1, 0, 0, 1, 1}};
    const uint16_t indices[] = {0, 1, 1};
    uint8_t vertices[72];
    uint16_t out[3];
    // Both pointers are passed by reference and left behind the last element written, so the next
    // sprite can be appended directly. The checks after the call hold them to 2 * 36 bytes and 3
    // indices.
    uint8_t* vertexWrite = vertices;
    uint16_t* indexWrite = out;
    Matrix4x4f matrix;
    matrix.SetTranslate(Vector3f(10, 0, 0));
    // The final 40 is the number added to each index: 0, 1, 1 become 40, 41, 41.
    TransformAndCopySpriteBatch(vertexWrite, indexWrite, flags, matrix, reinterpret_cast<const uint8_t*>(source), 2,
                                indices, 3, 0xAABBCCDDu, 40);
    EXPECT_EQ(vertexWrite, vertices + 72);
    EXPECT_EQ(indexWrite, out + 3);
    EXPECT_EQ(std::vector<uint16_t>(out, out + 3), (std::vector<uint16_t>{40, 41, 41}));
    float second[9];
    // The second vertex starts at byte 36. Its x of 4 is moved by 10 to 14, and entries 4 and 7
    // are its normal's y and first coordinate.
    memcpy(second, vertices + 36, 36);
    EXPECT_EQ(second[0], 14.0f);
    EXPECT_EQ(second[4], 1.0f); // the normal is not moved by the translation
    uint32_t color;
    memcpy(&color, vertices + 24, 4);
    EXPECT_EQ(color, 0xAABBCCDDu);
    EXPECT_EQ(second[7], 1.0f);
}

// Uses a matrix whose turn and shift can be told apart, so a normal or tangent that wrongly took
// the shift would show at once.
TEST(DynamicBatching, TransformWritesEveryChannelAndNothingPastTheVertices)
{
    // Position, normal, a colour word, one float2 coordinate, tangent: 56 bytes.
    struct Source
    {
        float position[3], normal[3];
        uint32_t color;
        float uv[2];
        float tangent[4];
    };
    Source source[2] = {{{1, 2, 3}, {1, 0, 0}, 0x11223344u, {0.5f, 0.25f}, {0, 1, 0, -1}},
                        {{4, 5, 6}, {0, 0, 1}, 0x55667788u, {1, 2}, {1, 0, 0, 1}}};
    BatchVertexData data;
    data.data = reinterpret_cast<const uint8_t*>(source);
    data.layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    data.layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    data.layout.channels[kShaderChannelColor] = ChannelInfo{0, 24, kChannelFormatColor, 4};
    data.layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 28, kChannelFormatFloat, 2};
    data.layout.channels[kShaderChannelTangent] = ChannelInfo{0, 36, kChannelFormatFloat, 4};
    data.streamStrides[0] = sizeof(Source);
    data.vertexCount = 2;
    // Bits 0 to 3 and bit 7, the five channels laid out above.
    const uint32_t mask = 0x8F;
    // The packed output has the same size as the struct, which is what lets the bytes be copied
    // back into Source below.
    ASSERT_EQ(BatchVertexStride(data.layout, mask), sizeof(Source));

    // A quarter turn about z, then a move along x.
    Matrix4x4f matrix;
    // With the other entries left at identity, a point becomes (-y + 10, x, z): (1, 2, 3) goes to
    // (8, 1, 3).
    matrix.Get(0, 0) = 0;
    matrix.Get(0, 1) = -1;
    matrix.Get(1, 0) = 1;
    matrix.Get(1, 1) = 0;
    matrix.Get(0, 3) = 10;
    // The eight bytes past the second vertex keep the fill value unless a wide store runs over the
    // end.
    uint8_t out[2 * sizeof(Source) + 8];
    memset(out, 0xEE, sizeof(out));
    EXPECT_EQ(TransformBatchVertices(out, matrix, data, 0, 2, mask, 0), 2u);
    Source result[2];
    memcpy(result, out, sizeof(result));
    EXPECT_EQ(result[0].position[0], 8.0f); // -y + 10
    EXPECT_EQ(result[0].position[1], 1.0f); // x
    EXPECT_EQ(result[0].position[2], 3.0f);
    EXPECT_EQ(result[0].normal[1], 1.0f); // the x axis turned to y, not moved
    EXPECT_EQ(result[0].normal[0], 0.0f);
    EXPECT_EQ(result[1].color, 0x55667788u);
    EXPECT_EQ(result[1].uv[1], 2.0f);
    // A tangent's first three values are turned like a direction, (0, 1, 0) to (-1, 0, 0), while
    // the fourth is a sign and must pass through untouched.
    EXPECT_EQ(result[0].tangent[0], -1.0f); // y turned to -x
    EXPECT_EQ(result[0].tangent[3], -1.0f); // the handedness stays
    for (size_t i = 2 * sizeof(Source); i < sizeof(out); ++i)
        EXPECT_EQ(out[i], 0xEE) << i;
}

// The channels of each mask lie next to each other in the source, so one copy per vertex can carry
// them. The sizes run from 4 to 28 in steps of four.
TEST(DynamicBatching, TheColourAndCoordinateBlockIsCopiedWhateverItsSize)
{
    // Position, then a block of colour and coordinates of every size the
    // copy is fixed for and of one it is not (28 bytes).
    struct Case
    {
        uint32_t mask;
        uint32_t blockBytes;
    };
    const uint32_t colour = 1u << kShaderChannelColor, uv0 = 1u << kShaderChannelTexCoord0,
                   uv1 = 1u << kShaderChannelTexCoord1, uv2 = 1u << kShaderChannelTexCoord2;
    const Case cases[] = {{colour, 4},
                          {uv0, 8},
                          {colour | uv0, 12},
                          {uv0 | uv1, 16},
                          {colour | uv0 | uv1, 20},
                          {uv0 | uv1 | uv2, 24},
                          {colour | uv0 | uv1 | uv2, 28}};
    for (const Case& c : cases)
    {
        // 12 bytes of position and the largest block; vertices stay this far apart in the source
        // even when the mask takes less, while the output is packed.
        constexpr uint32_t kStride = 12 + 28;
        uint8_t source[3 * kStride];
        for (size_t i = 0; i < sizeof(source); ++i)
            source[i] = uint8_t(i * 7 + 1);
        BatchVertexData data;
        data.data = source;
        data.layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        data.layout.channels[kShaderChannelColor] = ChannelInfo{0, 12, kChannelFormatColor, 4};
        data.layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 16, kChannelFormatFloat, 2};
        data.layout.channels[kShaderChannelTexCoord1] = ChannelInfo{0, 24, kChannelFormatFloat, 2};
        data.layout.channels[kShaderChannelTexCoord2] = ChannelInfo{0, 32, kChannelFormatFloat, 2};
        data.streamStrides[0] = kStride;
        data.vertexCount = 3;
        const uint32_t mask = (1u << kShaderChannelVertex) | c.mask;
        const uint32_t stride = BatchVertexStride(data.layout, mask);
        // Two coordinates without the colour, for example, give 12 + 16 = 28 bytes a vertex.
        ASSERT_EQ(stride, 12 + c.blockBytes) << c.blockBytes;
        // The block starts at the lowest channel asked for.
        const uint32_t from = (c.mask & colour) != 0 ? 12 : 16;
        // Sized for the widest case; for narrower ones the check at the end covers everything
        // behind the third packed vertex.
        uint8_t out[3 * kStride + 8];
        memset(out, 0xEE, sizeof(out));
        EXPECT_EQ(TransformBatchVertices(out, Matrix4x4f::identity, data, 0, 3, mask, 0), 3u);
        for (uint32_t v = 0; v < 3; ++v)
            EXPECT_EQ(memcmp(out + v * stride + 12, source + v * kStride + from, c.blockBytes), 0)
                << c.blockBytes << " bytes, vertex " << v;
        for (size_t i = 3 * stride; i < sizeof(out); ++i)
            EXPECT_EQ(out[i], 0xEE) << c.blockBytes << " bytes, byte " << i;
    }
}

TEST(DynamicBatching, TightVerticesAreNeitherReadNorWrittenPastTheirEnd)
{
    // Sources with no byte after the last channel of a vertex, held in
    // buffers of exactly their size (the sanitizer catches a read past
    // them), and destinations whose last channel is a position or a normal.
    struct Case
    {
        // In the third case the source order is position, coordinate, normal, with the normal at
        // 20, but the output order is position, normal, coordinate. The normal is then the last
        // thing read and the coordinate the last thing written.
        uint32_t mask;
        uint32_t sourceStride;
        uint32_t normalOffset;
    };
    const uint32_t position = 1u << kShaderChannelVertex, normal = 1u << kShaderChannelNormal,
                   uv0 = 1u << kShaderChannelTexCoord0;
    const Case cases[] = {{position, 12, 0}, {position | normal, 24, 12}, {position | normal | uv0, 32, 20}};
    for (const Case& c : cases)
    {
        constexpr uint32_t kVertices = 3;
        // Holds exactly three vertices, so loading four floats for the last vertex's final three
        // would leave the allocation.
        std::vector<float> source(kVertices * c.sourceStride / 4);
        for (size_t i = 0; i < source.size(); ++i)
            source[i] = static_cast<float>(i + 1);
        BatchVertexData data;
        data.data = reinterpret_cast<const uint8_t*>(source.data());
        data.layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
        if ((c.mask & normal) != 0)
            data.layout.channels[kShaderChannelNormal] =
                ChannelInfo{0, static_cast<uint8_t>(c.normalOffset), kChannelFormatFloat, 3};
        if ((c.mask & uv0) != 0)
            data.layout.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat, 2};
        data.streamStrides[0] = c.sourceStride;
        data.vertexCount = kVertices;
        const uint32_t stride = BatchVertexStride(data.layout, c.mask);
        std::vector<uint8_t> out(kVertices * stride + 8, 0xEE);
        EXPECT_EQ(TransformBatchVertices(out.data(), Matrix4x4f::identity, data, 0, kVertices, c.mask, 0), kVertices);
        for (uint32_t v = 0; v < kVertices; ++v)
        {
            const float* in = source.data() + v * c.sourceStride / 4;
            // Eight floats fit the widest packed vertex, 12 + 12 + 8 = 32 bytes.
            float written[8];
            memcpy(written, out.data() + v * stride, stride);
            EXPECT_EQ(memcmp(written, in, 12), 0) << "position, vertex " << v;
            if ((c.mask & normal) != 0)
            {
                // The output normal follows the position at float 3; in the source it is at float
                // 3 or, with the coordinate in between, at float 5.
                EXPECT_EQ(memcmp(written + 3, in + c.normalOffset / 4, 12), 0) << "normal, vertex " << v;
            }
            if ((c.mask & uv0) != 0)
            {
                // Written after position and normal at float 6, read from right behind the
                // position at float 3.
                EXPECT_EQ(memcmp(written + 6, in + 3, 8), 0) << "uv, vertex " << v;
            }
        }
        for (size_t i = kVertices * stride; i < out.size(); ++i)
            EXPECT_EQ(out[i], 0xEE) << "stride " << stride << ", byte " << i;
    }
}

TEST(DynamicBatching, IndicesTakeTheirOffsetAtEveryCount)
{
    // Counts below, at and past the eight copied at a time, lists and
    // strips after the first, and an offset that wraps (first vertex 5
    // moved to 3), each against a plain loop; nothing past the end.
    for (uint32_t count : {1u, 7u, 8u, 9u, 15u, 16u, 36u})
        for (bool strip : {false, true})
        {
            // The values stay between 5 and 15, none below the first vertex 5, and come out as 3
            // to 13. They are not in order, so a misplaced group of eight cannot match by chance.
            std::vector<uint16_t> source(count);
            for (uint32_t i = 0; i < count; ++i)
                source[i] = static_cast<uint16_t>(5 + (i * 7) % 11);
            std::vector<uint16_t> expected = {0x1234};
            // A strip after the first opens with the link: the index already in the chunk, then
            // its own first index, rebased.
            if (strip)
                expected.insert(expected.end(), {0x1234, static_cast<uint16_t>(source[0] - 2)});
            for (uint16_t index : source)
                expected.push_back(static_cast<uint16_t>(index - 2));
            // Only the strip's own count decides on the repeat, since the link adds an even two. A
            // strip with the single index 5 thus writes four values: 0x1234, 3, 3, 3.
            if (strip && (count & 1u) != 0)
                expected.push_back(expected.back());
            // Eight spare entries past the expected ones, enough to catch a full group of eight
            // written too far.
            std::vector<uint16_t> out(expected.size() + 8, 0xEEEE);
            out[0] = 0x1234; // the chunk's index before this mesh
            // Output starts at entry 1 so that the link can read the index just before it, the
            // 0x1234 placed there.
            const uint32_t written = CopyIndicesWithOffset(out.data() + 1, source.data(), 0, count, 5, 3, strip);
            EXPECT_EQ(written, expected.size() - 1) << count << (strip ? " strip" : " list");
            EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + expected.size()), expected)
                << count << (strip ? " strip" : " list");
            for (size_t i = expected.size(); i < out.size(); ++i)
                EXPECT_EQ(out[i], 0xEEEE) << count << (strip ? " strip" : " list") << ", index " << i;
        }
}

TEST(DynamicBatching, InterleavedAndSeparateStreamsGiveTheSameBytes)
{
    // The same vertices in one interleaved stream and with every channel in
    // a stream of its own take different paths (the interleaved one with
    // 256-bit lanes where the processor has them); under a matrix with no
    // round values both must write the same bytes.
    const uint32_t position = 1u << kShaderChannelVertex, normal = 1u << kShaderChannelNormal,
                   colour = 1u << kShaderChannelColor, uv0 = 1u << kShaderChannelTexCoord0,
                   uv1 = 1u << kShaderChannelTexCoord1, uv2 = 1u << kShaderChannelTexCoord2,
                   tangent = 1u << kShaderChannelTangent;
    // position 12, normal 12, colour 4, uv0-uv2 8 each, tangent 16: 68 bytes.
    const struct
    {
        // One table describes both layouts: the interleaved one uses the offsets as they stand,
        // the split one works out its own from the byte sizes.
        int channel;
        uint8_t offset, format, dimension, bytes;
    } channels[] = {{kShaderChannelVertex, 0, kChannelFormatFloat, 3, 12},
                    {kShaderChannelNormal, 12, kChannelFormatFloat, 3, 12},
                    {kShaderChannelColor, 24, kChannelFormatColor, 4, 4},
                    {kShaderChannelTexCoord0, 28, kChannelFormatFloat, 2, 8},
                    {kShaderChannelTexCoord1, 36, kChannelFormatFloat, 2, 8},
                    {kShaderChannelTexCoord2, 44, kChannelFormatFloat, 2, 8},
                    {kShaderChannelTangent, 52, kChannelFormatFloat, 4, 16}};
    constexpr uint32_t kStride = 68, kVertices = 5;
    // 17 floats a vertex. The colour is simply the bits of one of them, which is enough because it
    // is copied and not calculated with.
    std::vector<float> interleaved(kVertices * kStride / 4);
    for (size_t i = 0; i < interleaved.size(); ++i)
        interleaved[i] = 0.37f * static_cast<float>(i) - 3.1f;
    // A zero normal: under negative matrix entries its products are -0,
    // whose sum must stay -0.
    for (int k = 3; k < 6; ++k)
        interleaved[2 * kStride / 4 + k] = 0.0f;
    BatchVertexData one;
    one.data = reinterpret_cast<const uint8_t*>(interleaved.data());
    one.streamStrides[0] = kStride;
    one.vertexCount = kVertices;
    // Position and normal in streams 0 and 1, the rest after them in 2 and 3.
    std::vector<uint8_t> split;
    BatchVertexData apart;
    apart.vertexCount = kVertices;
    const int streamOf[] = {0, 1, 2, 2, 2, 2, 3};
    for (int s = 0; s < 4; ++s)
    {
        // The streams lie one behind the other in a single block, so a stream begins where the
        // data so far ends: 0, 60, 120 and 260, with strides of 12, 12, 28 and 16.
        apart.streamOffsets[s] = static_cast<uint32_t>(split.size());
        uint32_t stride = 0;
        for (int c = 0; c < 7; ++c)
            if (streamOf[c] == s)
                stride += channels[c].bytes;
        apart.streamStrides[s] = stride;
        for (uint32_t v = 0; v < kVertices; ++v)
            for (int c = 0; c < 7; ++c)
                if (streamOf[c] == s)
                {
                    const uint8_t* from = one.data + v * kStride + channels[c].offset;
                    split.insert(split.end(), from, from + channels[c].bytes);
                }
    }
    // Set only when the block is complete, because each insert may move it.
    apart.data = split.data();
    for (int c = 0; c < 7; ++c)
    {
        const auto& ch = channels[c];
        one.layout.channels[ch.channel] = ChannelInfo{0, ch.offset, ch.format, ch.dimension};
        // The offset inside a stream is the sum of the channels before it in that stream: the
        // second coordinate follows colour and first coordinate at 4 + 8 = 12.
        uint8_t within = 0;
        for (int d = 0; d < c; ++d)
            if (streamOf[d] == streamOf[c])
                within = static_cast<uint8_t>(within + channels[d].bytes);
        apart.layout.channels[ch.channel] =
            ChannelInfo{static_cast<uint8_t>(streamOf[c]), within, ch.format, ch.dimension};
    }
    Matrix4x4f matrix;
    // Fills the upper three rows with unround values, several of them negative, so that a
    // different order of additions or a different rounding would change the last bits.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            matrix.Get(r, c) = 0.1f * static_cast<float>(r * 4 + c) + 0.013f * static_cast<float>(c + 1) - 0.57f;
    // From position alone to all seven channels, including masks that leave out the normal or the
    // colour, so that the copied channels do not always follow on from the position.
    const uint32_t masks[] = {position,
                              position | normal,
                              position | normal | uv0,
                              position | colour | uv0 | tangent,
                              position | normal | uv0 | uv1,
                              position | normal | colour | uv0 | uv1 | uv2 | tangent};
    for (uint32_t mask : masks)
    {
        const uint32_t stride = BatchVertexStride(one.layout, mask);
        std::vector<uint8_t> fromOne(kVertices * stride + 8, 0xEE), fromApart(kVertices * stride + 8, 0xEE);
        // Starts at vertex 1 and takes four, so that each stream must apply its own offset and
        // stride to the first vertex: 68 bytes in the interleaved data, 12 for the split position.
        TransformBatchVertices(fromOne.data(), matrix, one, 1, kVertices - 1, mask, 0);
        TransformBatchVertices(fromApart.data(), matrix, apart, 1, kVertices - 1, mask, 0);
        // Compares bytes and not floats, so that -0 and 0 count as different; the fill bytes at
        // the end are compared along with them.
        EXPECT_EQ(fromOne, fromApart) << "mask " << mask;
        for (size_t i = (kVertices - 1) * stride; i < fromOne.size(); ++i)
            EXPECT_EQ(fromOne[i], 0xEE) << "mask " << mask << ", byte " << i;
    }
}

TEST(DynamicBatching, MeshesOfAnotherLayoutInOneRunAreReadByTheirOwn)
{
    // One run alternating meshes of the same channels laid out differently
    // (the texture coordinate after a gap, then a wider vertex): each
    // vertex's coordinate comes from its own mesh's layout.
    RecordingGfxDevice device;
    // All three begin with the usual 20 byte layout; the loop below rebuilds the vertices of two
    // of them.
    auto tight = MakeMesh(device, 3, kPrimitiveTriangles, 3);
    auto gapped = MakeMesh(device, 3, kPrimitiveTriangles, 3);
    auto wide = MakeMesh(device, 3, kPrimitiveTriangles, 3);
    const struct
    {
        TestMesh* mesh;
        // Stride and coordinate offset in bytes: 24 with the coordinate after a 4 byte gap, or 32
        // with it right behind the position and unused bytes after it.
        uint32_t stride, uvAt;
    } layouts[] = {{gapped.get(), 24, 16}, {wide.get(), 32, 12}};
    for (const auto& l : layouts)
    {
        l.mesh->vertexData.assign(3 * l.stride / 4, 0.0f);
        for (int v = 0; v < 3; ++v)
        {
            float* vertex = l.mesh->vertexData.data() + v * l.stride / 4;
            vertex[0] = static_cast<float>(v);
            // The stride is worked into the first coordinate, 24.75 or 32.75, so a wrong value
            // tells which layout was used to read it.
            vertex[l.uvAt / 4] = 0.75f + static_cast<float>(l.stride);
            vertex[l.uvAt / 4 + 1] = 0.125f;
        }
        // Needed again because assign to a larger size may have moved the vector's storage.
        l.mesh->mesh.vertices.data = reinterpret_cast<const uint8_t*>(l.mesh->vertexData.data());
        l.mesh->mesh.vertices.layout.channels[kShaderChannelTexCoord0].offset = static_cast<uint8_t>(l.uvAt);
        l.mesh->mesh.vertices.streamStrides[0] = l.stride;
    }
    // Goes back to the tight layout after another one and ends with the same mesh twice, so that
    // layout details kept from the node before would be caught in both directions.
    BatchNode nodes[] = {NodeOf(*tight), NodeOf(*gapped), NodeOf(*tight), NodeOf(*wide), NodeOf(*wide)};
    DrawBatchedNodes(device, PassUsing(kTestMeshChannels), nodes, 5);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    // Five nodes of three vertices, packed to 20 bytes each whatever the stride they came from.
    ASSERT_EQ(draw.vertices.size(), 15u * 20);
    const float expectedU[] = {0.5f, 24.75f, 0.5f, 32.75f, 32.75f};
    const float expectedV[] = {0.25f, 0.125f, 0.25f, 0.125f, 0.125f};
    for (int n = 0; n < 5; ++n)
        for (int v = 0; v < 3; ++v)
        {
            float written[5];
            memcpy(written, draw.vertices.data() + (n * 3 + v) * 20, 20);
            // The nodes are not shifted, so x is still the vertex number within its mesh.
            EXPECT_EQ(written[0], static_cast<float>(v)) << "node " << n << ", vertex " << v;
            EXPECT_EQ(written[3], expectedU[n]) << "node " << n << ", vertex " << v;
            EXPECT_EQ(written[4], expectedV[n]) << "node " << n << ", vertex " << v;
        }
    // Deleted by mesh, not by node, since two of the meshes appear twice in the run.
    for (TestMesh* m : {tight.get(), gapped.get(), wide.get()})
        device.DeleteBuffer(m->buffer);
}
