/*
 * Packs vertex channels into interleaved streams inside one buffer and converts the data when that
 * layout changes. UpdateStreams is the centre: it derives strides, offsets and the total size from
 * channel masks and formats but never touches the bytes. The copy constructor and Resize therefore
 * compute the layout first, then allocate zeroed memory and move the vertices across with
 * CopyChannels, which works channel by channel between any two layouts. RebuildAfterRead uses the
 * same function to turn a stored layout into a current one. The buffer is either owned or borrowed
 * from a caller, and m_OwnsData decides whether it is freed.
 */
#include "Runtime/Meshes/VertexData.h"
#include "Runtime/Meshes/VertexDataTransfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Meshes/VectorKernels.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/SafeReadTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/SwapEndianBytes.h"
#include "Runtime/Serialize/TypeTreeTransfer.h"

// Indexed by channel number. With these formats the channels take 12, 12, 4, 8, 8, 8, 8 and 16
// bytes, so a vertex that has all of them is 76 bytes.
const ChannelFormats DefaultChannelFormats = {
    {kChannelFormatFloat, 3}, {kChannelFormatFloat, 3}, {kChannelFormatColor, 4}, {kChannelFormatFloat, 2},
    {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 2}, {kChannelFormatFloat, 4},
};
// One channel mask per stream. 0xFF puts all eight channels into stream 0, and a zero mask leaves
// a stream empty.
const uint32_t SingleStreamLayout[kMaxVertexStreams] = {0xFF, 0, 0, 0};
// 0x83 selects channels 0, 1 and 7 for stream 0, and 0x7C selects channels 2 to 6 for stream 1. In
// the default formats the strides are 40 and 36 bytes.
const uint32_t SplitStreamLayout[kMaxVertexStreams] = {0x83, 0x7C, 0, 0};

int GetVertexFormatSize(int format)
{
    return VertexChannelFormatSize(format);
}

// A channel with dimension 0 is absent and yields 0 bytes; three floats yield 12.
static uint32_t ChannelBytes(const ChannelInfo& info)
{
    return uint32_t(info.dimension) * uint32_t(GetVertexFormatSize(info.format));
}

// Packs the channels in ascending order without padding and returns the vertex size. With the
// default formats and mask 0x0B, channels 0, 1 and 3 land at 0, 12 and 24 and the result is 32.
// Offsets of channels outside the mask are left unwritten.
uint32_t ComputeChannelOffsets(uint32_t channels, const ChannelFormats formats, uint8_t offsets[kShaderChannelCount])
{
    uint32_t size = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels & (1u << c)) == 0)
            continue;
        // A null offsets array is allowed for callers that want only the size.
        if (offsets != nullptr)
            offsets[c] = uint8_t(size);
        size += uint32_t(formats[c].dimension) * uint32_t(GetVertexFormatSize(formats[c].format));
    }
    return size;
}

// Builds a single-stream layout from the union of both masks and returns its stride. Entries of
// channels in neither mask keep what the caller passed in, so a layout that will be compared with
// others has to be cleared beforehand.
uint32_t MakeChannelLayoutWithOverrides(uint32_t overrideChannels, const ChannelFormats overrideFormats,
                                        uint32_t baseChannels, const ChannelFormats baseFormats,
                                        VertexChannelsLayout& layout)
{
    const uint32_t channels = overrideChannels | baseChannels;
    uint32_t size = 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels & (1u << c)) == 0)
            continue;
        // A channel in both masks takes the override format.
        const ChannelFormat& format = (overrideChannels & (1u << c)) ? overrideFormats[c] : baseFormats[c];
        ChannelInfo& info = layout.channels[c];
        info.stream = 0;
        info.offset = uint8_t(size);
        info.format = format.format;
        info.dimension = format.dimension;
        size += ChannelBytes(info);
    }
    return size;
}

uint32_t MakeDefaultChannelLayout(uint32_t channels, const ChannelFormats formats, VertexChannelsLayout& layout)
{
    // The override mask is 0, so the first formats argument is never read and only fills the
    // parameter.
    return MakeChannelLayoutWithOverrides(0, formats, channels, formats, layout);
}

// Orders layouts by their raw bytes. The order has no geometric meaning; it is merely consistent
// with operator==, so layouts can serve as sorted keys.
bool operator<(const VertexChannelsLayout& a, const VertexChannelsLayout& b)
{
    return std::memcmp(&a, &b, sizeof(VertexChannelsLayout)) < 0;
}

// Every byte counts, including the entries of absent channels. UpdateStreams resets those entries
// so that stale values cannot make equal layouts differ.
bool operator==(const VertexChannelsLayout& a, const VertexChannelsLayout& b)
{
    return std::memcmp(&a, &b, sizeof(VertexChannelsLayout)) == 0;
}

// Copies the chosen channels and keeps the source's division into streams. A requested channel
// that the source lacks is in none of its stream masks, so it drops out in UpdateStreams.
VertexData::VertexData(const VertexData& source, uint32_t channels)
{
    ChannelFormats formats;
    source.GetChannelFormats(formats);
    uint32_t masks[kMaxVertexStreams];
    source.GetStreamMasks(masks);
    UpdateStreams(source.m_VertexCount, channels, 0, masks, formats);
    if (m_DataSize == 0 && source.m_Data == nullptr)
        return;
    // A source that has a layout but no data still gives this object a zero-filled buffer.
    AllocateZeroed(m_DataSize);
    if (source.m_Data == nullptr)
        return;
    if (m_DataSize == source.m_DataSize)
        std::memcpy(m_Data, source.m_Data, m_DataSize);
    else
        CopyChannels(m_VertexCount, m_CurrentChannels, source, *this);
}

VertexData::~VertexData()
{
    Deallocate();
}

// Does not free an earlier buffer, so the caller must have released or saved m_Data. The 16 extra
// bytes keep a 16-byte load that starts anywhere inside the data within the block.
void VertexData::AllocateZeroed(uint32_t dataSize)
{
    m_Data = static_cast<uint8_t*>(KOVEX_MALLOC_ALIGNED(MemLabel::VertexData, size_t(dataSize) + 16, 32));
    if (m_Data != nullptr)
        std::memset(m_Data, 0, size_t(dataSize) + 16);
    m_OwnsData = true;
}

// Frees only an owned buffer and merely forgets a borrowed one. Layout, vertex count and data size
// stay as they were.
void VertexData::Deallocate()
{
    if (m_OwnsData)
        KOVEX_FREE(MemLabel::VertexData, m_Data);
    m_Data = nullptr;
    m_OwnsData = true;
}

// The resulting channels are the new ones plus the previous ones not dropped, limited to those
// some stream mask names. New channels take their format from formats, kept ones retain their old
// format. Existing bytes no longer match afterwards unless the caller moves them.
void VertexData::UpdateStreams(uint32_t vertexCount, uint32_t newChannels, uint32_t dropChannels,
                               const uint32_t streamMasks[kMaxVertexStreams], const ChannelFormats formats)
{
    const uint32_t previous = m_CurrentChannels;
    // The loop overwrites m_Channels as it goes, so kept channels read their format from this
    // copy.
    const VertexChannelsLayout old = m_Channels;
    m_CurrentChannels = 0;
    m_VertexCount = vertexCount;
    m_VertexSize = 0;
    uint64_t end = 0;
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        StreamInfo& stream = m_Streams[s];
        stream = StreamInfo();
        const uint32_t mask = (newChannels | (previous & ~dropChannels)) & streamMasks[s];
        if (mask == 0)
            continue;
        stream.channelMask = mask;
        m_CurrentChannels |= mask;
        uint32_t stride = 0;
        for (int c = 0; c < kShaderChannelCount; ++c)
        {
            if ((mask & (1u << c)) == 0)
                continue;
            ChannelInfo& info = m_Channels.channels[c];
            info.stream = uint8_t(s);
            info.offset = uint8_t(stride);
            if (newChannels & (1u << c))
            {
                info.format = formats[c].format;
                info.dimension = formats[c].dimension;
            }
            else
            {
                info.format = old.channels[c].format;
                info.dimension = old.channels[c].dimension;
            }
            stride += ChannelBytes(info);
        }
        stream.stride = uint8_t(stride);
        // Each stream starts on a 16-byte boundary. Five vertices in the default split layout fill
        // 5 x 40 = 200 bytes, so stream 1 starts at 208 and the data ends at 208 + 5 x 36 = 388.
        end = (end + 15) & ~uint64_t(15);
        stream.offset = uint32_t(end);
        m_VertexSize += stride;
        end += uint64_t(vertexCount) * stride;
    }
    // Dimension 0 is how GetChannelIterator and CopyChannels recognise an absent channel.
    for (int c = 0; c < kShaderChannelCount; ++c)
        if ((m_CurrentChannels & (1u << c)) == 0)
            m_Channels.channels[c] = ChannelInfo();
    m_DataSize = uint32_t(std::min<uint64_t>(end, 0xFFFFFFF0u));
}

void VertexData::Resize(uint32_t vertexCount, uint32_t newChannels, uint32_t dropChannels,
                        const uint32_t streamMasks[kMaxVertexStreams], const ChannelFormats formats)
{
    // UpdateStreams replaces the whole description, while the old bytes can only be read through
    // the old one, so all of it is saved first.
    const VertexChannelsLayout oldChannels = m_Channels;
    StreamInfo oldStreams[kMaxVertexStreams];
    std::copy(m_Streams, m_Streams + kMaxVertexStreams, oldStreams);
    const uint32_t oldMask = m_CurrentChannels;
    const uint32_t oldCount = m_VertexCount;
    const uint32_t oldSize = m_DataSize;
    uint8_t* oldData = m_Data;
    const bool ownedOld = m_OwnsData;

    UpdateStreams(vertexCount, newChannels, dropChannels, streamMasks, formats);

    if (vertexCount == 0)
    {
        // The new layout is kept even without vertices, so a later Resize can carry its channels
        // on.
        Deallocate();
        return;
    }
    bool sameStreams = true;
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
        sameStreams = sameStreams && oldStreams[s] == m_Streams[s];
    // Reallocation preserves bytes at their old positions, which is right only if no channel or
    // stream has moved. A borrowed buffer must not be reallocated either.
    if (oldData != nullptr && ownedOld && sameStreams && oldChannels == m_Channels)
    {
        uint8_t* grown =
            static_cast<uint8_t*>(KOVEX_REALLOC_ALIGNED(MemLabel::VertexData, oldData, size_t(m_DataSize) + 16, 32));
        m_Data = grown;
        // Clears from the old data size onwards, so added vertices and the 16 trailing bytes read
        // as zero.
        if (grown != nullptr && m_DataSize + 16 > oldSize)
            std::memset(grown + oldSize, 0, size_t(m_DataSize) + 16 - oldSize);
        return;
    }
    AllocateZeroed(m_DataSize);
    if (oldData != nullptr)
    {
        // Only channels present before and after are copied, for the smaller of the two counts.
        // Growing from 100 to 150 vertices copies 100 and leaves the last 50 zero, as do wholly
        // new channels.
        CopyChannels(std::min(vertexCount, oldCount), oldMask & m_CurrentChannels, oldChannels, oldStreams, oldData,
                     m_Channels, m_Streams, m_Data);
        // AllocateZeroed has already set m_OwnsData to true, so the saved flag decides about the
        // old buffer.
        if (ownedOld)
            KOVEX_FREE(MemLabel::VertexData, oldData);
    }
}

// Exchanges pointers, not vertices. The ownership flag must travel with its pointer, or a borrowed
// buffer would be freed.
void VertexData::Swap(VertexData& other)
{
    std::swap(m_Channels, other.m_Channels);
    std::swap(m_Streams, other.m_Streams);
    std::swap(m_VertexSize, other.m_VertexSize);
    std::swap(m_Data, other.m_Data);
    std::swap(m_OwnsData, other.m_OwnsData);
    std::swap(m_CurrentChannels, other.m_CurrentChannels);
    std::swap(m_VertexCount, other.m_VertexCount);
    std::swap(m_DataSize, other.m_DataSize);
}

// Describes caller memory as one tightly packed channel; three floats give a stride of 12. The
// caller keeps ownership and must keep the memory alive while the view is in use.
void VertexData::SetSingleChannelView(int channel, int format, int dimension, uint32_t vertexCount, void* data)
{
    // Must come first, while m_OwnsData still describes the old buffer; it also sets the flag to
    // true, which is why false is stored at the end.
    Deallocate();
    m_Channels = VertexChannelsLayout();
    std::fill(m_Streams, m_Streams + kMaxVertexStreams, StreamInfo());
    ChannelInfo& info = m_Channels.channels[channel];
    info.format = uint8_t(format);
    info.dimension = uint8_t(dimension);
    m_Streams[0].channelMask = 1u << channel;
    m_Streams[0].stride = uint8_t(ChannelBytes(info));
    m_CurrentChannels = 1u << channel;
    m_VertexCount = vertexCount;
    m_VertexSize = m_Streams[0].stride;
    m_DataSize = vertexCount * m_Streams[0].stride;
    m_Data = static_cast<uint8_t*>(data);
    m_OwnsData = false;
}

// Returns null with a stride of 1 when the channel is out of range or absent, or there is no data.
// firstVertex is not checked against the vertex count.
uint8_t* VertexData::GetChannelIterator(int channel, uint32_t firstVertex, uint32_t& stride) const
{
    stride = 1;
    if (channel < 0 || channel >= kShaderChannelCount || m_Data == nullptr)
        return nullptr;
    const ChannelInfo& info = m_Channels.channels[channel];
    if (info.dimension == 0)
        return nullptr;
    const StreamInfo& stream = m_Streams[info.stream];
    stride = stream.stride;
    // In the five-vertex split layout, channel 3 of vertex 2 is at 208 + 4 + 2 x 36 = 284.
    return m_Data + stream.offset + info.offset + size_t(firstVertex) * stream.stride;
}

void VertexData::GetChannelFormats(ChannelFormats formats) const
{
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        formats[c].format = m_Channels.channels[c].format;
        formats[c].dimension = m_Channels.channels[c].dimension;
    }
}

void VertexData::GetStreamMasks(uint32_t masks[kMaxVertexStreams]) const
{
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
        masks[s] = m_Streams[s].channelMask;
}

void VertexData::SetDefaultChannelValues(uint32_t firstVertex, uint32_t count, uint32_t channels)
{
    if (m_Data == nullptr)
        return;
    // Limits the range to existing vertices: with 10 vertices, a start of 8 and a count of 5 leave
    // 2. Testing the start first keeps the subtraction from wrapping.
    count = firstVertex < m_VertexCount ? std::min(count, m_VertexCount - firstVertex) : 0;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels & m_CurrentChannels & (1u << c)) == 0)
            continue;
        uint32_t stride;
        uint8_t* p = GetChannelIterator(c, firstVertex, stride);
        const uint32_t bytes = ChannelBytes(m_Channels.channels[c]);
        // In the 8-bit colour format 0xFF is 1.0 in every component.
        const int value = c == kShaderChannelColor ? 0xFF : 0;
        for (uint32_t v = 0; v < count; ++v, p += stride)
            std::memset(p, value, bytes);
    }
}

// Reverses the bytes in place, so a second call restores them. It steps through each vertex by
// channel size and ignores the stored offsets, which relies on the ascending, gapless packing that
// UpdateStreams produces.
void SwapVertexBytes(const VertexChannelsLayout& layout, const StreamInfo* streams, uint32_t vertexCount, uint8_t* data)
{
    if (data == nullptr)
        return;
    for (uint32_t s = 0; s < kMaxVertexStreams; ++s)
    {
        const StreamInfo& stream = streams[s];
        if (stream.stride == 0 || vertexCount == 0)
            continue;
        for (uint32_t v = 0; v < vertexCount; ++v)
        {
            uint8_t* p = data + stream.offset + size_t(v) * stream.stride;
            for (int c = 0; c < kShaderChannelCount; ++c)
            {
                if ((stream.channelMask & (1u << c)) == 0)
                    continue;
                const ChannelInfo& info = layout.channels[c];
                const uint32_t bytes = ChannelBytes(info);
                if (info.format == kChannelFormatFloat)
                    SwapEndianWords(p, bytes, 4);
                else if (info.format == kChannelFormatFloat16)
                    SwapEndianWords(p, bytes, 2);
                // Single-byte formats need no swap but still have to be stepped over.
                p += bytes;
            }
        }
    }
}

void VertexData::SwapEndianness()
{
    SwapVertexBytes(m_Channels, m_Streams, m_VertexCount, m_Data);
}

// Exact binary16 to binary32.
static float HalfToFloat(uint16_t half)
{
    const uint32_t sign = uint32_t(half & 0x8000) << 16;
    const uint32_t exponent = (half >> 10) & 0x1F;
    const uint32_t mantissa = half & 0x3FF;
    uint32_t bits;
    // Exponent 0 means zero or a subnormal worth mantissa x 2^-24. Binary32 holds such a value as
    // a normal number, so ldexp is exact; the sign is added afterwards. Exponent 31 stays infinity
    // or NaN. Otherwise the bias changes from 15 to 127, hence 112: 0x3C00 has exponent 15,
    // becomes 127 and gives 1.0.
    if (exponent == 0)
    {
        if (mantissa == 0)
            bits = sign;
        else
        {
            const float value = std::ldexp(float(mantissa), -24);
            std::memcpy(&bits, &value, 4);
            bits |= sign;
        }
    }
    else if (exponent == 31)
        bits = sign | 0x7F800000u | (mantissa << 13);
    else
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    float result;
    std::memcpy(&result, &bits, 4);
    return result;
}

// Converts each component by way of float. Any destination other than float or colour is written
// as a signed byte, so the caller must first exclude other targets with IsSupportedConversion.
static bool ConvertComponents(int sourceFormat, const uint8_t* source, int destinationFormat, uint8_t* destination,
                              uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        float value;
        switch (sourceFormat)
        {
        case kChannelFormatFloat:
            std::memcpy(&value, source + i * 4, 4);
            break;
        case kChannelFormatFloat16:
        {
            uint16_t half;
            std::memcpy(&half, source + i * 2, 2);
            value = HalfToFloat(half);
            break;
        }
        case kChannelFormatColor:
            value = source[i] / 255.0f;
            break;
        default:
            // The factor is 1/127, so 127 maps to 1.0 and -128 falls slightly below -1.0.
            value = int8_t(source[i]) * 0.007874016f;
            break;
        }
        // Both 8-bit targets clamp, then round to nearest. The signed one needs floor because a
        // cast truncates towards zero: -0.3 gives -38.1 + 0.5 = -37.6, which floor takes to -38
        // and a cast to -37.
        if (destinationFormat == kChannelFormatFloat)
            std::memcpy(destination + i * 4, &value, 4);
        else if (destinationFormat == kChannelFormatColor)
            destination[i] = uint8_t(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
        else
            destination[i] = uint8_t(int8_t(std::floor(std::clamp(value, -1.0f, 1.0f) * 127.0f + 0.5f)));
    }
    return true;
}

// One side has to be float, and half floats can only be read. Equal formats return false because
// CopyChannels handles them before asking.
static bool IsSupportedConversion(int from, int to)
{
    if (to == kChannelFormatFloat)
        return from == kChannelFormatFloat16 || from == kChannelFormatColor || from == kChannelFormatByte;
    if (from == kChannelFormatFloat)
        return to == kChannelFormatColor || to == kChannelFormatByte;
    return false;
}

// Copies between two layouts whose buffers must not overlap. A channel missing on either side is
// skipped.
void CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexChannelsLayout& sourceLayout,
                  const StreamInfo* sourceStreams, const uint8_t* sourceData,
                  const VertexChannelsLayout& destinationLayout, const StreamInfo* destinationStreams,
                  uint8_t* destinationData)
{
    if (sourceData == nullptr || destinationData == nullptr)
        return;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        if ((channels & (1u << c)) == 0)
            continue;
        const ChannelInfo& from = sourceLayout.channels[c];
        const ChannelInfo& to = destinationLayout.channels[c];
        if (from.dimension == 0 || to.dimension == 0)
            continue;
        const StreamInfo& fromStream = sourceStreams[from.stream];
        const StreamInfo& toStream = destinationStreams[to.stream];
        const uint8_t* src = sourceData + fromStream.offset + from.offset;
        uint8_t* dst = destinationData + toStream.offset + to.offset;
        // Surplus source components are dropped and surplus destination components are zeroed:
        // three floats into four copy 12 bytes and clear 4.
        const uint32_t common = std::min(from.dimension, to.dimension);
        const uint32_t toComponent = uint32_t(GetVertexFormatSize(to.format));
        const uint32_t rest = (to.dimension - common) * toComponent;
        if (from.format == to.format)
        {
            const uint32_t bytes = common * toComponent;
            for (uint32_t v = 0; v < vertexCount; ++v, src += fromStream.stride, dst += toStream.stride)
            {
                if (bytes == 4)
                    std::memcpy(dst, src, 4);
                else if (bytes == 8)
                    std::memcpy(dst, src, 8);
                else if (bytes == 12)
                    std::memcpy(dst, src, 12);
                else
                    std::memcpy(dst, src, bytes);
                if (rest != 0)
                    std::memset(dst + bytes, 0, rest);
            }
            continue;
        }
        if (!IsSupportedConversion(from.format, to.format))
        {
            ErrorString("Unsupported conversion of vertex formats");
            // The destination bytes stay untouched, which means zero for the copy constructor and
            // Resize, since both allocate cleared memory first.
            continue;
        }
        for (uint32_t v = 0; v < vertexCount; ++v, src += fromStream.stride, dst += toStream.stride)
        {
            ConvertComponents(from.format, src, to.format, dst, common);
            if (rest != 0)
                std::memset(dst + common * toComponent, 0, rest);
        }
    }
}

void CopyChannels(uint32_t vertexCount, uint32_t channels, const VertexData& source, VertexData& destination)
{
    CopyChannels(vertexCount, channels, source.GetChannels(), source.GetStreams(), source.GetDataPtr(),
                 destination.GetChannels(), destination.GetStreams(), destination.GetDataPtr());
}

// Translates the stored channel description, then recomputes strides and offsets through
// UpdateStreams; the stored offsets are not used.
void VertexData::RebuildAfterRead(uint32_t storedChannelCount, const ChannelInfo* stored)
{
    if (storedChannelCount == 0)
    {
        // Without stored channels only the mask is known. Bits 0 to 4 keep their place and bit 5
        // moves to bit 7, so 0x23 becomes 0x83.
        m_CurrentChannels = (m_CurrentChannels & 0x1F) | ((m_CurrentChannels & 0x20) << 2);
        m_Channels = VertexChannelsLayout();
    }
    else if (storedChannelCount == 6)
    {
        m_Channels = VertexChannelsLayout();
        for (int c = 0; c < 5; ++c)
            m_Channels.channels[c] = stored[c];
        // In the six-channel form the last entry is the tangent, which now follows the additional
        // channels.
        m_Channels.channels[kShaderChannelTangent] = stored[5];
        if (m_Channels.channels[kShaderChannelColor].format == kChannelFormatColor)
            m_Channels.channels[kShaderChannelColor].dimension = 4;
    }
    else if (storedChannelCount == kShaderChannelCount)
    {
        for (int c = 0; c < kShaderChannelCount; ++c)
            m_Channels.channels[c] = stored[c];
    }
    else
    {
        ErrorString("Unknown shader channel count");
        m_CurrentChannels = 0;
    }

    uint32_t masks[kMaxVertexStreams] = {};
    uint32_t present = 0;
    // A separate copy is needed because UpdateStreams rewrites m_Channels while it reads the
    // formats.
    ChannelFormats formats;
    for (int c = 0; c < kShaderChannelCount; ++c)
    {
        const ChannelInfo& info = m_Channels.channels[c];
        formats[c].format = info.format;
        formats[c].dimension = info.dimension;
        if (info.dimension == 0)
            continue;
        present |= 1u << c;
        // The mask with 3 keeps a stored stream number within the four streams.
        masks[info.stream & 3] |= 1u << c;
    }
    // Passing ~present as the drop mask makes the stored channels replace the previous mask
    // entirely. With no channel described, the mask alone decides, using one stream and the
    // default formats.
    if (present != 0)
        UpdateStreams(m_VertexCount, present, ~present, masks, formats);
    else
        UpdateStreams(m_VertexCount, m_CurrentChannels, 0, SingleStreamLayout, DefaultChannelFormats);
}

// The explicit instantiations let other source files link against Transfer without its definition.
// A further transfer type needs its own line here.
template void VertexData::Transfer<StreamWriteTransfer>(StreamWriteTransfer&);
template void VertexData::Transfer<StreamReadTransfer>(StreamReadTransfer&);
template void VertexData::Transfer<StreamReadSwappedTransfer>(StreamReadSwappedTransfer&);
template void VertexData::Transfer<SafeReadTransfer>(SafeReadTransfer&);
template void VertexData::Transfer<TypeTreeTransfer>(TypeTreeTransfer&);
template void VertexData::Transfer<PPtrRemapTransfer>(PPtrRemapTransfer&);
