// CRC-32 of ISO 3309 / IEEE 802.3 (reflected polynomial 0xEDB88320), the
// checksum that asset bundles and archives store beside their data. A running
// value starts at CRC32Begin, takes any number of CRC32Update calls and is
// finished by CRC32End, so data arriving in pieces gives the same result as
// data in one block.
#pragma once

#include <cstddef>
#include <cstdint>

inline uint32_t CRC32Begin()
{
    return 0xFFFFFFFFu;
}
uint32_t CRC32Update(uint32_t crc, const void* bytes, size_t length);
inline uint32_t CRC32End(uint32_t crc)
{
    return ~crc;
}
