// Immediate-mode drawing on top of the device's own buffer operations: a
// batch of at most 768 vertices of one fixed 88-byte layout is written into
// the device's vertex buffer (or a dynamic vertex buffer chunk) and drawn at
// ImmediateEnd or when it is full. Triangle strips continue across a full
// batch by repeating their last two vertices.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

class GfxDevice;

struct ImmediateVertexData
{
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexData) == 88, "the immediate vertex layout has a stride of 88 bytes");

enum : int
{
    kImmediateVertexStride = 88,
    kImmediateMaxVertices = 768,
    kImmediateQuadIndexCount = 1152,
};

class ImmediateModeData
{
public:
    explicit ImmediateModeData(GfxDevice& device);
    ~ImmediateModeData();

    void Begin(int primitive, const ChannelAssigns* channels);
    void Vertex(float x, float y, float z);
    void Normal(float x, float y, float z);
    void Color(float r, float g, float b, float a);
    void TexCoordAll(float x, float y, float z);
    void TexCoord(int unit, float x, float y, float z);
    void End();
    void Reset();

    bool IsBatchOpen() const { return writePointer != nullptr; }
    const ChannelAssigns& GetDefaultChannels() const { return defaultChannels; }
    static VertexChannelsLayout GetLayout();

private:
    void OpenBatch();
    void Flush();
    void WriteVertex(const ImmediateVertexData& vertex);

    GfxDevice& device;
    ChannelAssigns channels;
    ChannelAssigns defaultChannels;
    VertexBuffer* vertexBuffer = nullptr;
    IndexBuffer* quadIndexBuffer = nullptr;
    uint8_t* writePointer = nullptr;
    DynamicVBOChunkHandle chunk;
    ImmediateVertexData current;
    ImmediateVertexData stripCarry;
    int32_t primitive = 0;
    int32_t count = 0;
    bool useDynamicVBO = false;
};

// Vertices of DrawImmediateShape: shape 0 a cube of 24 quad corners, shape 1
// a dodecahedron of 108 triangle corners; false for any other shape.
bool BuildImmediateShape(int shape, float x, float y, float z, float size, float (*out)[3], int* count, int* primitive);
