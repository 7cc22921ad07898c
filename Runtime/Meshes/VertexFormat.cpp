/*
 * Finds or builds the device's vertex declaration for a mesh layout and a set of shader channels,
 * and counts the holders of each mesh buffer. The manager turns a layout into its one shared
 * format, which keeps its declarations sorted by additional layout and channel mask. Channels that
 * the mesh lacks but the device feeds go into default streams after the mesh's own, and the draw
 * record gets its default buffers from a second walk over the channels in the same order. Buffer
 * records share counted holds, and a write needs a hold with a single holder.
 */
#include "Runtime/Meshes/VertexFormat.h"

#include <algorithm>
#include <atomic>

#include "Runtime/GfxDevice/Base/GraphicsCaps.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

namespace
{
uint32_t AvailableChannelsOf(const VertexChannelsLayout& layout)
{
    uint32_t mask = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (layout.channels[c].dimension != 0)
            mask |= 1u << c;
    return mask;
}

// Counts up to the highest stream in use, gaps included: channels in streams 0 and 2 give 3, and a
// layout with no channels gives 0.
int StreamCountOf(const VertexChannelsLayout& layout)
{
    int highest = -1;
    for (int c = 0; c < kShaderChannelCount; ++c)
        if (layout.channels[c].dimension != 0)
            highest = std::max<int>(highest, layout.channels[c].stream);
    return highest + 1;
}

uint32_t AlwaysFedChannels()
{
    return uint32_t(GetGraphicsCaps().alwaysAvailableChannels);
}

int DefaultStreamKind(int channel)
{
    return channel == kShaderChannelNormal || channel == kShaderChannelTangent ? 1 : 0;
}
}

VertexFormat::VertexFormat(uint32_t serial, const VertexChannelsLayout& layout, bool realDevice)
    : m_Serial(serial), m_AvailableChannels(AvailableChannelsOf(layout)), m_Layout(layout), m_RealDevice(realDevice)
{
}

VertexDeclaration* VertexFormat::GetVertexDeclaration(uint32_t channels, const VertexFormat* additional)
{
    const uint32_t alwaysFed = AlwaysFedChannels();
    channels &= m_AvailableChannels | alwaysFed | kShaderChannelsTexCoords;
    // The additional layout's serial fills the high half and the channel mask the low half.
    // Serials from the manager start at 1, which leaves 0 for no additional layout. The vector
    // stays sorted by this key, as the binary search requires.
    const uint64_t key = (uint64_t(additional != nullptr ? additional->m_Serial : 0) << 32) | channels;
    auto found = std::lower_bound(m_Declarations.begin(), m_Declarations.end(), key,
                                  [](const std::pair<uint64_t, VertexDeclaration*>& entry, uint64_t value)
                                  { return entry.first < value; });
    if (found != m_Declarations.end() && found->first == key)
        return found->second;

    VertexChannelsLayout layout = {};
    // Streams are numbered mesh first, then additional, then defaults: with two mesh streams and
    // one additional, the additional one becomes 2 and defaults start at 3. A mesh layout without
    // channels still reserves stream 0.
    int base = std::max(StreamCountOf(m_Layout), 1);
    VertexChannelsLayout extra = {};
    if (additional != nullptr)
    {
        extra = additional->m_Layout;
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (extra.channels[c].dimension != 0)
                extra.channels[c].stream = uint8_t(extra.channels[c].stream + base);
        base += std::max(StreamCountOf(additional->m_Layout), 0);
    }
    int defaultStream[2] = {-1, -1};
    int nextStream = base;
    const ChannelInfo* lastTexCoord = nullptr;
    ChannelInfo lastTexCoordRecord;
    for (int c = 0; c < kShaderChannelCount && (1u << c) <= channels; ++c)
    {
        ChannelInfo record = m_Layout.channels[c];
        if (additional != nullptr && extra.channels[c].dimension != 0)
            record = extra.channels[c];
        const bool isTexCoord = c >= kShaderChannelTexCoord0 && c <= kShaderChannelTexCoord3;
        if (isTexCoord && record.dimension != 0)
        {
            // Remembered before the mask test below, so a requested texture coordinate that has no
            // record can repeat the nearest lower one even when that one was not requested.
            lastTexCoordRecord = record;
            lastTexCoord = &lastTexCoordRecord;
        }
        if ((channels & (1u << c)) == 0)
            continue;
        if (record.dimension != 0)
            layout.channels[c] = record;
        else if (isTexCoord && lastTexCoord != nullptr)
            layout.channels[c] = *lastTexCoord;
        else if (alwaysFed & (1u << c))
        {
            // Channels of one kind share a stream, opened by the first that needs it. In kind 0,
            // colour sits at byte 0 and other channels at byte 4; normal and tangent both read
            // byte 0 of kind 1.
            const int kind = DefaultStreamKind(c);
            if (defaultStream[kind] < 0)
                defaultStream[kind] = nextStream++;
            ChannelInfo fed;
            fed.stream = uint8_t(defaultStream[kind]);
            fed.offset = (c == kShaderChannelNormal || c == kShaderChannelColor || c == kShaderChannelTangent) ? 0 : 4;
            fed.format = kChannelFormatColor;
            fed.dimension = 4;
            layout.channels[c] = fed;
        }
    }
    GfxDevice* device = m_RealDevice ? GetRealGfxDevice() : &GetGfxDevice();
    VertexDeclaration* declaration = device != nullptr ? device->GetVertexDeclaration(layout) : nullptr;
    m_Declarations.insert(found, {key, declaration});
    return declaration;
}

// Map nodes do not move, so the returned pointer survives later insertions.
VertexFormat* MeshVertexFormatManager::GetVertexFormat(const VertexChannelsLayout& layout)
{
    auto found = m_Formats.find(layout);
    if (found != m_Formats.end())
        return &found->second;
    ++m_Serial;
    return &m_Formats.emplace(layout, VertexFormat(m_Serial, layout, false)).first->second;
}

VertexFormat* MeshVertexFormatManager::GetDefaultVertexFormat(uint32_t channels)
{
    VertexChannelsLayout layout = {};
    MakeDefaultChannelLayout(channels, DefaultChannelFormats, layout);
    return GetVertexFormat(layout);
}

void MeshVertexFormatManager::ForgetDeviceDeclarations()
{
    for (auto& [layout, format] : m_Formats)
        format.ForgetDeclarations();
}

MeshVertexFormatManager& GetMeshVertexFormatManager()
{
    static MeshVertexFormatManager manager;
    return manager;
}

struct SharedMeshRenderingData::BufferHold
{
    GfxBuffer* buffer = nullptr;
    std::atomic<int> holders{1};
};

namespace
{
SharedMeshRenderingData::BufferHold* Hold(SharedMeshRenderingData::BufferHold* hold)
{
    if (hold != nullptr)
        hold->holders.fetch_add(1);
    return hold;
}

void Drop(SharedMeshRenderingData::BufferHold*& hold)
{
    // The value returned is the count before the decrement, so 1 marks the last holder. The hold
    // is freed even when there is no device left to delete the buffer.
    if (hold != nullptr && hold->holders.fetch_sub(1) == 1)
    {
        if (hold->buffer != nullptr && IsGfxDevice())
            GetGfxDevice().DeleteBuffer(hold->buffer);
        delete hold;
    }
    hold = nullptr;
}

// Keeps a buffer that this record alone holds; otherwise lets go and creates a new one, which the
// caller must fill because nothing is copied over. With no device or a failed creation it returns
// null and leaves the slot empty.
template <class Buffer>
Buffer* Writable(SharedMeshRenderingData::BufferHold*& hold, Buffer* (GfxDevice::*create)())
{
    if (hold != nullptr && hold->holders.load() == 1 && hold->buffer != nullptr)
        return static_cast<Buffer*>(hold->buffer);
    Drop(hold);
    Buffer* buffer = IsGfxDevice() ? (GetGfxDevice().*create)() : nullptr;
    if (buffer == nullptr)
        return nullptr;
    hold = new SharedMeshRenderingData::BufferHold;
    hold->buffer = buffer;
    return buffer;
}
}

// Raises the counts instead of copying buffers, so the first of the two records to call a Create
// method gets a new buffer while the other keeps the old.
SharedMeshRenderingData::SharedMeshRenderingData(const SharedMeshRenderingData& source)
    : m_Index(Hold(source.m_Index)), m_Format(source.m_Format)
{
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        m_Vertex[s] = Hold(source.m_Vertex[s]);
        m_Strides[s] = source.m_Strides[s];
    }
}

SharedMeshRenderingData::~SharedMeshRenderingData()
{
    ReleaseAll();
}

IndexBuffer* SharedMeshRenderingData::GetIndexBuffer() const
{
    return m_Index != nullptr ? static_cast<IndexBuffer*>(m_Index->buffer) : nullptr;
}

VertexBuffer* SharedMeshRenderingData::GetVertexBuffer(int stream) const
{
    return m_Vertex[stream] != nullptr ? static_cast<VertexBuffer*>(m_Vertex[stream]->buffer) : nullptr;
}

IndexBuffer* SharedMeshRenderingData::CreateIndexBuffer()
{
    return Writable<IndexBuffer>(m_Index, &GfxDevice::CreateIndexBuffer);
}

VertexBuffer* SharedMeshRenderingData::CreateVertexBuffer(int stream)
{
    return Writable<VertexBuffer>(m_Vertex[stream], &GfxDevice::CreateVertexBuffer);
}

void SharedMeshRenderingData::ReleaseIndexBuffer()
{
    Drop(m_Index);
}

void SharedMeshRenderingData::ReleaseVertexBuffer(int stream)
{
    Drop(m_Vertex[stream]);
    m_Strides[stream] = 0;
}

void SharedMeshRenderingData::ReleaseAll()
{
    ReleaseIndexBuffer();
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
        ReleaseVertexBuffer(int(s));
    m_Format = nullptr;
}

void AddDefaultStreamsToMeshBuffers(GfxDevice& device, MeshBuffers& buffers, uint32_t vertexCount,
                                    uint32_t usedChannels, uint32_t suppliedChannels)
{
    const uint32_t missing = usedChannels & ~suppliedChannels & AlwaysFedChannels();
    bool added[2] = {false, false};
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((missing & (1u << c)) == 0)
            continue;
        // The first missing channel of a kind claims the next stream, in ascending channel order
        // as in GetVertexDeclaration, so the mesh's and additional streams must already be in the
        // record.
        const int kind = DefaultStreamKind(c);
        if (added[kind] || buffers.streamCount >= MeshBuffers::kMaxStreams)
            continue;
        added[kind] = true;
        VertexStreamSource& stream = buffers.streams[buffers.streamCount++];
        stream.buffer = device.GetDefaultVertexBuffer(kind, int(vertexCount));
        stream.stride = 8;
    }
}
