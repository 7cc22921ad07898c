#include "Runtime/Core/Paths/DateTime.h"

DateTime DateTimeFromSeconds(uint64_t seconds)
{
    DateTime time;
    time.highSeconds = uint16_t(seconds >> 32);
    time.lowSeconds = uint32_t(seconds);
    return time;
}
