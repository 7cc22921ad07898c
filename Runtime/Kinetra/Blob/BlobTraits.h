// What the blob builder and reader know of a record's members. A record
// lists its members in declaration order through
//     template <class Visitor> void VisitBlob(Visitor& v)
// calling v.Value(x) for a scalar (uint8_t, bool, uint32_t, int32_t, float,
// float4, xform), v.Array(a) for a BlobArray (v.ArrayPair(count, offset) for
// a count and an offset declared apart; v.SharedArray(count, offset) for a
// further array counted by a count visited before), v.Pointer(p) for an OffsetPtr
// to one record and v.Record(r) for a record held by value. An array's
// elements are scalars, records, or OffsetPtrs to records (a list).
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "Runtime/Kinetra/Blob/OffsetPtr.h"
#include "Runtime/Kinetra/Math/Float4.h"

namespace kinetra
{
enum class ByteOrder : uint8_t
{
    kLittleEndian,
    kBigEndian,
};

constexpr ByteOrder NativeByteOrder()
{
    return __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__ ? ByteOrder::kBigEndian : ByteOrder::kLittleEndian;
}

template <class T>
struct IsOffsetPtr : std::false_type
{
};
template <class T>
struct IsOffsetPtr<OffsetPtr<T>> : std::true_type
{
};

// Scalars and the width of the words a byte swap turns (1: none).
template <class T>
constexpr size_t BlobWordSize()
{
    if constexpr (std::is_same_v<T, uint8_t> || std::is_same_v<T, bool>)
        return 1;
    else if constexpr (std::is_same_v<T, uint32_t> || std::is_same_v<T, int32_t> || std::is_same_v<T, float> ||
                       std::is_same_v<T, float2> || std::is_same_v<T, float4> || std::is_same_v<T, xform>)
        return 4;
    else
        return 0;
}

template <class T>
constexpr bool IsBlobScalar()
{
    return BlobWordSize<T>() != 0;
}

// The alignment of a sub-block of T: 1 for bytes and booleans, 4 for 32-bit
// values, 8 for offsets and records holding them, 16 for float4.
template <class T>
constexpr size_t BlobAlignment()
{
    return alignof(T);
}

// One address per type, telling regions of different types apart.
template <class T>
struct BlobTypeTag
{
    static constexpr char tag = 0;
};

inline void SwapBlobWords(void* bytes, size_t size, size_t word)
{
    uint8_t* p = static_cast<uint8_t*>(bytes);
    if (word == 4)
        for (size_t i = 0; i + 4 <= size; i += 4)
        {
            uint8_t a = p[i], b = p[i + 1];
            p[i] = p[i + 3];
            p[i + 1] = p[i + 2];
            p[i + 2] = b;
            p[i + 3] = a;
        }
    else if (word == 8)
        for (size_t i = 0; i + 8 <= size; i += 8)
            for (size_t k = 0; k < 4; ++k)
            {
                uint8_t t = p[i + k];
                p[i + k] = p[i + 7 - k];
                p[i + 7 - k] = t;
            }
}
}
