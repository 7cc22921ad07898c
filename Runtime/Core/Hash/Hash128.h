// A 128-bit content hash: two 64-bit halves, all zero by default. Values are
// added with SpookyHash, the two halves serving as the seeds and receiving the
// results, so a fresh hash followed by the same additions in the same order
// always gives the same value.
#pragma once

#include <cstddef>
#include <cstdint>
#include "Runtime/Core/Strings/EngineString.h"

struct Hash128
{
    union
    {
        uint8_t bytes[16];
        uint64_t u64[2];
        uint32_t u32[4];
    } hashData;

    Hash128() { hashData.u64[0] = hashData.u64[1] = 0; }
    Hash128(uint64_t first, uint64_t second)
    {
        hashData.u64[0] = first;
        hashData.u64[1] = second;
    }

    bool IsValid() const { return hashData.u64[0] != 0 || hashData.u64[1] != 0; }

    friend bool operator==(const Hash128& a, const Hash128& b)
    {
        return a.hashData.u64[0] == b.hashData.u64[0] && a.hashData.u64[1] == b.hashData.u64[1];
    }
    friend bool operator!=(const Hash128& a, const Hash128& b) { return !(a == b); }
    friend bool operator<(const Hash128& a, const Hash128& b)
    {
        if (a.hashData.u64[0] != b.hashData.u64[0])
            return a.hashData.u64[0] < b.hashData.u64[0];
        return a.hashData.u64[1] < b.hashData.u64[1];
    }
};

static_assert(sizeof(Hash128) == 16, "Hash128 is serialized as 16 bytes");

// Adds bytes (or one plain value) to a hash.
void HashBytes(const void* bytes, size_t length, Hash128& hash);
template <class T>
inline void HashValue(const T& value, Hash128& hash)
{
    HashBytes(&value, sizeof(T), hash);
}

// 32 lower-case hex digits, the bytes in memory order.
EngineString Hash128ToString(const Hash128& hash);
