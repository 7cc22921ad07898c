// Immediate-mode batches and the default vertex buffers on the recording device.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "tests/support/GfxDevice/RecordingGfxDevice.h"
#include "tests/support/Log/LogCapture.h"

namespace
{
// Sends vertices through the immediate-mode calls and inspects the recorded draws: where batches
// split, what quads turn into and which attributes a vertex carries. DrawNumbered gives its
// vertices the x values 1, 2, 3 and so on, and VertexX reads x back from the start of a vertex in
// the raw bytes, which shows which input vertex landed where. ImmediateCaps selects the dynamic
// buffer path and native quads through the global capabilities and restores them on destruction.
// Shapes and the default vertex buffers are checked at the end.
float VertexX(const RecordedDraw& draw, int vertex)
{
    float x;
    memcpy(&x, draw.vertices.data() + static_cast<size_t>(vertex) * kImmediateVertexStride, 4);
    return x;
}

// Numbering starts at 1, so in an unsplit batch the vertex at position v has x = v + 1.
void DrawNumbered(GfxDevice& device, int primitive, int count)
{
    device.ImmediateBegin(primitive, nullptr);
    for (int i = 1; i <= count; ++i)
        device.ImmediateVertex(static_cast<float>(i), 0, 0);
    device.ImmediateEnd();
}

class ImmediateCaps
{
public:
    // Copies the capabilities before the body changes them; the destructor writes the copy back.
    ImmediateCaps(bool dynamicVBO, bool nativeQuads) : saved(GetGraphicsCaps())
    {
        GetGraphicsCaps().immediateUsesDynamicVBO = dynamicVBO;
        GetGraphicsCaps().hasNativeQuad = nativeQuads;
    }
    ~ImmediateCaps() { GetGraphicsCaps() = saved; }

private:
    GraphicsCaps saved;
};
}

TEST(ImmediateMode, StripsSplitAt768AndContinueWithTheirLastTwoVertices)
{
    for (bool dynamicVBO : {false, true})
    {
        // Declared before the device, so the chosen capabilities hold for the device's whole life.
        ImmediateCaps caps(dynamicVBO, false);
        RecordingGfxDevice device;
        // One vertex more than a batch holds, the smallest count that forces a split.
        DrawNumbered(device, kPrimitiveTriangleStrip, 769);
        ASSERT_EQ(device.Draws().size(), 2u) << dynamicVBO;
        const RecordedDraw& first = device.Draws()[0];
        const RecordedDraw& second = device.Draws()[1];
        EXPECT_EQ(first.ranges[0].vertexCount, 768u);
        EXPECT_EQ(first.ranges[0].topology, kPrimitiveTriangleStrip);
        EXPECT_EQ(VertexX(first, 767), 768.0f);
        // Two repeated vertices and the new one, 769. The first draw makes 766 triangles and this
        // one the last, which adds up to the 767 of an unsplit strip. As 766 is even, the winding
        // carries on unchanged.
        ASSERT_EQ(second.ranges[0].vertexCount, 3u);
        EXPECT_EQ(VertexX(second, 0), 767.0f);
        EXPECT_EQ(VertexX(second, 1), 768.0f);
        EXPECT_EQ(VertexX(second, 2), 769.0f);
        EXPECT_EQ(second.fromDynamicVBO, dynamicVBO);
    }
}

TEST(ImmediateMode, BatchesDrawWhenFullOrAtTheEndByTheirPrimitiveCount)
{
    // Exactly 768 vertices are drawn once, and ending the batch adds no empty draw. Counts too
    // small for one primitive draw nothing. Five quad vertices give one quad, so 6 indices, though
    // the vertex count stays 5. Lines at 770 split into 768 and 2, since separate lines repeat no
    // vertices.
    const struct
    {
        int primitive;
        int vertices;
        size_t draws;
        uint32_t lastVertexCount;
        uint32_t lastIndexCount;
        int lastTopology;
    } cases[] = {
        {kPrimitiveTriangles, 768, 1, 768, 0, kPrimitiveTriangles}, {kPrimitiveTriangles, 2, 0, 0, 0, 0},
        {kPrimitiveQuads, 5, 1, 5, 6, kPrimitiveTriangles},         {kPrimitiveLineStrip, 1, 0, 0, 0, 0},
        {kPrimitiveLineStrip, 2, 1, 2, 0, kPrimitiveLineStrip},     {kPrimitivePoints, 1, 1, 1, 0, kPrimitivePoints},
        {kPrimitiveLines, 770, 2, 2, 0, kPrimitiveLines},
    };
    ImmediateCaps caps(false, false);
    for (const auto& c : cases)
    {
        RecordingGfxDevice device;
        DrawNumbered(device, c.primitive, c.vertices);
        ASSERT_EQ(device.Draws().size(), c.draws) << c.primitive << " x " << c.vertices;
        // Without a draw there is no last element, and back() on an empty vector is undefined.
        if (c.draws == 0)
            continue;
        const RecordedDraw& last = device.Draws().back();
        EXPECT_EQ(last.ranges[0].vertexCount, c.lastVertexCount);
        EXPECT_EQ(last.ranges[0].indexCount, c.lastIndexCount);
        EXPECT_EQ(last.ranges[0].topology, c.lastTopology);
    }
}

TEST(ImmediateMode, QuadsUseTheQuadIndexBufferUnlessTheDeviceDrawsQuads)
{
    {
        ImmediateCaps caps(false, false);
        RecordingGfxDevice device;
        DrawNumbered(device, kPrimitiveQuads, 8);
        ASSERT_EQ(device.Draws().size(), 1u);
        const std::vector<uint16_t>& indices = device.Draws()[0].indices;
        // The shared quad index buffer covers a full batch: 768 / 4 quads with 6 indices each. The
        // draw itself uses only the first 12.
        ASSERT_EQ(indices.size(), 1152u);
        // The triangles are 0 1 2 and 0 2 3 with the same winding, but rotated so that the quad's
        // first vertex comes last.
        EXPECT_EQ(std::vector<uint16_t>(indices.begin(), indices.begin() + 12),
                  (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
        EXPECT_EQ(device.Draws()[0].ranges[0].indexCount, 12u);
    }
    {
        ImmediateCaps caps(false, true);
        RecordingGfxDevice device;
        DrawNumbered(device, kPrimitiveQuads, 8);
        EXPECT_EQ(device.Draws()[0].ranges[0].topology, kPrimitiveQuads);
        EXPECT_TRUE(device.Draws()[0].indices.empty());
    }
}

TEST(ImmediateMode, CurrentVertexAttributesAndIgnoredCalls)
{
    ImmediateCaps caps(false, false);
    RecordingGfxDevice device;
    device.ImmediateVertex(1, 2, 3); // no batch open: ignored
    device.ImmediateBegin(kPrimitivePoints, nullptr);
    device.ImmediateBegin(kPrimitiveLines, nullptr); // already open: ignored
    device.ImmediateColor(0.5f, 0.25f, 0.125f, 1);
    // Sets the units together; the next call replaces unit 2 alone, so unit 3 still holds 7, 8, 9.
    device.ImmediateTexCoordAll(7, 8, 9);
    device.ImmediateTexCoord(2, 4, 5, 6);
    device.ImmediateTexCoord(4, 1, 1, 1); // no unit 4
    device.ImmediateNormal(0, 1, 0);
    // This call stores the vertex with the attributes current at that moment, so they have to be
    // set before it.
    device.ImmediateVertex(1, 2, 3);
    device.ImmediateEnd();
    ASSERT_EQ(device.Draws().size(), 1u);
    const RecordedDraw& draw = device.Draws()[0];
    // Points, not lines: the second begin did not change the open batch.
    EXPECT_EQ(draw.ranges[0].topology, kPrimitivePoints);
    ImmediateVertexData vertex;
    memcpy(&vertex, draw.vertices.data(), sizeof(vertex));
    EXPECT_EQ(vertex.position[2], 3.0f);
    EXPECT_EQ(vertex.normal[1], 1.0f);
    EXPECT_EQ(vertex.color[1], 0.25f);
    EXPECT_EQ(vertex.texCoords[0][0], 7.0f);
    EXPECT_EQ(vertex.texCoords[2][0], 4.0f);
    EXPECT_EQ(vertex.texCoords[3][2], 9.0f);
    EXPECT_EQ(draw.channels, device.GetImmediate().GetDefaultChannels());
    EXPECT_EQ(draw.channels.GetSourceForTarget(0), kShaderChannelVertex);
    EXPECT_EQ(draw.channels.GetSourceForTarget(1), kShaderChannelColor);
    EXPECT_EQ(draw.channels.GetSourceForTarget(2), kShaderChannelNormal);
    EXPECT_EQ(draw.channels.GetSourceForTarget(7), kShaderChannelTexCoord3);
}

TEST(ImmediateMode, RefusedChunksDrawNothing)
{
    // Refusing chunks matters only on the dynamic buffer path, so that path is switched on.
    ImmediateCaps caps(true, false);
    RecordingGfxDevice device;
    device.SetChunksRefused(true);
    // Six vertices make two whole triangles, so only the refusal can explain the empty result.
    DrawNumbered(device, kPrimitiveTriangles, 6);
    EXPECT_TRUE(device.Draws().empty());
}

TEST(ImmediateMode, ShapesAreACubeAndADodecahedron)
{
    ImmediateCaps caps(false, false);
    RecordingGfxDevice device;
    device.DrawImmediateShape(0, 1, 2, 3, 0.5f);
    device.DrawImmediateShape(1, 0, 0, 0, 2.0f);
    LogCapture log(LogCapture::kPlainLinesAsMessages);
    // An unknown shape logs a message and adds no draw, hence two draws below.
    device.DrawImmediateShape(2, 0, 0, 0, 1);
    EXPECT_EQ(log.Count("Unknown ImmediateShape"), 1u);
    ASSERT_EQ(device.Draws().size(), 2u);
    // Six faces with four corners each, and two triangles or 6 indices per face.
    EXPECT_EQ(device.Draws()[0].ranges[0].vertexCount, 24u);
    EXPECT_EQ(device.Draws()[0].ranges[0].indexCount, 36u);
    // Centre x of 1 plus the scale of 0.5.
    EXPECT_EQ(VertexX(device.Draws()[0], 0), 1.5f);
    // Twelve pentagons of three triangles each, unindexed: 12 * 3 * 3.
    EXPECT_EQ(device.Draws()[1].ranges[0].vertexCount, 108u);
    // Every corner of the dodecahedron lies on the circumscribed sphere.
    for (int v = 0; v < 108; ++v)
    {
        float p[3];
        memcpy(p, device.Draws()[1].vertices.data() + static_cast<size_t>(v) * kImmediateVertexStride, 12);
        // This shape is centred on the origin, so a corner's length is its radius: 1.258408 at
        // scale 1, doubled here.
        EXPECT_NEAR(sqrtf(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]), 1.258408f * 2.0f, 1e-4f);
    }
}

TEST(DefaultVertexBuffers, GrowToAPowerOfTwoAndHoldTheirConstantWords)
{
    RecordingGfxDevice device;
    VertexBuffer* kind1 = device.GetDefaultVertexBuffer(1, 1000);
    ASSERT_NE(kind1, nullptr);
    // 1000 vertices round up to 1024 at 8 bytes each.
    EXPECT_EQ(RecordedBufferBytes(kind1).size(), 1024u * 8);
    // A smaller request is met by the existing buffer, without shrinking it or uploading again.
    EXPECT_EQ(device.GetDefaultVertexBuffer(1, 600), kind1);
    EXPECT_EQ(RecordedBufferBytes(kind1).size(), 1024u * 8);
    EXPECT_EQ(device.CallsNamed("UpdateBuffer").size(), 1u);
    uint32_t words[2];
    // Reads the last vertex, so the constant words must reach past the 1000 requested to the
    // rounded size.
    memcpy(words, RecordedBufferBytes(kind1).data() + 8 * 1023, 8);
    EXPECT_EQ(words[0], 0x00FF0000u);
    EXPECT_EQ(words[1], 0x000000FFu);

    VertexBuffer* kind0 = device.GetDefaultVertexBuffer(0, 0);
    // A request for zero vertices still gives a buffer of one.
    EXPECT_EQ(RecordedBufferBytes(kind0).size(), 8u);
    memcpy(words, RecordedBufferBytes(kind0).data(), 8);
    EXPECT_EQ(words[0], 0xFFFFFFFFu);
    EXPECT_EQ(words[1], 0u);
}
