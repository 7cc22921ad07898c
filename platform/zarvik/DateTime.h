// System.DateTime: one 64-bit word, the 100-ns ticks since 0001-01-01 00:00
// in its low 62 bits and the kind in the top two (0 unspecified, 1 UTC,
// 2 local), passed by value like any value type. The runtime makes the
// current time and a date from its parts; nothing else of the class lives
// here so far.
#pragma once

#include "platform/zarvik/Metadata.h"

#include <cstdint>

namespace zarvik {

struct DateTime {
    uint64_t date_data;
    static inline ZarvikClass* zarvik_class;  // set when the core library is built
};

enum class DateTimeKind : int32_t { Unspecified = 0, Utc = 1, Local = 2 };

inline constexpr int64_t kTicksPerSecond = 10'000'000;
// The ticks of 1970-01-01 00:00.
inline constexpr int64_t kUnixEpochTicks = 621'355'968'000'000'000;

inline int64_t date_time_ticks(DateTime value) {
    return static_cast<int64_t>(value.date_data & 0x3FFF'FFFF'FFFF'FFFFull);
}
inline DateTimeKind date_time_kind(DateTime value) { return static_cast<DateTimeKind>(value.date_data >> 62); }
inline DateTime date_time_make(int64_t ticks, DateTimeKind kind) {
    return {static_cast<uint64_t>(ticks) | (static_cast<uint64_t>(kind) << 62)};
}

// The current time, in UTC or in the local time zone.
DateTime date_time_utc_now();
DateTime date_time_now();
// The date and time of the parts (proleptic Gregorian calendar, years 1 to
// 9999); false when a part is out of range.
bool date_time_from_parts(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second,
                          DateTimeKind kind, DateTime& out);

}  // namespace zarvik
