#include "Runtime/Core/Hash/MurmurHash2.h"

#include <cstring>

namespace
{
constexpr uint32_t kMultiplier = 0x5BD1E995u;
constexpr int kShift = 24;

inline void Mix(uint32_t& h, uint32_t k)
{
    k *= kMultiplier;
    k ^= k >> kShift;
    k *= kMultiplier;
    h *= kMultiplier;
    h ^= k;
}
} // namespace

uint32_t MurmurHash2(const void* bytes, size_t length, uint32_t seed)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    // The stored hashes mixed the length as 32 bits.
    const uint32_t length32 = static_cast<uint32_t>(length);
    uint32_t h = seed;
    while (length >= 4)
    {
        uint32_t k;
        std::memcpy(&k, p, 4);
        Mix(h, k);
        p += 4;
        length -= 4;
    }
    // The tail word is mixed even when it is empty: that is what makes this the
    // incremental "A" variant.
    uint32_t tail = 0;
    switch (length)
    {
    case 3:
        tail ^= uint32_t(p[2]) << 16;
        [[fallthrough]];
    case 2:
        tail ^= uint32_t(p[1]) << 8;
        [[fallthrough]];
    case 1:
        tail ^= uint32_t(p[0]);
    }
    Mix(h, tail);
    Mix(h, length32);
    h ^= h >> 13;
    h *= kMultiplier;
    h ^= h >> 15;
    return h;
}
