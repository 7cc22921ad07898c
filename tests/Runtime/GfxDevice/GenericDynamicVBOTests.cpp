// The per-frame vertex buffer's chunk and frame rules, on the recording device.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"

namespace
{
// Puts GenericDynamicVBO through its chunk life cycle: GetChunk maps memory, the caller writes to
// it, ReleaseChunk states how much was used, and DrawChunk issues a draw that the recording device
// keeps. Results are read back from the chunk's record or from the recorded draws, so packing,
// quad conversion, buffer growth and handle expiry can be checked as plain numbers. Tests build
// their own vbo on the fixture's device. The graphics capabilities are global, so the fixture
// copies them first and its destructor puts them back.
struct VBOFixture : ::testing::Test
{
    // Declared ahead of the device, so the copy is taken before the device is constructed; members
    // initialise in declaration order.
    GraphicsCaps savedCaps = GetGraphicsCaps();
    RecordingGfxDevice device;
    ChannelAssigns channels;

    // Runs even when an ASSERT ends a test early, so a changed hasNativeQuad does not leak into
    // the next test.
    ~VBOFixture() override { GetGraphicsCaps() = savedCaps; }

    const DynamicVBOChunkRecord& Record(const GenericDynamicVBO& vbo, const DynamicVBOChunkHandle& chunk)
    {
        const DynamicVBOChunkRecord* record = vbo.FindChunkRecord(chunk);
        // A failed lookup is a non-fatal failure here, as ASSERT cannot be used in a function that
        // returns a value. The empty static record then gives the caller something to compare
        // instead of a null dereference.
        EXPECT_NE(record, nullptr);
        static DynamicVBOChunkRecord none;
        return record != nullptr ? *record : none;
    }
};

TEST_F(VBOFixture, ChunkIsWrittenReleasedAndDrawnFromItsStart)
{
    GenericDynamicVBO vbo(device, GenericDynamicVBO::kBuffersShared, 1024, 256);
    DynamicVBOChunkHandle first;
    ASSERT_TRUE(vbo.GetChunk(20, 5, 0, kPrimitiveTriangles, &first));
    vbo.ReleaseChunk(first, 5, 0); // ends at byte 100

    DynamicVBOChunkHandle chunk;
    // The stride changes from 20 to 24, so the 100 bytes already used are not a whole number of
    // the new vertices and the start has to move up.
    ASSERT_TRUE(vbo.GetChunk(24, 4, 6, kPrimitiveTriangles, &chunk));
    ASSERT_NE(chunk.vertexPointer, nullptr);
    ASSERT_NE(chunk.indexPointer, nullptr);
    const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
    memcpy(chunk.indexPointer, indices, sizeof(indices));
    memset(chunk.vertexPointer, 0x5A, 24 * 4);
    vbo.ReleaseChunk(chunk, 4, 6);
    // Aligned up to a whole vertex of its own stride: 100 -> 120.
    EXPECT_EQ(Record(vbo, chunk).vertexByteOffset, 120u);

    device.ClearDraws();
    vbo.DrawChunk(chunk, channels, 0, nullptr, nullptr);
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    ASSERT_EQ(draw.ranges.size(), 1u);
    EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(draw.ranges[0].indexCount, 6u);
    // Byte 120 divided by the stride of 24 is vertex 5. The indices stay relative to the chunk (0
    // to 3), and the base vertex moves them to the right place.
    EXPECT_EQ(draw.ranges[0].baseVertex, 5u);
    // The first chunk asked for no indices, so this chunk's indices open the index buffer.
    EXPECT_EQ(draw.ranges[0].firstIndex, 0u);
    EXPECT_EQ(draw.stride, 24u);
    // Fatal on purpose: the copy below would run past the end of a shorter vector.
    ASSERT_GE(draw.indices.size(), 6u);
    EXPECT_EQ(std::vector<uint16_t>(draw.indices.begin(), draw.indices.begin() + 6),
              std::vector<uint16_t>(indices, indices + 6));
    // Both chunks share one buffer.
    EXPECT_EQ(vbo.GetVertexBufferCount(), 1u);
}

TEST_F(VBOFixture, SharedIndexRoomStartsOnAWholeVertexOfTheChunk)
{
    // The index write offset is aligned like the vertex one, to the chunk's
    // stride, and stays on whole 16-bit indices for an odd stride.
    struct Case
    {
        uint32_t stride;
        uint32_t expectedIndexOffset;
    };
    // The first chunk leaves the index offset at 6. Strides 24, 20 and 8 round that up to one
    // stride; for 9 the first multiple is an odd byte, which cannot start a 16-bit index, so the
    // next one, 18, is used.
    for (const Case& c : {Case{24, 24}, Case{20, 20}, Case{8, 8}, Case{9, 18}})
    {
        // A new vbo per case, so the offsets start from zero again.
        GenericDynamicVBO vbo(device, GenericDynamicVBO::kBuffersShared, 1024, 256);
        DynamicVBOChunkHandle first;
        ASSERT_TRUE(vbo.GetChunk(c.stride, 3, 3, kPrimitiveTriangles, &first));
        vbo.ReleaseChunk(first, 3, 3); // indices end at byte 6

        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(c.stride, 3, 3, kPrimitiveTriangles, &chunk));
        const uint16_t indices[3] = {0, 1, 2};
        memcpy(chunk.indexPointer, indices, sizeof(indices));
        vbo.ReleaseChunk(chunk, 3, 3);
        EXPECT_EQ(Record(vbo, chunk).indexByteOffset, c.expectedIndexOffset) << "stride " << c.stride;

        device.ClearDraws();
        vbo.DrawChunk(chunk, channels, 0, nullptr, nullptr);
        ASSERT_EQ(device.Draws().size(), 1u);
        // The draw counts in indices and the record in bytes: offset 18 for stride 9 is first
        // index 9.
        EXPECT_EQ(device.Draws()[0].ranges[0].firstIndex, c.expectedIndexOffset / 2) << "stride " << c.stride;
    }
}

TEST_F(VBOFixture, QuadsBecomeTriangles)
{
    struct Case
    {
        const char* name;
        uint32_t vertices;
        std::vector<uint16_t> quadIndices;
        std::vector<uint16_t> expected;
    };
    // A quad a b c d becomes the triangles a b c and a c d. Eight vertices make two quads and 12
    // indices; six make one quad, and the two left over are dropped. The indexed case uses 10 to
    // 13 to show that the caller's indices are converted, not the vertex positions.
    const Case cases[] = {
        {"unindexed eight vertices", 8, {}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
        {"indexed", 14, {10, 11, 12, 13}, {10, 11, 12, 10, 12, 13}},
        {"trailing partial quad dropped", 6, {}, {0, 1, 2, 0, 2, 3}},
    };
    GetGraphicsCaps().hasNativeQuad = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GenericDynamicVBO vbo(device, GenericDynamicVBO::kBuffersShared, 1024, 256);
        DynamicVBOChunkHandle chunk;
        ASSERT_TRUE(vbo.GetChunk(12, c.vertices, uint32_t(c.quadIndices.size()), kPrimitiveQuads, &chunk));
        // An empty vector may return a null data pointer, which memcpy does not accept even for
        // zero bytes.
        if (!c.quadIndices.empty())
            memcpy(chunk.indexPointer, c.quadIndices.data(), c.quadIndices.size() * 2);
        vbo.ReleaseChunk(chunk, c.vertices, uint32_t(c.quadIndices.size()));
        const DynamicVBOChunkRecord& record = Record(vbo, chunk);
        // Holds for the unindexed cases too, because the conversion itself produces indices.
        EXPECT_TRUE(record.indexed);
        EXPECT_EQ(record.topology, kPrimitiveTriangles);
        EXPECT_EQ(record.indexCount, c.expected.size());

        device.ClearDraws();
        vbo.DrawChunk(chunk, channels, 0, nullptr, nullptr);
        ASSERT_EQ(device.Draws().size(), 1u);
        const RecordedDraw& draw = device.Draws()[0];
        ASSERT_GE(draw.indices.size(), c.expected.size());
        EXPECT_EQ(std::vector<uint16_t>(draw.indices.begin(), draw.indices.begin() + c.expected.size()), c.expected);
    }
}

TEST_F(VBOFixture, QuadChunkTooShortDrawsNothing)
{
    GetGraphicsCaps().hasNativeQuad = false;
    GenericDynamicVBO vbo(device, GenericDynamicVBO::kBuffersShared, 1024, 256);
    DynamicVBOChunkHandle chunk;
    // Three vertices hold no whole quad, so the request succeeds but the converted chunk has
    // nothing to draw.
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveQuads, &chunk));
    vbo.ReleaseChunk(chunk, 3, 0);
    device.ClearDraws();
    vbo.DrawChunk(chunk, channels, 0, nullptr, nullptr);
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(VBOFixture, HandlesGoStaleWhenTheFrameAdvances)
{
    GenericDynamicVBO vbo(device, GenericDynamicVBO::kBuffersShared, 1024, 256);
    vbo.NewFrame(1);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 3, 3);
    EXPECT_TRUE(vbo.IsHandleValid(chunk));
    // Kept aside because the GetChunk call below overwrites the handle.
    const uint32_t oldFrame = chunk.frame;

    vbo.NewFrame(2);
    EXPECT_FALSE(vbo.IsHandleValid(chunk));
    device.ClearDraws();
    // Drawing through a stale handle is allowed and does nothing, so callers need not check it
    // first.
    vbo.DrawChunk(chunk, channels, 0, nullptr, nullptr);
    EXPECT_TRUE(device.Draws().empty());

    // A stale handle is replaced, not reused.
    ASSERT_TRUE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, &chunk));
    EXPECT_NE(chunk.frame, oldFrame);
    EXPECT_TRUE(vbo.IsHandleValid(chunk));
    // A default-constructed handle refers to no chunk and is invalid in whatever frame it is
    // tested.
    EXPECT_FALSE(vbo.IsHandleValid(DynamicVBOChunkHandle()));
}

TEST_F(VBOFixture, BufferCreatedOffTheMainThreadKeepsItsHandles)
{
    GenericDynamicVBO* vbo = nullptr;
    std::thread maker([&] { vbo = new GenericDynamicVBO(device, GenericDynamicVBO::kBuffersShared, 1024, 256); });
    // Joined before the pointer is read, so the main thread sees the finished object.
    maker.join();
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo->GetChunk(12, 3, 0, kPrimitiveTriangles, &chunk));
    vbo->ReleaseChunk(chunk, 3, 0);
    // For a vbo built on the main thread this call would make the handle stale. Here the
    // constructing thread decides: the chunk outlives the frame change.
    vbo->NewFrame(7);
    EXPECT_TRUE(vbo->IsHandleValid(chunk));
    delete vbo;
}

TEST_F(VBOFixture, BuffersGrowToPowersOfTwoOrExactSizes)
{
    struct Case
    {
        int mode;
        uint32_t minimum;
        uint32_t bytes;
        size_t expectedSize;
    };
    // 3000000 bytes fit the 4194304 minimum, 5000000 need the next power of two, 8388608, and 100
    // bytes still get the whole minimum. A per-chunk buffer is not rounded: 3000 stays 3000.
    const Case cases[] = {
        {GenericDynamicVBO::kBuffersShared, 4194304, 3000000, 4194304},
        {GenericDynamicVBO::kBuffersShared, 4194304, 5000000, 8388608},
        {GenericDynamicVBO::kBuffersShared, 1048576, 100, 1048576},
        {GenericDynamicVBO::kBufferPerChunk, 0, 3000, 3000},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.bytes);
        GenericDynamicVBO vbo(device, c.mode, c.minimum, 65536);
        DynamicVBOChunkHandle chunk;
        // The listed sizes divide by 4, so a stride of 4 with bytes / 4 vertices asks for exactly
        // that many bytes: 3000 becomes 750 vertices.
        ASSERT_TRUE(vbo.GetChunk(c.bytes / 4 == 0 ? 1 : 4, c.bytes / 4, 0, kPrimitiveTriangles, &chunk));
        vbo.ReleaseChunk(chunk, c.bytes / 4, 0);
        EXPECT_EQ(Record(vbo, chunk).vertexBuffer->size, c.expectedSize);
    }
}

TEST_F(VBOFixture, PerChunkModeGivesEveryChunkItsBufferAndReusesThemNextFrame)
{
    GenericDynamicVBO vbo(device, GenericDynamicVBO::kBufferPerChunk, 0, 0);
    for (int frame = 1; frame <= 2; ++frame)
    {
        vbo.NewFrame(uint32_t(frame));
        for (int i = 0; i < 3; ++i)
        {
            DynamicVBOChunkHandle chunk;
            ASSERT_TRUE(vbo.GetChunk(12, 2, 0, kPrimitiveTriangles, &chunk));
            vbo.ReleaseChunk(chunk, 2, 0);
            // Nothing is packed behind another chunk in this mode, so the offset stays zero.
            EXPECT_EQ(Record(vbo, chunk).vertexByteOffset, 0u);
        }
        // Checked in both frames: after the second, six chunks have been handed out but there are
        // still three buffers.
        EXPECT_EQ(vbo.GetVertexBufferCount(), 3u);
    }
}

TEST_F(VBOFixture, EmptyRequestSucceedsWithoutMemory)
{
    GenericDynamicVBO vbo(device, GenericDynamicVBO::kBuffersShared, 1024, 256);
    DynamicVBOChunkHandle chunk;
    // Success does not promise memory: the pointers are null for an empty request, so a caller
    // must test them before writing.
    EXPECT_TRUE(vbo.GetChunk(12, 0, 0, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(chunk.vertexPointer, nullptr);
    EXPECT_EQ(chunk.indexPointer, nullptr);
    EXPECT_EQ(vbo.GetVertexBufferCount(), 0u);
}

TEST_F(VBOFixture, UnmappableBufferFailsTheChunkAndDrawsNothing)
{
    GenericDynamicVBO vbo(device, GenericDynamicVBO::kBuffersShared, 1024, 256);
    // Refused after construction, so the failure shows up in GetChunk.
    device.SetBufferMappingRefused(true);
    DynamicVBOChunkHandle chunk;
    EXPECT_FALSE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(chunk.vertexPointer, nullptr);
    EXPECT_EQ(chunk.indexPointer, nullptr);
    EXPECT_FALSE(vbo.LastChunkSucceeded());
    device.ClearDraws();
    // The handle of a failed request may still be passed on; the draw is dropped.
    vbo.DrawChunk(chunk, channels, 0, nullptr, nullptr);
    EXPECT_TRUE(device.Draws().empty());
}

TEST_F(VBOFixture, ReleasingMoreThanWasAskedForIsClamped)
{
    GenericDynamicVBO vbo(device, GenericDynamicVBO::kBuffersShared, 1024, 256);
    DynamicVBOChunkHandle chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, &chunk));
    // 300 vertices of 12 bytes would be 3600 bytes, more than the 1024-byte buffer. The record
    // keeps the three that were reserved, so a draw cannot read beyond the chunk.
    vbo.ReleaseChunk(chunk, 300, 300);
    EXPECT_EQ(Record(vbo, chunk).vertexCount, 3u);
    EXPECT_EQ(Record(vbo, chunk).indexCount, 3u);
}
} // namespace
