// A command buffer's commands, one typed record each: the record names its
// command id (kId) and holds the command's arguments in their stream layout.
// The writer puts a command with PutCommand and Execute reads it with
// CommandReader::Get, the same record on both ends, so the two cannot drift
// apart. Drawing commands carry a property block after their record (its
// size is the record's blockSize), read and written right after it.
//
// Stream layout: each command starts at the next multiple of 4 with its
// uint32 id; its record follows at once, or at the next multiple of 8 for
// records marked kAlign8. Integers are native-endian; objects are named by
// instance ID.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Camera/RenderLoops/RenderingCommandBuffer.h"
#include "Runtime/Core/Containers/dynamic_array.h"

namespace cmdbuf
{
typedef void (*PluginCallbackFunction)(int eventID);

struct DrawRendererCmd
{
    static constexpr RenderCommandID kId = kRenderCommandDrawRenderer;
    int32_t renderer, material;
    int16_t subMesh, pass; // pass -1: every pass
};
// Followed by blockSize bytes of a serialized property sheet.
struct DrawMeshCmd
{
    static constexpr RenderCommandID kId = kRenderCommandDrawMesh;
    float objectToWorld[16];
    int32_t mesh, material;
    int16_t subMesh, pass;
    int32_t blockSize;
};
// Followed by blockSize bytes of a serialized property sheet.
struct DrawProceduralCmd
{
    static constexpr RenderCommandID kId = kRenderCommandDrawProcedural;
    float objectToWorld[16];
    int32_t material, pass, topology, vertexCount, instanceCount, blockSize;
};
// Followed by blockSize bytes of a serialized property sheet.
struct DrawProceduralIndirectCmd
{
    static constexpr RenderCommandID kId = kRenderCommandDrawProceduralIndirect;
    float objectToWorld[16];
    int32_t material, pass, topology, computeBuffer, argumentOffset, blockSize;
};
struct SetRenderTargetCmd
{
    static constexpr RenderCommandID kId = kRenderCommandSetRenderTarget;
    RenderTargetRef target;
    int32_t mip, face;
};
struct SetRenderTargetMultiCmd
{
    static constexpr RenderCommandID kId = kRenderCommandSetRenderTargetMulti;
    int32_t count; // 1 to 8 colour targets
    int32_t textureIDs[8], builtinTypes[8], temporaryNameIDs[8];
    RenderTargetRef depth;
    int32_t mip, face;
    RenderTargetRef Color(int i) const { return RenderTargetRef{textureIDs[i], builtinTypes[i], temporaryNameIDs[i]}; }
};
struct BlitCmd
{
    static constexpr RenderCommandID kId = kRenderCommandBlit;
    RenderTargetRef source, destination;
    int32_t material; // 0: plain copy
    int16_t pass, unused;
};
struct ClearTargetCmd
{
    static constexpr RenderCommandID kId = kRenderCommandClearTarget;
    float color[4];
    int32_t flags;
    float depth;
    int32_t stencil;
};
struct TempTextureGetCmd
{
    static constexpr RenderCommandID kId = kRenderCommandTempTextureGet;
    int32_t nameID, width, height, format, depthBits, filter, readWrite, antiAliasing;
};
struct TempTextureReleaseCmd
{
    static constexpr RenderCommandID kId = kRenderCommandTempTextureRelease;
    int32_t nameID;
};
// A global shader property set by name for the commands after it.
template <RenderCommandID kCommand, class T>
struct GlobalPropertyCmd
{
    static constexpr RenderCommandID kId = kCommand;
    int32_t nameID;
    T value;
};
using GlobalFloatCmd = GlobalPropertyCmd<kRenderCommandGlobalFloat, float>;
using GlobalVectorCmd = GlobalPropertyCmd<kRenderCommandGlobalVector, float[4]>;
using GlobalMatrixCmd = GlobalPropertyCmd<kRenderCommandGlobalMatrix, float[16]>;
using SetGlobalTextureCmd = GlobalPropertyCmd<kRenderCommandSetGlobalTexture, RenderTargetRef>;
struct ShadowSamplingModeCmd
{
    static constexpr RenderCommandID kId = kRenderCommandShadowSamplingMode;
    RenderTargetRef shadowMap;
    int32_t mode;
};
struct PluginCallbackCmd
{
    static constexpr RenderCommandID kId = kRenderCommandPluginCallback;
    static constexpr bool kAlign8 = true;
    PluginCallbackFunction callback;
    int32_t eventID, unused;
};

// The stream's argument sizes and offsets.
static_assert(sizeof(DrawRendererCmd) == 12 && offsetof(DrawRendererCmd, pass) == 10);
static_assert(sizeof(DrawMeshCmd) == 80 && offsetof(DrawMeshCmd, mesh) == 64 && offsetof(DrawMeshCmd, blockSize) == 76);
static_assert(sizeof(DrawProceduralCmd) == 88 && offsetof(DrawProceduralCmd, blockSize) == 84);
static_assert(sizeof(DrawProceduralIndirectCmd) == 88 && offsetof(DrawProceduralIndirectCmd, computeBuffer) == 76);
static_assert(sizeof(SetRenderTargetCmd) == 20);
static_assert(sizeof(SetRenderTargetMultiCmd) == 120 && offsetof(SetRenderTargetMultiCmd, depth) == 100);
static_assert(sizeof(BlitCmd) == 32 && offsetof(BlitCmd, pass) == 28);
static_assert(sizeof(ClearTargetCmd) == 28);
static_assert(sizeof(TempTextureGetCmd) == 32);
static_assert(sizeof(TempTextureReleaseCmd) == 4);
static_assert(sizeof(GlobalFloatCmd) == 8 && sizeof(GlobalVectorCmd) == 20 && sizeof(GlobalMatrixCmd) == 68);
static_assert(sizeof(SetGlobalTextureCmd) == 16 && sizeof(ShadowSamplingModeCmd) == 16);
static_assert(sizeof(PluginCallbackCmd) == 16 && offsetof(PluginCallbackCmd, eventID) == 8);

template <class T>
constexpr size_t RecordAlignment()
{
    if constexpr (requires { T::kAlign8; })
        return 8;
    else
        return 4;
}

template <class T>
concept CarriesPropertyBlock = requires(T record)
{
    record.blockSize;
};

inline size_t AlignUp(size_t position, size_t to)
{
    return (position + to - 1) & ~(to - 1);
}

inline void PadTo(dynamic_array<uint8_t>& bytes, size_t to)
{
    while (bytes.size() % to != 0)
        bytes.push_back(0);
}

inline void PutBytes(dynamic_array<uint8_t>& bytes, const void* data, size_t size)
{
    const uint8_t* source = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        bytes.push_back(source[i]);
}

// The command's id, its record and, for drawing commands, its property
// block (record.blockSize bytes).
template <class T>
void PutCommand(dynamic_array<uint8_t>& bytes, const T& record, const void* block = nullptr)
{
    PadTo(bytes, 4);
    const uint32_t id = T::kId;
    PutBytes(bytes, &id, 4);
    PadTo(bytes, RecordAlignment<T>());
    PutBytes(bytes, &record, sizeof(T));
    if constexpr (CarriesPropertyBlock<T>)
    {
        PadTo(bytes, 4);
        if (block != nullptr && record.blockSize > 0)
            PutBytes(bytes, block, size_t(record.blockSize));
        PadTo(bytes, 4);
    }
}

// Walks a stream; every read checks that it stays inside it.
class CommandReader
{
public:
    CommandReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool AtEnd() const { return m_Position >= m_Size; }
    // The next command's id; false when no whole id is left.
    bool NextId(uint32_t& id)
    {
        m_Position = AlignUp(m_Position, 4);
        if (!Has(4))
            return false;
        std::memcpy(&id, m_Data + m_Position, 4);
        m_Position += 4;
        return true;
    }
    template <class T>
    bool Get(T& record)
    {
        m_Position = AlignUp(m_Position, RecordAlignment<T>());
        if (!Has(sizeof(T)))
            return false;
        std::memcpy(&record, m_Data + m_Position, sizeof(T));
        m_Position += sizeof(T);
        return true;
    }
    // A block of size bytes from the next multiple of 4; null when the
    // stream ends first.
    const uint8_t* GetBlock(size_t size)
    {
        const size_t start = AlignUp(m_Position, 4);
        if (start > m_Size || m_Size - start < AlignUp(size, 4))
            return nullptr;
        m_Position = start + AlignUp(size, 4);
        return m_Data + start;
    }

private:
    bool Has(size_t bytes) const { return m_Position <= m_Size && m_Size - m_Position >= bytes; }
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};
} // namespace cmdbuf
