// The objects and records that travel through the device interface: render
// surfaces, buffers, vertex layouts and declarations, draw records, render
// state descriptions and the dynamic vertex buffer's chunk interface.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/Base/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/Base/ShaderChannels.h"

// The image ReadbackImage writes into, whatever the device: `width` by
// `height` pixels of TextureFormat `format`, `rowBytes` apart, at `pixels`.
// Rows come in the order the device reads them: row 0 is the render
// target's bottom row. A device converts to the formats it can and refuses
// the others (a null device refuses all).
struct GfxReadbackImage
{
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    int format = 4;
    uint8_t* pixels = nullptr;
};

// Surface flags. A surface without storage (a placeholder whose texture
// is given later) and one whose creation failed share the bit.
enum : uint32_t
{
    kSurfaceHasMips = 2,
    kSurfaceSRGB = 4,
    kSurfaceDepthCompare = 8,
    kSurfaceNoStorage = 0x40,
    kSurfaceCreateFailed = 0x40,
    kSurfaceAutoMips = 0x80,
};

// The back ends extend this record; the base allocates GetRenderSurfaceStructSize
// bytes of it.
struct RenderSurfaceBase
{
    TextureID textureID;
    int32_t width;
    int32_t height;
    int32_t samples;
    int32_t depth;
    int32_t dimension;
    uint32_t flags;
    bool colorSurface;
    bool backBuffer;
    // Set by whoever prepared the surface; handed to the device at its next binding.
    uint8_t loadAction;
    uint8_t storeAction;
};

struct RenderSurfaceHandle
{
    RenderSurfaceBase* object = nullptr;

    RenderSurfaceHandle() = default;
    explicit RenderSurfaceHandle(RenderSurfaceBase* surface) : object(surface) {}
    bool IsValid() const { return object != nullptr; }
};

enum : int
{
    kMaxColorTargets = 8,
};

struct RenderSurfaceSetup
{
    RenderSurfaceHandle color[kMaxColorTargets];
    RenderSurfaceHandle depth;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = 0;
    int32_t reserved = 0;
    uint32_t flags = 0; // bit 4: apply even when equal to the current setup
    uint8_t colorLoadAction[kMaxColorTargets] = {};
    uint8_t colorStoreAction[kMaxColorTargets] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

// Buffers the device creates; each is linked into the device's list of its kind.
enum GfxBufferKind : int
{
    kGfxBufferIndex = 0,
    kGfxBufferVertex = 1,
    kGfxBufferKindCount = 2,
};

struct GfxBufferListNode
{
    GfxBufferListNode* previous = this;
    GfxBufferListNode* next = this;

    bool IsInList() const { return next != this; }
    void Unlink()
    {
        previous->next = next;
        next->previous = previous;
        previous = next = this;
    }
    void InsertAfter(GfxBufferListNode& head)
    {
        Unlink();
        next = head.next;
        previous = &head;
        head.next->previous = this;
        head.next = this;
    }
};

class GfxBuffer
{
public:
    explicit GfxBuffer(GfxBufferKind bufferKind) : kind(bufferKind) {}
    virtual ~GfxBuffer() = default;

    GfxBufferKind kind;
    GfxBufferListNode listNode;
    size_t size = 0;
    int usageMode = 0;
};

class VertexBuffer : public GfxBuffer
{
public:
    VertexBuffer() : GfxBuffer(kGfxBufferVertex) {}
};

class IndexBuffer : public GfxBuffer
{
public:
    IndexBuffer() : GfxBuffer(kGfxBufferIndex) {}
};

// One channel of a vertex layout.
struct ChannelInfo
{
    uint8_t stream = 0;
    uint8_t offset = 0;
    uint8_t format = 0;
    uint8_t dimension = 0;

    bool IsValid() const { return dimension != 0; }
};

enum VertexChannelFormat : uint8_t
{
    kChannelFormatFloat = 0,
    kChannelFormatFloat16 = 1,
    kChannelFormatColor = 2,
    kChannelFormatByte = 3,
};

// Bytes of one component of a channel format.
inline int VertexChannelFormatSize(int format)
{
    switch (format)
    {
    case kChannelFormatFloat:
        return 4;
    case kChannelFormatFloat16:
        return 2;
    case kChannelFormatColor:
        return 1;
    case kChannelFormatByte:
        return 1;
    default:
        return 0;
    }
}

struct VertexChannelsLayout
{
    ChannelInfo channels[kShaderChannelCount];
};
static_assert(sizeof(VertexChannelsLayout) == 32, "layouts are compared and copied as bytes");

// Opaque to everything but the back end that made it.
class VertexDeclaration
{
public:
    virtual ~VertexDeclaration() = default;
    VertexChannelsLayout layout;
};

struct VertexStreamSource
{
    VertexBuffer* buffer = nullptr;
    uint32_t stride = 0;
    uint32_t reserved = 0;
};

// Laid out like the start of a mesh's sub-mesh record.
struct DrawBuffersRange
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(DrawBuffersRange) == 28, "draw ranges are copied from sub-mesh records");

// Render state descriptions; the device answers each with a cached state object.
struct GfxBlendState
{
    uint8_t renderTargetWriteMask = 15;
    uint8_t srcBlend = 1, dstBlend = 0, srcBlendAlpha = 1, dstBlendAlpha = 0;
    uint8_t blendOp = 0, blendOpAlpha = 0;
    bool alphaToMask = false;
};
struct GfxDepthState
{
    bool depthWrite = true;
    int8_t depthFunc = 4;
};
struct GfxStencilState
{
    bool stencilEnable = false;
    uint8_t readMask = 0xFF, writeMask = 0xFF;
    uint8_t stencilFuncFront = 8, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
};
struct GfxRasterState
{
    int32_t cullMode = 2;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0;
};
struct DeviceBlendState
{
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    GfxRasterState sourceState;
};

struct RectInt
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt& other) const
    {
        return x == other.x && y == other.y && width == other.width && height == other.height;
    }
};

// {unit, sampler unit, TextureID}, as the shader lookups write them.
struct TextureBinding;

// The dynamic vertex buffer: per-frame geometry written on the CPU into a
// chunk, released with the counts written, then drawn.
struct DynamicVBOChunkHandle
{
    void* vertexPointer = nullptr;
    void* indexPointer = nullptr;
    uint32_t id = 0;
    uint32_t frame = 0;

    bool IsValid() const { return id != 0; }
};
static_assert(sizeof(DynamicVBOChunkHandle) == 24, "chunk handles travel by value");

class DynamicVBO
{
public:
    virtual ~DynamicVBO() = default;
    virtual bool GetChunk(uint32_t vertexStride, uint32_t maxVertices, uint32_t maxIndices, int topology,
                          DynamicVBOChunkHandle* chunk) = 0;
    virtual void ReleaseChunk(DynamicVBOChunkHandle& chunk, uint32_t verticesWritten, uint32_t indicesWritten) = 0;
    virtual void DrawChunk(const DynamicVBOChunkHandle& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                           VertexDeclaration* declaration, const DrawBuffersRange* range) = 0;
    virtual void NewFrame(uint32_t frameIndex) { m_Frame = frameIndex; }

    uint32_t GetFrame() const { return m_Frame; }

protected:
    uint32_t AllocateChunkHandle() { return ++m_LastChunkID == 0 ? ++m_LastChunkID : m_LastChunkID; }

    uint32_t m_LastChunkID = 0;
    uint32_t m_Frame = 0;
};

class GpuProgram;
class GpuProgramParameters;
struct GpuProgramPatchInfo;
class ThreadSharedObject;
struct JobFence;

// One per-stage entry of SetShadersMainThread: the program, its parameters
// and the parameter buffer they wrote for this draw. The values are written
// by the caller, which holds the property sheets, before the call; while the
// device records a display list the caller also gives where in that buffer
// the values that change between replays lie, so that the list can refresh
// them (null when nothing is recorded).
struct GpuProgramStageBinding
{
    GpuProgram* program = nullptr;
    const GpuProgramParameters* parameters = nullptr;
    const uint8_t* values = nullptr;
    const GpuProgramPatchInfo* patches = nullptr;
};
