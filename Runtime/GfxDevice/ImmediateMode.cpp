/*
 * Collects vertices issued one at a time into a batch that the GfxDevice draws, and separately
 * computes the corners of two solid shapes. Begin picks topology and channel bindings and opens a
 * batch; Normal, Color and TexCoord only change the current vertex, and Vertex copies that whole
 * vertex into the batch. A full batch is flushed and reopened in the middle of a run, and End
 * flushes the rest. A non-null writePointer marks an open batch, and both Vertex and Flush test it
 * before they touch the memory.
 */
#include "Runtime/GfxDevice/ImmediateMode.h"

#include <cmath>
#include <cstring>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"

namespace
{
const size_t kImmediateBufferBytes = kImmediateVertexStride * kImmediateMaxVertices;

// Color starts at 1 in all four components while the rest is zero, so a vertex issued without a
// Color call comes out opaque white.
void ResetVertex(ImmediateVertexData& vertex)
{
    memset(&vertex, 0, sizeof(vertex));
    for (float& c : vertex.color)
        c = 1.0f;
}

// Keeps a channel's bit only if the layout supplies it and the bindings ask for it; a requested
// channel the layout has no data for drops out.
uint32_t LayoutChannelMask(const VertexChannelsLayout& layout, uint32_t sourceMap)
{
    uint32_t mask = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (layout.channels[c].IsValid() && (sourceMap & (1u << c)) != 0)
            mask |= 1u << c;
    return mask;
}
}

// The offsets must follow ImmediateVertexData, because WriteVertex copies that struct byte for
// byte: position 0, normal 12, color 24, then texture coordinates at 40, 52, 64 and 76, ending at
// 88.
VertexChannelsLayout ImmediateModeData::GetLayout()
{
    VertexChannelsLayout layout;
    layout.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelNormal] = ChannelInfo{0, 12, kChannelFormatFloat, 3};
    layout.channels[kShaderChannelColor] = ChannelInfo{0, 24, kChannelFormatFloat, 4};
    for (int i = 0; i < 4; ++i)
        layout.channels[kShaderChannelTexCoord0 + i] =
            ChannelInfo{0, static_cast<uint8_t>(40 + 12 * i), kChannelFormatFloat, 3};
    return layout;
}

ImmediateModeData::ImmediateModeData(GfxDevice& owner) : device(owner)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    useDynamicVBO = caps.immediateUsesDynamicVBO;
    const bool alternative = caps.useAlternativeVertexInputs;
    // The capability flag selects one of two sets of binding targets: 0, 2, 1 and 4 to 7, or 12 to
    // 18 in sequence.
    defaultChannels.Bind(kShaderChannelVertex, alternative ? 12 : 0);
    defaultChannels.Bind(kShaderChannelNormal, alternative ? 13 : 2);
    defaultChannels.Bind(kShaderChannelColor, alternative ? 14 : 1);
    for (int i = 0; i < 4; ++i)
        defaultChannels.Bind(kShaderChannelTexCoord0 + i, (alternative ? 15 : 4) + i);
    ResetVertex(current);
    ResetVertex(stripCarry);
}

// Both buffers are created on first use, so either can still be null here. The device is held by
// reference and has to outlive this object.
ImmediateModeData::~ImmediateModeData()
{
    if (vertexBuffer != nullptr)
        device.DeleteBuffer(vertexBuffer);
    if (quadIndexBuffer != nullptr)
        device.DeleteBuffer(quadIndexBuffer);
}

// Affects only the attributes of later vertices; an open batch and the vertices already in it stay
// as they are.
void ImmediateModeData::Reset()
{
    ResetVertex(current);
}

void ImmediateModeData::Begin(int newPrimitive, const ChannelAssigns* assigns)
{
    // A Begin inside an open batch is ignored, so the first call's primitive and bindings stay in
    // force until End.
    if (writePointer != nullptr)
        return;
    // The buffer is made once and kept for later batches; if creation fails, the next Begin tries
    // again.
    if (!useDynamicVBO && vertexBuffer == nullptr)
    {
        vertexBuffer = device.CreateVertexBuffer();
        if (vertexBuffer != nullptr)
            device.UpdateBuffer(vertexBuffer, 1, 1, kImmediateBufferBytes, nullptr, 0);
    }
    channels = assigns != nullptr ? *assigns : defaultChannels;
    primitive = newPrimitive;
    OpenBatch();
    // Attributes set before Begin are lost here, so callers set them between Begin and the Vertex
    // call they belong to.
    ResetVertex(current);
}

// Leaves writePointer null when no memory is granted. Vertex then drops its input and Flush
// returns at once, so a failed batch needs no other handling.
void ImmediateModeData::OpenBatch()
{
    count = 0;
    if (useDynamicVBO)
    {
        chunk = DynamicVBOChunkHandle();
        const int topology = primitive == kPrimitiveQuads ? kPrimitiveQuads : primitive;
        if (device.GetDynamicVBO().GetChunk(kImmediateVertexStride, kImmediateMaxVertices, 0, topology, &chunk))
            writePointer = static_cast<uint8_t*>(chunk.vertexPointer);
        else
            writePointer = nullptr;
    }
    else
    {
        writePointer =
            vertexBuffer != nullptr ? static_cast<uint8_t*>(device.BeginBufferWrite(vertexBuffer, 0, 0)) : nullptr;
    }
}

// Callers ensure that writePointer is set and that the batch has room; nothing is checked here.
void ImmediateModeData::WriteVertex(const ImmediateVertexData& vertex)
{
    memcpy(writePointer, &vertex, sizeof(vertex));
    writePointer += sizeof(vertex);
    ++count;
}

// Issues a vertex with the latest normal, color and texture coordinates, which carry over to the
// following vertices until changed.
void ImmediateModeData::Vertex(float x, float y, float z)
{
    if (writePointer == nullptr)
        return;
    current.position[0] = x;
    current.position[1] = y;
    current.position[2] = z;
    WriteVertex(current);
    // At count 767 the vertex just written is the last but one of a full batch. It is saved now
    // because the next Vertex call overwrites current.
    if (count == kImmediateMaxVertices - 1 && primitive == kPrimitiveTriangleStrip)
        stripCarry = current;
    // 768 divides by 2, 3 and 4, so separate lines, triangles and quads end exactly at the batch
    // boundary and none is split.
    if (count == kImmediateMaxVertices)
    {
        Flush();
        OpenBatch();
        // Vertices 766 and 767 of the full batch become 0 and 1 of the new one, so the next vertex
        // forms the triangle that joins them. As 766 is even, the strip's alternating winding is
        // kept.
        if (primitive == kPrimitiveTriangleStrip && writePointer != nullptr)
        {
            WriteVertex(stripCarry);
            WriteVertex(current);
        }
    }
}

void ImmediateModeData::Normal(float x, float y, float z)
{
    current.normal[0] = x;
    current.normal[1] = y;
    current.normal[2] = z;
}

void ImmediateModeData::Color(float r, float g, float b, float a)
{
    current.color[0] = r;
    current.color[1] = g;
    current.color[2] = b;
    current.color[3] = a;
}

void ImmediateModeData::TexCoordAll(float x, float y, float z)
{
    for (int unit = 0; unit < 4; ++unit)
        TexCoord(unit, x, y, z);
}

void ImmediateModeData::TexCoord(int unit, float x, float y, float z)
{
    // Units outside 0 to 3 are ignored, which keeps the index inside texCoords.
    if (unit < 0 || unit > 3)
        return;
    current.texCoords[unit][0] = x;
    current.texCoords[unit][1] = y;
    current.texCoords[unit][2] = z;
}

void ImmediateModeData::End()
{
    Flush();
}

// Closes the open write, draws if there is at least one whole primitive, and leaves no batch open.
// Primitive, channels and current are untouched, which lets Vertex reopen a batch and go on.
void ImmediateModeData::Flush()
{
    if (writePointer == nullptr)
        return;
    const int primitives = PrimitiveCountOf(primitive, count);
    const VertexChannelsLayout layout = GetLayout();
    // The declaration lists only the channels the bindings read; offsets and the stride of 88 stay
    // the same, so skipped attributes are simply stepped over.
    VertexChannelsLayout used = layout;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((channels.sourceMap & (1u << c)) == 0)
            used.channels[c] = ChannelInfo();
    VertexDeclaration* declaration = device.GetVertexDeclaration(used);
    if (useDynamicVBO)
    {
        DynamicVBO& vbo = device.GetDynamicVBO();
        // The chunk is handed back with the number of vertices really written before it is drawn,
        // and also when there is nothing to draw.
        vbo.ReleaseChunk(chunk, count, 0);
        if (primitives > 0)
            vbo.DrawChunk(chunk, channels, LayoutChannelMask(layout, channels.sourceMap), declaration, nullptr);
        chunk = DynamicVBOChunkHandle();
    }
    else
    {
        // The write is ended even without a primitive to draw, to match the BeginBufferWrite in
        // OpenBatch. Four vertices give 352 bytes.
        device.EndBufferWrite(vertexBuffer, static_cast<size_t>(count) * kImmediateVertexStride);
        if (primitives > 0)
        {
            DrawBuffersRange range;
            range.topology = primitive;
            range.vertexCount = count;
            IndexBuffer* indices = nullptr;
            // Without native quads, the quads are drawn as indexed triangles. The index buffer
            // covers the largest batch, 192 quads or 1152 indices, so it is filled once and
            // reused.
            if (primitive == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuad)
            {
                if (quadIndexBuffer == nullptr)
                {
                    quadIndexBuffer = device.CreateIndexBuffer();
                    if (quadIndexBuffer != nullptr)
                    {
                        uint16_t quadIndices[kImmediateQuadIndexCount];
                        for (int k = 0; k < kImmediateQuadIndexCount / 6; ++k)
                        {
                            // For k = 1, b is 4 and the indices are 5, 6, 4 and 6, 7, 4: two
                            // triangles with the quad's own winding. The highest index is 767,
                            // well within 16 bits.
                            const uint16_t b = static_cast<uint16_t>(4 * k);
                            const uint16_t quad[6] = {static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                                                      static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b};
                            memcpy(quadIndices + 6 * k, quad, sizeof(quad));
                        }
                        device.UpdateBuffer(quadIndexBuffer, 0, 1, sizeof(quadIndices), quadIndices, 0);
                    }
                }
                indices = quadIndexBuffer;
                range.topology = kPrimitiveTriangles;
                // The integer division drops an unfinished quad: 10 vertices give 2 quads and 12
                // indices.
                range.indexCount = count / 4 * 6;
            }
            VertexStreamSource stream;
            stream.buffer = vertexBuffer;
            stream.stride = kImmediateVertexStride;
            device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, channels);
        }
    }
    writePointer = nullptr;
    count = 0;
}

// Writes without a bounds check, so out needs room for 24 rows for shape 0 and 108 for shape 1.
// For another shape, out and both results stay unwritten.
bool BuildImmediateShape(int shape, float x, float y, float z, float s, float (*out)[3], int* outCount,
                         int* outPrimitive)
{
    int n = 0;
    auto put = [&](float px, float py, float pz)
    {
        out[n][0] = px;
        out[n][1] = py;
        out[n][2] = pz;
        ++n;
    };
    // The size s is half the edge length. Each group of four corners is one face, ordered so that
    // its winding points outward.
    if (shape == 0)
    {
        // z - s, z + s, x - s, x + s, y - s, y + s faces.
        put(x + s, y - s, z - s);
        put(x - s, y - s, z - s);
        put(x - s, y + s, z - s);
        put(x + s, y + s, z - s);
        put(x - s, y - s, z + s);
        put(x + s, y - s, z + s);
        put(x + s, y + s, z + s);
        put(x - s, y + s, z + s);
        put(x - s, y + s, z - s);
        put(x - s, y - s, z - s);
        put(x - s, y - s, z + s);
        put(x - s, y + s, z + s);
        put(x + s, y - s, z - s);
        put(x + s, y + s, z - s);
        put(x + s, y + s, z + s);
        put(x + s, y - s, z + s);
        put(x - s, y - s, z - s);
        put(x + s, y - s, z - s);
        put(x + s, y - s, z + s);
        put(x - s, y - s, z + s);
        put(x + s, y + s, z - s);
        put(x - s, y + s, z - s);
        put(x - s, y + s, z + s);
        put(x + s, y + s, z + s);
        *outCount = n;
        *outPrimitive = kPrimitiveQuads;
        return true;
    }
    if (shape == 1)
    {
        // Four rings of five directions; ring r vertex k.
        float v[20][3];
        const float ringZ[4] = {0.795f, 0.188f, -0.188f, -0.795f};
        const float ringRadius[4] = {0.607f, 0.982f, 0.982f, 0.607f};
        const float ringStart[4] = {0.0f, 0.0f, 36.0f, 36.0f};
        // Each direction is normalized before scaling, so all 20 vertices lie at distance 1.258408
        // * s from the center whatever the rounding in the ring tables.
        const float scale = 1.258408f * s;
        for (int r = 0; r < 4; ++r)
            for (int k = 0; k < 5; ++k)
            {
                // Vertex r * 5 + k: ring 2, k = 3 is vertex 13 at 36 + 216 = 252 degrees.
                const float angle = (ringStart[r] + 72.0f * k) * 3.14159265f / 180.0f;
                float d[3] = {ringRadius[r] * cosf(angle), ringRadius[r] * sinf(angle), ringZ[r]};
                const float length = sqrtf(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
                for (int a = 0; a < 3; ++a)
                    v[r * 5 + k][a] = d[a] / length * scale;
            }
        auto corner = [&](int index) { put(x + v[index][0], y + v[index][1], z + v[index][2]); };
        // Splits a face into a fan of three triangles around a. Nine corners for each of 12 faces
        // make the 108.
        auto pentagon = [&](int a, int b, int c, int d, int e)
        {
            corner(a);
            corner(b);
            corner(c);
            corner(a);
            corner(c);
            corner(d);
            corner(a);
            corner(d);
            corner(e);
        };
        // Top and bottom faces, then the ten faces around the middle.
        pentagon(0, 1, 2, 3, 4);
        // The bottom ring is listed backwards so that this face, seen from below, turns the same
        // way as the top one seen from above.
        pentagon(15, 19, 18, 17, 16);
        for (int k = 0; k < 5; ++k)
        {
            const int k1 = (k + 1) % 5;
            // Adding 4 instead of subtracting 1 keeps the remainder non-negative: k = 0 gives 4.
            const int km = (k + 4) % 5;
            // Upper face between top vertices k and k+1.
            pentagon(k1, k, 5 + k, 10 + k, 5 + k1);
            // Lower face below middle-lower vertex k.
            pentagon(10 + k, 15 + k, 15 + km, 10 + km, 5 + k);
        }
        *outCount = n;
        *outPrimitive = kPrimitiveTriangles;
        return true;
    }
    return false;
}
