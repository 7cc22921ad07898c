// 32-bit hash of a NUL-terminated text for name lookups (input axes and other
// tables keyed by name). The bytes are taken as signed values, as the stored
// hashes were made that way: a byte from 0x80 up flips the upper bits too.
#pragma once

#include <cstdint>

inline uint32_t HashCString(const char* text)
{
    uint32_t h = 0x811C9DC5u;
    for (const signed char* p = reinterpret_cast<const signed char*>(text); *p; ++p)
        h = (h ^ static_cast<uint32_t>(static_cast<int32_t>(*p))) * 0x01000193u;
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}
