// The compact file time that file-system handlers return: the seconds since
// the epoch split into a 16-bit high part (bits 32-47) and a 32-bit low part,
// with a 16-bit fraction that is always 0 here. 8 bytes, all zero by default.
#pragma once

#include <cstdint>

struct DateTime
{
    uint16_t highSeconds = 0;
    uint16_t fraction = 0;
    uint32_t lowSeconds = 0;

    // Seconds since the epoch, bits 0 to 47.
    uint64_t GetSeconds() const { return (uint64_t(highSeconds) << 32) | lowSeconds; }

    bool operator==(const DateTime& other) const = default;
};

static_assert(sizeof(DateTime) == 8, "DateTime is stored as 8 bytes");

// Bits above 47 do not fit the record and are dropped.
DateTime DateTimeFromSeconds(uint64_t seconds);
