/*
 * Packs floats, unsigned integers and rotations into byte streams and unpacks them again. The pack
 * methods size m_Data, fill it with zeros and run a BitWriter over it. The unpack methods call
 * IsConsistent first, which keeps the BitReader inside m_Data, and then read the fields in the
 * order they were written. Item count, bit size and, for floats, start and range describe the
 * bytes, so they must change together with them.
 */
#include "Runtime/Meshes/PackedBitVectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
// Writes and reads runs of up to 8 bits within the current byte.
class BitWriter
{
public:
    explicit BitWriter(uint8_t* data) : m_Data(data) {}
    // Stores the low bits of value, lowest first, splitting them at byte borders: 10 bits starting
    // at bit 6 go as 2 bits, then 8. Bits are ORed in, so the buffer must start out zeroed and
    // have room for everything written.
    void Write(uint32_t value, int bits)
    {
        while (bits > 0)
        {
            const int room = 8 - m_Bit;
            const int take = std::min(room, bits);
            m_Data[m_Byte] = uint8_t(m_Data[m_Byte] | ((value & ((1u << take) - 1)) << m_Bit));
            value = take < 32 ? value >> take : 0;
            bits -= take;
            m_Bit += take;
            if (m_Bit == 8)
            {
                m_Bit = 0;
                ++m_Byte;
            }
        }
    }

private:
    uint8_t* m_Data;
    size_t m_Byte = 0;
    int m_Bit = 0;
};

// Counterpart of BitWriter that can start at any bit. It knows no end of the data, so callers
// check the size before reading.
class BitReader
{
public:
    // Start bit 21 is bit 5 of byte 2. The position is 64 bits wide because item index times bit
    // size can pass 32 bits.
    BitReader(const uint8_t* data, uint64_t startBit) : m_Data(data), m_Byte(startBit / 8), m_Bit(int(startBit % 8)) {}
    uint32_t Read(int bits)
    {
        uint32_t value = 0;
        int got = 0;
        while (got < bits)
        {
            const int room = 8 - m_Bit;
            const int take = std::min(room, bits - got);
            const uint32_t part = (uint32_t(m_Data[m_Byte]) >> m_Bit) & ((1u << take) - 1);
            // Lower bits come first in the stream, so each part lands above those already read.
            value |= part << got;
            got += take;
            m_Bit += take;
            if (m_Bit == 8)
            {
                m_Bit = 0;
                ++m_Byte;
            }
        }
        return value;
    }

private:
    const uint8_t* m_Data;
    size_t m_Byte;
    int m_Bit;
};

// Largest code of the given width, 1023 for 10 bits. Width 32 is a case of its own because
// shifting a 32-bit value by 32 is undefined.
uint32_t MaxCode(int bits)
{
    return bits >= 32 ? 0xFFFFFFFFu : (1u << bits) - 1;
}

// Bits needed to hold value: 4 for 9, and 0 for 0.
int BitLength(uint32_t value)
{
    int bits = 0;
    while (value != 0)
    {
        ++bits;
        value >>= 1;
    }
    return bits;
}

bool FitsBytes(uint32_t items, int bits, size_t bytes)
{
    // Items of no bits take no bytes (all of them are the same value), so
    // their count is held to a ceiling of its own: without one, a few stored
    // bytes could ask a reader for gigabytes.
    if (bits == 0)
        return items <= kMaxZeroBitItems;
    // Rounds up to whole bytes: 3 items of 5 bits are 15 bits and need 2 bytes. The 64-bit product
    // cannot wrap, so a huge count cannot pass as a small one.
    return bits <= 32 && (uint64_t(items) * uint64_t(bits) + 7) / 8 <= bytes;
}
}

void PackedFloatVector::Clear()
{
    m_NumItems = 0;
    m_Range = m_Start = 0;
    m_Data.clear();
    m_BitSize = 0;
}

bool PackedFloatVector::IsConsistent() const
{
    return FitsBytes(m_NumItems, m_BitSize, m_Data.size());
}

// Quantises floats linearly between the smallest and largest input. chunkStride counts bytes, so
// one channel can be read out of interleaved vertices. With adjustByRange, bitSize acts as the
// precision per unit: 10 bits over a range of 3 become 10 + ceil(1.58) = 12.
void PackedFloatVector::PackFloats(const float* data, int itemsPerChunk, int chunkStride, int chunkCount, int bitSize,
                                   bool adjustByRange)
{
    auto item = [&](int chunk, int i)
    {
        float value;
        std::memcpy(&value, reinterpret_cast<const uint8_t*>(data) + size_t(chunk) * chunkStride + size_t(i) * 4, 4);
        return value;
    };
    float smallest = std::numeric_limits<float>::infinity(), largest = -std::numeric_limits<float>::infinity();
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            smallest = std::min(smallest, item(c, i));
            largest = std::max(largest, item(c, i));
        }
    // With no items the limits are still infinite, and would be stored as start and range.
    if (chunkCount <= 0 || itemsPerChunk <= 0)
        smallest = largest = 0;
    m_Range = largest - smallest;
    m_Start = smallest;
    m_NumItems = uint32_t(itemsPerChunk) * uint32_t(std::max(chunkCount, 0));
    int bits = bitSize;
    if (adjustByRange && m_Range > 0)
        bits += int(std::ceil(std::log2(m_Range)));
    // A range below 2^-bitSize drives the size under 0: keep 0..32.
    bits = std::clamp(bits, 0, 32);
    // Equal values need no bits, since m_Start alone restores them. If clamping gives 0 bits for
    // differing values, all of them unpack as m_Start.
    m_BitSize = largest == smallest ? 0 : uint8_t(bits);
    m_Data.clear();
    m_Data.resize_initialized((size_t(m_NumItems) * m_BitSize + 7) / 8, 0);
    if (m_BitSize == 0)
        return;
    const float scale = m_Range > 0 ? 1.0f / m_Range : 0.0f;
    const float maxCode = float(MaxCode(m_BitSize));
    BitWriter writer(m_Data.data());
    for (int c = 0; c < chunkCount; ++c)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            // The added 0.5 below rounds to the nearest code. With start 1, range 2 and 2 bits,
            // value 2 gives t = 0.5 and code int(1.5 + 0.5) = 2, which unpacks as 2 / 3 * 2 + 1 =
            // 2.33.
            const float t = std::clamp(scale * (item(c, i) - m_Start), 0.0f, 1.0f);
            // At 25 bits and more the float code can pass the largest one.
            const float code = maxCode * t + 0.5f;
            writer.Write(code >= maxCode ? MaxCode(m_BitSize) : uint32_t(code), m_BitSize);
        }
}

// Both strides and offsets into destination are in bytes; bytes between the items of one chunk and
// the next chunk stay untouched. startItem counts single floats, not chunks.
bool PackedFloatVector::UnpackFloats(float* destination, int itemsPerChunk, int chunkStride, int startItem,
                                     int chunkCount) const
{
    if (itemsPerChunk <= 0 || startItem < 0 || !IsConsistent())
        return false;
    // Whole chunks only: 7 items at 3 per chunk give 2 chunks, and the last item is not unpacked.
    if (chunkCount == -1)
        chunkCount = int(m_NumItems / uint32_t(itemsPerChunk));
    if (chunkCount < 0 || uint64_t(startItem) + uint64_t(chunkCount) * uint64_t(itemsPerChunk) > m_NumItems)
        return false;
    const int bits = m_BitSize;
    const double scale = bits == 0 ? double(m_Range) : double(m_Range) / double(MaxCode(bits));
    BitReader reader(m_Data.data(), uint64_t(startItem) * bits);
    uint8_t* out = reinterpret_cast<uint8_t*>(destination);
    for (int c = 0; c < chunkCount; ++c, out += chunkStride)
        for (int i = 0; i < itemsPerChunk; ++i)
        {
            const uint32_t code = bits == 0 ? 0 : reader.Read(bits);
            const float value = float(scale * code + double(m_Start));
            std::memcpy(out + size_t(i) * 4, &value, 4);
        }
    return true;
}

void PackedIntVector::Clear()
{
    m_NumItems = 0;
    m_Data.clear();
    m_BitSize = 0;
}

bool PackedIntVector::IsConsistent() const
{
    return FitsBytes(m_NumItems, m_BitSize, m_Data.size());
}

// The largest value sets the width for all: 3, 0, 9 take 4 bits each, 12 bits in 2 bytes. If all
// values are zero, only the count is kept.
template <class T>
static void PackIntsOf(PackedIntVector& vector, const T* values, uint32_t count)
{
    uint32_t largest = 0;
    for (uint32_t i = 0; i < count; ++i)
        largest = std::max(largest, uint32_t(values[i]));
    vector.m_NumItems = count;
    vector.m_BitSize = uint8_t(BitLength(largest));
    vector.m_Data.clear();
    vector.m_Data.resize_initialized((size_t(count) * vector.m_BitSize + 7) / 8, 0);
    if (vector.m_BitSize == 0)
        return;
    BitWriter writer(vector.m_Data.data());
    for (uint32_t i = 0; i < count; ++i)
        writer.Write(uint32_t(values[i]), vector.m_BitSize);
}

// Destination must have room for m_NumItems values; on false it is left unwritten.
template <class T>
static bool UnpackIntsOf(const PackedIntVector& vector, T* destination)
{
    if (!vector.IsConsistent())
        return false;
    BitReader reader(vector.m_Data.data(), 0);
    for (uint32_t i = 0; i < vector.m_NumItems; ++i)
        destination[i] = T(vector.m_BitSize == 0 ? 0 : reader.Read(vector.m_BitSize));
    return true;
}

void PackedIntVector::PackInts(const uint32_t* values, uint32_t count)
{
    PackIntsOf(*this, values, count);
}

void PackedIntVector::PackInts(const uint16_t* values, uint32_t count)
{
    PackIntsOf(*this, values, count);
}

bool PackedIntVector::UnpackInts(uint32_t* destination) const
{
    return UnpackIntsOf(*this, destination);
}

bool PackedIntVector::UnpackInts(uint16_t* destination) const
{
    return UnpackIntsOf(*this, destination);
}

// Stores three components and rebuilds the fourth from unit length, so the input must be
// normalised. Each rotation takes 3 + 9 + 10 + 10 = 32 bits.
void PackedQuatVector::PackQuats(const Quaternionf* quaternions, uint32_t count)
{
    m_NumItems = count;
    m_Data.clear();
    m_Data.resize_initialized(size_t(count) * 4, 0);
    BitWriter writer(m_Data.data());
    for (uint32_t q = 0; q < count; ++q)
    {
        const float components[4] = {quaternions[q].x, quaternions[q].y, quaternions[q].z, quaternions[q].w};
        int dropped = 0;
        // Leaving out the component of largest magnitude keeps the rebuilt one accurate, as the
        // square root is most sensitive near zero. On a tie the lower index is dropped.
        for (int i = 1; i < 4; ++i)
            if (std::fabs(components[i]) > std::fabs(components[dropped]))
                dropped = i;
        // Bits 0 and 1 hold the dropped index, bit 2 its sign: a dropped w of -0.9 gives 3 | 4 =
        // 7.
        writer.Write(uint32_t(dropped) | (components[dropped] < 0 ? 4u : 0u), 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == dropped)
                continue;
            // The component after the dropped one, wrapping from w to x, gets 9 bits. UnpackQuats
            // must use the same rule, or every later field shifts.
            const int bits = i == (dropped + 1) % 4 ? 9 : 10;
            const float t = std::clamp((components[i] + 1.0f) * 0.5f, 0.0f, 1.0f);
            writer.Write(uint32_t(float(MaxCode(bits)) * t), bits);
        }
    }
}

bool PackedQuatVector::UnpackQuats(Quaternionf* destination) const
{
    if (!IsConsistent())
        return false;
    BitReader reader(m_Data.data(), 0);
    for (uint32_t q = 0; q < m_NumItems; ++q)
    {
        const uint32_t code = reader.Read(3);
        const int dropped = int(code & 3);
        float components[4];
        float sum = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (i == dropped)
                continue;
            const int bits = i == (dropped + 1) % 4 ? 9 : 10;
            // Maps codes 0..MaxCode back onto -1..1, the inverse of the mapping in PackQuats.
            const float value = float(double(reader.Read(bits)) / (double(MaxCode(bits)) * 0.5) - 1.0);
            components[i] = value;
            sum += value * value;
        }
        // Quantisation can lift the sum slightly above 1; the clamp keeps the square root from
        // giving NaN.
        float last = std::sqrt(std::max(0.0f, 1.0f - sum));
        if (code & 4)
            last = -last;
        components[dropped] = last;
        destination[q] = Quaternionf(components[0], components[1], components[2], components[3]);
    }
    return true;
}
