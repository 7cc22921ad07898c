// Shared, immutable vertex layouts and the device declarations made for
// them: one VertexFormat per distinct layout (the manager hands it out), each
// caching a declaration per channel subset and additional layout. Also the
// record of a mesh's device buffers (SharedMeshRenderingData) and the draw
// record meshes fill for the device (MeshBuffers). Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Meshes/VertexData.h"

class GfxDevice;

class VertexFormat
{
public:
    VertexFormat(uint32_t serial, const VertexChannelsLayout& layout, bool realDevice);

    VertexDeclaration* GetVertexDeclaration(uint32_t channels, const VertexFormat* additional);
    uint32_t GetSerial() const { return m_Serial; }
    uint32_t GetAvailableChannels() const { return m_AvailableChannels; }
    const VertexChannelsLayout& GetLayout() const { return m_Layout; }
    // The device owns the declarations: forgotten when it goes.
    void ForgetDeclarations() { m_Declarations.clear(); }

private:
    uint32_t m_Serial;
    uint32_t m_AvailableChannels;
    VertexChannelsLayout m_Layout;
    std::vector<std::pair<uint64_t, VertexDeclaration*>> m_Declarations;
    bool m_RealDevice;
};

class MeshVertexFormatManager
{
public:
    VertexFormat* GetVertexFormat(const VertexChannelsLayout& layout);
    VertexFormat* GetDefaultVertexFormat(uint32_t channels);
    size_t GetFormatCount() const { return m_Formats.size(); }
    // Before the device that made them is deleted: the formats stay (meshes
    // hold them), their declarations are made again on the next device.
    void ForgetDeviceDeclarations();

private:
    std::map<VertexChannelsLayout, VertexFormat> m_Formats;
    uint32_t m_Serial = 0;
};

// Exists from the engine's init registry run to its clean-up.
MeshVertexFormatManager& GetMeshVertexFormatManager();

// The device buffers of one mesh. Each buffer is counted on its own: a
// record made while another holder kept the old one refers to the same
// buffers, a record about to rewrite a buffer that another still holds gets
// a new one, and the last record to let go of a buffer deletes it, once.
class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    SharedMeshRenderingData() = default;
    // A record holding the same buffers, strides and format.
    explicit SharedMeshRenderingData(const SharedMeshRenderingData& source);
    ~SharedMeshRenderingData() override;

    IndexBuffer* GetIndexBuffer() const;
    VertexBuffer* GetVertexBuffer(int stream) const;
    uint32_t GetStride(int stream) const { return m_Strides[stream]; }
    VertexFormat* GetVertexFormat() const { return m_Format; }
    void SetVertexFormat(VertexFormat* format) { m_Format = format; }
    void SetStride(int stream, uint32_t stride) { m_Strides[stream] = stride; }

    // The buffer to write into: this record's own, made when missing or
    // still held by another record.
    IndexBuffer* CreateIndexBuffer();
    VertexBuffer* CreateVertexBuffer(int stream);
    void ReleaseIndexBuffer();
    void ReleaseVertexBuffer(int stream);
    void ReleaseAll();

    struct BufferHold;

private:
    BufferHold* m_Index = nullptr;
    BufferHold* m_Vertex[kMaxVertexStreams] = {};
    uint32_t m_Strides[kMaxVertexStreams] = {};
    VertexFormat* m_Format = nullptr;
};

// What a draw needs of a mesh: its index buffer, vertex streams and the
// declaration for the shader's channels.
struct MeshBuffers
{
    enum
    {
        kMaxStreams = kMaxVertexStreams + 4
    };
    IndexBuffer* indexBuffer = nullptr;
    int streamCount = 0;
    VertexStreamSource streams[kMaxStreams];
    VertexDeclaration* vertexDeclaration = nullptr;

    void Clear() { *this = MeshBuffers(); }
};

void AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount,
                                    uint32_t usedChannels, uint32_t suppliedChannels);
