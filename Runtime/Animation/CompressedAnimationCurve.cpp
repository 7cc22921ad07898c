/*
 * Packs a quaternion curve into bit streams for storage and rebuilds it from them. Compressing
 * turns key times into increases for PackIntegers, sends the rotations to PackQuaternions and the
 * slopes to PackFloats; decompressing runs the matching unpackers and writes the results into the
 * keys. The packers and unpackers share WriteBits and ReadBits with a running bit position, so a
 * reader must ask for the same widths in the same order as the writer. Counts read from stored
 * data are checked against the bytes present before bits are read.
 */
#include "Runtime/Animation/CompressedAnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Bits are only ever set, so the buffer must already be zeroed and long enough. Writing 5 in 3
// bits at position 6 sets bit 6 of byte 0 and bit 0 of byte 1.
void WriteBits(dynamic_array<uint8_t>& data, uint64_t& bitPosition, uint32_t value, int bits)
{
    for (int i = 0; i < bits; ++i, ++bitPosition)
        if ((value >> i) & 1u)
            data[size_t(bitPosition >> 3)] |= uint8_t(1u << (bitPosition & 7));
}

// There is no bounds check here; callers limit the count first. Zero bits yields 0 without
// touching data, so integers that are all zero unpack from an empty array.
uint32_t ReadBits(const dynamic_array<uint8_t>& data, uint64_t& bitPosition, int bits)
{
    uint32_t value = 0;
    for (int i = 0; i < bits; ++i, ++bitPosition)
        if ((data[size_t(bitPosition >> 3)] >> (bitPosition & 7)) & 1u)
            value |= 1u << i;
    return value;
}

// Bits available in data for count values of bits each.
bool HoldsBits(const dynamic_array<uint8_t>& data, size_t count, int bits)
{
    // Both sides are widened to 64 bits before multiplying, so a huge count cannot wrap and seem
    // to fit.
    return uint64_t(count) * uint64_t(bits) <= uint64_t(data.size()) * 8;
}

// Clearing first leaves no old bits for WriteBits to merge with. The size rounds up to whole
// bytes: 33 bits take 5.
bool ResizeZeroed(dynamic_array<uint8_t>& data, uint64_t bits)
{
    data.clear();
    return data.resize_initialized(size_t((bits + 7) / 8), 0);
}

// The component after the largest, going round, gets 9 bits and the other two 10; with the 3-bit
// head that makes 32. When w (3) is largest, x (0) gets the 9.
int ComponentBits(int component, int largest) { return component == (largest + 1) % 4 ? 9 : 10; }

float Component(const Quaternionf& q, int i) { return i == 0 ? q.x : i == 1 ? q.y : i == 2 ? q.z : q.w; }
}

void PackIntegers(const uint32_t* values, size_t count, PackedIntVector& out)
{
    uint32_t largest = 0;
    for (size_t i = 0; i < count; ++i)
        largest = std::max(largest, values[i]);
    int bits = 0;
    // The test against 32 comes first because shifting a 32-bit value by 32 is undefined. A
    // largest value of 5 gives 3 bits, and 0 gives none.
    while (bits < 32 && (largest >> bits) != 0)
        ++bits;
    out.m_NumItems = uint32_t(count);
    out.m_BitSize = uint8_t(bits);
    if (!ResizeZeroed(out.m_Data, uint64_t(count) * bits))
        return;
    uint64_t position = 0;
    for (size_t i = 0; i < count; ++i)
        WriteBits(out.m_Data, position, values[i], bits);
}

// The count is the caller's and m_NumItems is not consulted. On false, values is left untouched.
bool UnpackIntegers(const PackedIntVector& packed, uint32_t* values, size_t count)
{
    const int bits = packed.m_BitSize;
    if (bits > 32 || !HoldsBits(packed.m_Data, count, bits))
        return false;
    uint64_t position = 0;
    for (size_t i = 0; i < count; ++i)
        values[i] = ReadBits(packed.m_Data, position, bits);
    return true;
}

void PackFloats(const float* values, size_t count, int bitSize, PackedBitVector& out)
{
    // Starting from the first value rather than 0 keeps the range tight: values from 5 to 7 get a
    // range of 2, not 7.
    float smallest = count != 0 ? values[0] : 0.0f;
    float largest = smallest;
    for (size_t i = 0; i < count; ++i)
    {
        smallest = std::min(smallest, values[i]);
        largest = std::max(largest, values[i]);
    }
    out.m_NumItems = uint32_t(count);
    out.m_Start = smallest;
    out.m_Range = largest - smallest;
    out.m_Data.clear();
    // All equal: the start alone says every value.
    if (count == 0 || out.m_Range == 0.0f)
    {
        out.m_BitSize = 0;
        return;
    }
    out.m_BitSize = uint8_t(bitSize);
    if (!ResizeZeroed(out.m_Data, uint64_t(count) * bitSize))
        return;
    const double steps = double((uint64_t(1) << bitSize) - 1);
    uint64_t position = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const double normalised = (double(values[i]) - smallest) / out.m_Range;
        // Adding 0.5 before floor rounds to the nearest step. With 6 bits, start 0 and range 2,
        // the value 0.5 becomes 0.25 * 63 = 15.75, stored as 16 and read back as about 0.508.
        const uint32_t number = uint32_t(std::clamp(std::floor(normalised * steps + 0.5), 0.0, steps));
        WriteBits(out.m_Data, position, number, bitSize);
    }
}

size_t UnpackFloats(const PackedBitVector& packed, float* values, size_t count)
{
    const int bits = packed.m_BitSize;
    count = std::min<size_t>(count, packed.m_NumItems);
    if (bits == 0)
    {
        for (size_t i = 0; i < count; ++i)
            values[i] = packed.m_Start;
        return count;
    }
    if (bits > 32)
        return 0;
    // Short data gives fewer values instead of a failure: 4 bytes at 6 bits hold 5.
    count = std::min<size_t>(count, size_t(uint64_t(packed.m_Data.size()) * 8 / bits));
    const double steps = double((uint64_t(1) << bits) - 1);
    uint64_t position = 0;
    for (size_t i = 0; i < count; ++i)
        values[i] = float(packed.m_Start + ReadBits(packed.m_Data, position, bits) * (packed.m_Range / steps));
    return count;
}

// Drops the component of largest magnitude and keeps only its index and sign, since unit length
// lets the reader work it out. The input must therefore be normalised.
void PackQuaternions(const Quaternionf* values, size_t count, PackedQuatVector& out)
{
    out.m_NumItems = uint32_t(count);
    if (!ResizeZeroed(out.m_Data, uint64_t(count) * 32))
        return;
    uint64_t position = 0;
    for (size_t n = 0; n < count; ++n)
    {
        const Quaternionf& q = values[n];
        int largest = 0;
        for (int i = 1; i < 4; ++i)
            if (std::fabs(Component(q, i)) > std::fabs(Component(q, largest)))
                largest = i;
        // The low two bits are the index and the third is the sign: identity gives 3, and the same
        // rotation with w = -1 gives 7.
        const uint32_t head = uint32_t(largest) | (Component(q, largest) < 0 ? 4u : 0u);
        WriteBits(out.m_Data, position, head, 3);
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = ComponentBits(i, largest);
            const float unit = std::clamp((Component(q, i) + 1.0f) * 0.5f, 0.0f, 1.0f);
            WriteBits(out.m_Data, position, uint32_t(float((1u << bits) - 1) * unit), bits);
        }
    }
}

size_t UnpackQuaternions(const PackedQuatVector& packed, Quaternionf* values, size_t count)
{
    count = std::min<size_t>(count, std::min<size_t>(packed.m_NumItems, packed.m_Data.size() / 4));
    uint64_t position = 0;
    for (size_t n = 0; n < count; ++n)
    {
        const uint32_t head = ReadBits(packed.m_Data, position, 3);
        const int largest = int(head & 3);
        float components[4];
        float sum = 0;
        for (int i = 0; i < 4; ++i)
        {
            if (i == largest)
                continue;
            const int bits = ComponentBits(i, largest);
            // Half the largest number is the divisor, which maps the stored range back to -1..1:
            // in 10 bits, 1023 / 511.5 - 1 is 1. Zero is stored as 511, because the writer
            // truncates 511.5, and returns as about -0.001.
            components[i] = float(ReadBits(packed.m_Data, position, bits)) / (float((1u << bits) - 1) * 0.5f) - 1.0f;
            sum += components[i] * components[i];
        }
        // Rounding can push the sum of squares just over 1; without the max the root would be NaN.
        const float rest = std::sqrt(std::max(0.0f, 1.0f - sum));
        components[largest] = (head & 4) != 0 ? -rest : rest;
        values[n] = Quaternionf(components[0], components[1], components[2], components[3]);
    }
    return count;
}

void CompressedAnimationCurve::CompressQuatCurve(const QuaternionCurve& source)
{
    const AnimationCurveQuaternion& curve = source.curve;
    const size_t n = size_t(curve.GetKeyCount());
    m_Path = source.path;

    // The lowest key time, or 0 if none is negative, keeps the unsigned cast below in range. A
    // curve starting at -0.5 is stored as starting at 0.
    float offset = 0;
    for (size_t i = 0; i < n; ++i)
        offset = std::min(offset, curve.GetKey(int(i)).time);
    dynamic_array<uint32_t> times(n, 0, MemLabel::TempAlloc);
    uint32_t previous = 0;
    for (size_t i = 0; i < n; ++i)
    {
        const uint32_t hundredths = uint32_t((curve.GetKey(int(i)).time - offset) * 100.0f);
        // Differences are taken between truncated totals, so rounding does not build up along the
        // curve. Times 0, 0.5 and 1.25 become 0, 50 and 75, at 7 bits each. Keys should be in time
        // order: a step back wraps and widens the whole stream to 32 bits.
        times[i] = hundredths - previous;
        previous = hundredths;
    }
    PackIntegers(times.data(), n, m_Times);

    dynamic_array<Quaternionf> rotations(MemLabel::TempAlloc);
    rotations.reserve(n);
    bool slopesDiffer = false;
    for (size_t i = 0; i < n; ++i)
    {
        const auto& key = curve.GetKey(int(i));
        rotations.push_back(key.value);
        slopesDiffer = slopesDiffer || key.inSlope.x != key.outSlope.x || key.inSlope.y != key.outSlope.y ||
                       key.inSlope.z != key.outSlope.z || key.inSlope.w != key.outSlope.w;
    }
    PackQuaternions(rotations.data(), n, m_Values);

    dynamic_array<float> slopes(MemLabel::TempAlloc);
    slopes.reserve(n * (slopesDiffer ? 8 : 4));
    // In slopes of all keys come first, then out slopes if any key needs them; DecompressQuatCurve
    // relies on this layout.
    for (int pass = 0; pass < (slopesDiffer ? 2 : 1); ++pass)
        for (size_t i = 0; i < n; ++i)
        {
            const Quaternionf& s = pass == 0 ? curve.GetKey(int(i)).inSlope : curve.GetKey(int(i)).outSlope;
            slopes.push_back(s.x);
            slopes.push_back(s.y);
            slopes.push_back(s.z);
            slopes.push_back(s.w);
        }
    // One start and range serve all slopes, so a steep key coarsens the rest: a range of 126 gives
    // steps of 2.
    PackFloats(slopes.data(), slopes.size(), 6, m_Slopes);

    m_PreInfinity = curve.GetPreInfinity();
    m_PostInfinity = curve.GetPostInfinity();
}

bool CompressedAnimationCurve::DecompressQuatCurve(QuaternionCurve& target) const
{
    AnimationCurveQuaternion& curve = target.curve;
    // Keys go before any check, so a refused record leaves none. Path and infinity modes are
    // replaced even then.
    curve.GetKeys().clear();
    curve.SetPreInfinity(m_PreInfinity);
    curve.SetPostInfinity(m_PostInfinity);
    target.path = m_Path;

    // The key count comes from the data: it must be one the packed times
    // can hold, and with times of no bits, one the packed values can.
    const size_t n = m_Times.m_NumItems;
    const size_t packedRotations = m_Values.m_Data.size() / 4;
    // Zero-bit times mean that each increase was 0, as for a lone key at time 0. Such a stream
    // puts no limit on n, so the rotations do, with one key still allowed.
    const bool fits = m_Times.m_BitSize != 0 ? HoldsBits(m_Times.m_Data, n, m_Times.m_BitSize)
                                             : n <= std::max<size_t>(1, packedRotations);
    if (!fits)
        return false;
    dynamic_array<uint32_t> times(n, 0, MemLabel::TempAlloc);
    if (!UnpackIntegers(m_Times, times.data(), n))
        return false;
    if (!curve.GetKeys().resize_initialized(n))
        return false;
    uint32_t sum = 0;
    for (size_t i = 0; i < n; ++i)
    {
        sum += times[i];
        curve.GetKey(int(i)).time = float(double(sum) * 0.01);
    }

    dynamic_array<Quaternionf> rotations(n, Quaternionf(0, 0, 0, 0), MemLabel::TempAlloc);
    const size_t rotationCount = UnpackQuaternions(m_Values, rotations.data(), n);
    for (size_t i = 0; i < rotationCount; ++i)
        curve.GetKey(int(i)).value = rotations[i];

    // No flag records the layout; the slope count tells it. For 3 keys, 24 floats mean separate
    // out slopes and 12 mean shared ones.
    const bool bothSlopes = n != 0 && m_Slopes.m_NumItems >= 8 * n;
    dynamic_array<float> slopes(n * (bothSlopes ? 8 : 4), 0.0f, MemLabel::TempAlloc);
    const size_t slopeCount = UnpackFloats(m_Slopes, slopes.data(), slopes.size());
    for (size_t i = 0; i < n; ++i)
    {
        auto& key = curve.GetKey(int(i));
        const size_t in = 4 * i;
        const size_t out = bothSlopes ? 4 * n + 4 * i : in;
        // Only whole groups of four are used, so keys past the end of short slope data keep the
        // slopes they had after the resize.
        if (in + 4 <= slopeCount)
            key.inSlope = Quaternionf(slopes[in], slopes[in + 1], slopes[in + 2], slopes[in + 3]);
        if (out + 4 <= slopeCount)
            key.outSlope = Quaternionf(slopes[out], slopes[out + 1], slopes[out + 2], slopes[out + 3]);
    }
    // The keys were written in place, so anything the curve cached from earlier ones must go.
    curve.InvalidateCache();
    return true;
}
