// The proxy's millisecond clock: elapsed real time since an arbitrary point
// (the clock-tick count of times()), used for durations, source ages and the
// signing query's time value.
#pragma once

#include <cstdint>

uint64_t liveNowMs();
