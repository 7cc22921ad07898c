// The platform's monotonic clock: absolute ticks with their time base, and
// the seconds since the clock was first asked.
#pragma once

#include <cstdint>

// Ticks of the monotonic clock; never goes backwards.
uint64_t GetAbsoluteTimeTicks();

// Ticks × numerator ÷ denominator gives nanoseconds.
struct AbsoluteTimeBase {
    uint32_t numerator;
    uint32_t denominator;
};
AbsoluteTimeBase GetAbsoluteTimeBase();

// Where the engine's clock below reads its nanoseconds: the system's
// monotonic clock unless a higher layer (the run loop's clock seam, which
// tests step) installs its own reading. Null puts the system clock back.
// The ticks above stay on the system clock: they time work.
using AbsoluteTimeSource = uint64_t (*)();
void SetAbsoluteTimeSource(AbsoluteTimeSource source);

// The engine's clock: seconds since the first call, never less than an
// earlier answer (a source installed later may start behind the first).
double GetTimeSinceStartup();
