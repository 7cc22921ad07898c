// The fixed records of the commands whose payload is more than a few words,
// laid out once for the client that writes them and the worker that reads
// them.
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/Base/ShaderChannels.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

struct CreatedGpuProgramData;
class GfxDevice;
class GpuProgram;
class GpuProgramParameters;
class GfxBuffer;

namespace gfxstream
{
struct ClearRecord
{
    uint32_t flags;
    float color[4];
    float depth;
    int32_t stencil;
};
static_assert(sizeof(ClearRecord) == 28, "");

struct TextureParamsRecord
{
    TextureID texture;
    int32_t dimension, filter, wrap, anisoLevel;
    float mipBias;
    uint8_t hasMipMap, pad[3];
    int32_t colorSpace, reserved;
};
static_assert(sizeof(TextureParamsRecord) == 36, "");

struct CreateProgramRecord
{
    int32_t programType, pad;
    const char* source;
    uint32_t length, pad2;
    CreatedGpuProgramData* output;
    GpuProgram** result;
};
static_assert(sizeof(CreateProgramRecord) == 40, "");

struct SetShadersRecord
{
    GpuProgram* programs[kShaderTypeCount];
    const GpuProgramParameters* parameters[kShaderTypeCount];
};
static_assert(sizeof(SetShadersRecord) == 96, "");

struct SkinRecord
{
    VertexBuffer* source;
    VertexBuffer* influences;
    VertexBuffer* destination;
    void* poseBuffer;
    uint32_t sourceStride;
    int32_t vertexCount, bonesPerVertex;
    uint32_t channelMask, lastInPass;
};

struct SurfacePairRecord
{
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
};

struct SurfaceHintRecord
{
    RenderSurfaceBase* surface;
    int32_t hint, reserved;
};

struct NativeTextureRecord
{
    TextureID texture;
    int32_t pad;
    intptr_t nativeTexture;
    int32_t dimension, reserved;
};
static_assert(sizeof(NativeTextureRecord) == 24, "");

struct Upload2DRecord
{
    TextureID texture;
    int32_t dimension;
    uint32_t size;
    int32_t width, height, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace, reserved;
};
static_assert(sizeof(Upload2DRecord) == 40, "");

struct UploadSubData2DRecord
{
    TextureID texture;
    uint32_t size;
    int32_t mipLevel, x, y, width, height, format, colorSpace;
};
static_assert(sizeof(UploadSubData2DRecord) == 36, "");

struct UploadCubeRecord
{
    TextureID texture;
    uint32_t size, faceDataSize;
    int32_t width, format, mipCount;
    uint32_t uploadFlags;
    int32_t colorSpace;
};
static_assert(sizeof(UploadCubeRecord) == 32, "");

struct Upload3DRecord
{
    TextureID texture;
    uint32_t size;
    int32_t width, height, depth, format, mipCount;
    uint32_t uploadFlags;
};
static_assert(sizeof(Upload3DRecord) == 32, "");

struct SparseTextureRecord
{
    TextureID texture;
    int32_t width, height, format, mipCount, reserved;
    int32_t* result;
};
static_assert(sizeof(SparseTextureRecord) == 32, "");

struct SparseTileRecord
{
    TextureID texture;
    int32_t tileX, tileY, mip;
    uint32_t size;
    int32_t pitch;
};

struct PresentRecord
{
    uint8_t signalWhenDone;
    uint8_t hasArguments;
    uint8_t pad[2];
    uint32_t presentNumber;
};

struct PresentArguments
{
    int32_t frameInfo;
    int32_t reserved[8];
};
static_assert(sizeof(PresentArguments) == 36, "");

struct ImmediateBeginRecord
{
    int32_t primitive;
    uint8_t hasChannels, pad[3];
};

struct ScreenshotRecord
{
    int32_t x, y, width, height;
    uint8_t* destination;
    bool* result;
};

struct ReadbackRecord
{
    const GfxReadbackImage* image; // the client waits for the reply, so the caller's record outlives the read
    int32_t x, y, width, height, destX, destY;
    bool* result;
};
static_assert(sizeof(ReadbackRecord) == 40, "");

struct GrabRecord
{
    RenderSurfaceBase* color;
    RenderSurfaceBase* depth;
    int32_t x, y, width, height;
};

struct UpdateBufferRecord
{
    GfxBuffer* buffer;
    int32_t usageMode, label;
    uint64_t size;
    uint32_t flags, hasData;
};
static_assert(sizeof(UpdateBufferRecord) == 32, "");

struct EndBufferWriteRecord
{
    GfxBuffer* buffer;
    uint64_t offset, size;
};

// Vertex streams one draw may name.
constexpr int kMaxDrawStreams = 16;

struct DrawBuffersRecord
{
    IndexBuffer* indexBuffer;
    uint32_t streamCount, rangeCount;
    VertexDeclaration* declaration;
    ChannelAssigns channels;
};

struct NamedObjectRecord
{
    void* object;
    uint32_t length, pad;
};

struct WaitForUploadRecord
{
    void* request;
    uint64_t expectedCount;
};

struct ResolveComputeRecord
{
    void* holder;
    void* resources;
};

struct StatsRecord
{
    int32_t primitives, vertices, objects;
};

// Active colour targets 0 .. colorCount-1 and the depth target, each the
// real surface of its client record or the real device's back buffer.
RenderSurfaceSetup TranslateRenderSurfaceSetup(const RenderSurfaceSetup& setup, GfxDevice& real);
}
