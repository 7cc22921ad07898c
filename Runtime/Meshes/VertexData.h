// The vertex block of one mesh: up to eight shader channels, each with a
// storage format and a component count, packed into up to four streams of
// one allocation. Streams start 16-byte aligned and the block carries 16
// spare zero bytes, so the vector kernels may read whole 16-byte groups.
// Channel records (ChannelInfo, VertexChannelsLayout) are the device's, so
// the device takes a mesh's layout as it stands.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/GfxDevice/GfxDeviceObjects.h"

enum : uint32_t
{
    kMaxVertexStreams = 4,
    kShaderChannelsAll = 0xFF,
    kShaderChannelsTexCoords = 0x78,
    kMaxSupportedVertexCount = 65535,
};

// (format, dimension) of one channel.
struct ChannelFormat
{
    uint8_t format = 0;
    uint8_t dimension = 0;
};
typedef ChannelFormat ChannelFormats[kShaderChannelCount];

extern const ChannelFormats DefaultChannelFormats;
// Stream masks, stream 0 first.
extern const uint32_t SingleStreamLayout[kMaxVertexStreams];
extern const uint32_t SplitStreamLayout[kMaxVertexStreams];

struct StreamInfo
{
    uint32_t channelMask = 0;
    uint32_t offset = 0;
    uint8_t stride = 0;

    bool operator==(const StreamInfo& other) const
    {
        return channelMask == other.channelMask && offset == other.offset && stride == other.stride;
    }
};

int GetVertexFormatSize(int format);
// Bytes of one interleaved vertex of channels; offsets (when given) of each
// present channel, packed in channel order.
uint32_t ComputeChannelOffsets(uint32_t channels, const ChannelFormats formats, uint8_t offsets[kShaderChannelCount]);
// One interleaved stream 0; records of absent channels are left as they are.
uint32_t MakeDefaultChannelLayout(uint32_t channels, const ChannelFormats formats, VertexChannelsLayout& layout);
uint32_t MakeChannelLayoutWithOverrides(uint32_t overrideChannels, const ChannelFormats overrideFormats,
                                        uint32_t baseChannels, const ChannelFormats baseFormats,
                                        VertexChannelsLayout& layout);
bool operator<(const VertexChannelsLayout& a, const VertexChannelsLayout& b);
bool operator==(const VertexChannelsLayout& a, const VertexChannelsLayout& b);

class VertexData
{
public:
    VertexData() = default;
    // A copy restricted to channels, with the source's streams and formats.
    VertexData(const VertexData& source, uint32_t channels);
    ~VertexData();
    VertexData(const VertexData&) = delete;
    VertexData& operator=(const VertexData&) = delete;

    void UpdateStreams(uint32_t vertexCount, uint32_t newChannels, uint32_t dropChannels,
                       const uint32_t streamMasks[kMaxVertexStreams], const ChannelFormats formats);
    void Resize(uint32_t vertexCount, uint32_t newChannels, uint32_t dropChannels,
                const uint32_t streamMasks[kMaxVertexStreams], const ChannelFormats formats);
    void Swap(VertexData& other);
    void Deallocate();
    void SetDefaultChannelValues(uint32_t firstVertex, uint32_t count, uint32_t channels);
    void SwapEndianness();
    // Describes an outside array as the one channel of stream 0 (not owned).
    void SetSingleChannelView(int channel, int format, int dimension, uint32_t vertexCount, void* data);

    // (null, 1) for channel -1, no block or an absent channel.
    uint8_t* GetChannelIterator(int channel, uint32_t firstVertex, uint32_t& stride) const;
    void GetChannelFormats(ChannelFormats formats) const;
    void GetStreamMasks(uint32_t masks[kMaxVertexStreams]) const;

    const VertexChannelsLayout& GetChannels() const { return m_Channels; }
    const ChannelInfo& GetChannel(int channel) const { return m_Channels.channels[channel]; }
    const StreamInfo& GetStream(int stream) const { return m_Streams[stream]; }
    const StreamInfo* GetStreams() const { return m_Streams; }
    uint8_t* GetDataPtr() const { return m_Data; }
    uint32_t GetChannelMask() const { return m_CurrentChannels; }
    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint64_t GetVertexSize() const { return m_VertexSize; }
    bool HasChannel(int channel) const { return (m_CurrentChannels & (1u << channel)) != 0; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "VertexData"; }

private:
    void AllocateZeroed(uint32_t dataSize);
    void RebuildAfterRead(uint32_t storedChannelCount, const ChannelInfo* stored);

    VertexChannelsLayout m_Channels = {};
    StreamInfo m_Streams[kMaxVertexStreams] = {};
    uint64_t m_VertexSize = 0;
    uint8_t* m_Data = nullptr;
    bool m_OwnsData = true;
    uint32_t m_CurrentChannels = 0;
    uint32_t m_VertexCount = 0;
    uint32_t m_DataSize = 0;
};

// Copies vertexCount vertices of channels between two layouts, converting
// formats; a conversion that does not exist is reported once per channel and
// leaves that channel's destination as it was.
void CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexChannelsLayout& sourceLayout,
                  const StreamInfo* sourceStreams, const uint8_t* sourceData,
                  const VertexChannelsLayout& destinationLayout, const StreamInfo* destinationStreams,
                  uint8_t* destinationData);
void CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source, VertexData& destination);
// Reverses the float and half components of a block laid out as given.
void SwapVertexBytes(const VertexChannelsLayout& layout, const StreamInfo* streams, uint32_t vertexCount,
                     uint8_t* data);

// Packed output for dynamic batching: position, normal, extra words, tangent
// (flags 1/2/4/8 ask for missing channels with defaults, 0x10 transforms
// normals by the inverse transpose). Returns the bytes written per vertex.
enum : uint32_t
{
    kTransformDefaultNormal = 1,
    kTransformDefaultColor = 2,
    kTransformDefaultTexCoord = 4,
    kTransformDefaultTangent = 8,
    kTransformNormalsInverseTranspose = 0x10,
};
uint32_t TransformVerticesStrided(uint8_t* destination, const Matrix4x4f& matrix, uint32_t vertexCount,
                                  const uint8_t* source, int normalOffset, int tangentOffset, uint32_t stride,
                                  const uint8_t* extraSource, uint32_t extraStride, uint32_t extraBytes,
                                  uint32_t flags);
void TransformVertexStream(const Matrix4x4f& matrix, uint8_t* destination, size_t byteCount, const uint8_t* source,
                           uint32_t stride, bool hasNormals, bool hasTangents);
