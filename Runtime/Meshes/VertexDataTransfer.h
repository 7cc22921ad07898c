// The serialized form of VertexData: the channel mask, the vertex count,
// the channel records and the vertex bytes as one typeless blob. Included by
// the file that instantiates it for the engine's transfer kinds, and by
// writers of other byte orders (tests), which instantiate it for theirs.
#pragma once

#include <limits>

#include <algorithm>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Serialize/SerializeTraits.h"

template <>
struct SerializeTraits<ChannelInfo>
{
    static const char* GetTypeString() { return "ChannelInfo"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsReference = false;
    static constexpr size_t kMinStreamSize = 4;

    template <class TransferFunction>
    static void Transfer(ChannelInfo& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.stream, "stream");
        transfer.Transfer(data.offset, "offset");
        transfer.Transfer(data.format, "format");
        transfer.Transfer(data.dimension, "dimension");
    }
};

template <class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    TRANSFER(m_CurrentChannels);
    TRANSFER(m_VertexCount);
    dynamic_array<ChannelInfo> channels(MemLabel::TempAlloc);
    if constexpr (!TransferFunction::kIsReading)
        channels.assign(m_Channels.channels, m_Channels.channels + kShaderChannelCount);
    transfer.Transfer(channels, "m_Channels");
    if constexpr (TransferFunction::kIsReading)
        RebuildAfterRead(uint32_t(channels.size()), channels.data());

    uint32_t byteCount = m_Data != nullptr ? m_DataSize : 0;
    transfer.TransferTypeless(&byteCount, "m_DataSize");
    if constexpr (TransferFunction::kIsReading)
    {
        Deallocate();
        m_DataSize = byteCount;
        AllocateZeroed(byteCount);
        transfer.TransferTypelessData(byteCount, m_Data);
        // The layout may describe more bytes than were stored: never let a
        // channel read past the block.
        uint64_t needed = 0;
        for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
            if (m_Streams[s].stride != 0)
                needed =
                    std::max<uint64_t>(needed, m_Streams[s].offset + uint64_t(m_Streams[s].stride) * m_VertexCount);
        // A present channel in a stream of no bytes a vertex would have every
        // vertex read the same bytes, however many vertices the data claims.
        for (int c = 0; c < kShaderChannelCount; ++c)
            if (m_VertexCount != 0 && m_Channels.channels[c].dimension != 0 &&
                m_Streams[m_Channels.channels[c].stream & 3].stride == 0)
                needed = std::numeric_limits<uint64_t>::max();
        // A component format the device cannot name, or more than four
        // components, makes no vertex attribute; and a stream wider than its
        // 8-bit stride would place channels past the end of every vertex.
        bool unknownChannel = false;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            const ChannelInfo& info = m_Channels.channels[c];
            if (info.dimension != 0 && (info.format > kChannelFormatByte || info.dimension > 4))
                unknownChannel = true;
        }
        if (unknownChannel)
            ErrorString("Vertex data has a channel of unknown format or dimension");
        else if (needed > m_DataSize)
            ErrorString("Vertex data is shorter than its layout");
        if (unknownChannel || needed > m_DataSize)
        {
            m_CurrentChannels = 0;
            m_VertexCount = 0;
            m_Channels = VertexChannelsLayout();
            std::fill(m_Streams, m_Streams + kMaxVertexStreams, StreamInfo());
            m_VertexSize = 0;
        }
    }
    else if constexpr (TransferFunction::kIsWriting)
    {
        if (transfer.NeedsByteSwap() && m_Data != nullptr)
        {
            dynamic_array<uint8_t> swapped(MemLabel::TempAlloc);
            swapped.assign(m_Data, m_Data + byteCount);
            SwapVertexBytes(m_Channels, m_Streams, m_VertexCount, swapped.data());
            transfer.TransferTypelessData(byteCount, swapped.data());
        }
        else
            transfer.TransferTypelessData(byteCount, m_Data);
    }
    else
        transfer.TransferTypelessData(byteCount, m_Data);
}
