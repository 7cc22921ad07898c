#include "live/LiveClock.h"

#include <sys/times.h>
#include <unistd.h>

uint64_t liveNowMs() {
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) return 0;
    // Without a buffer the kernel skips summing the CPU time of every
    // thread of the process, which with many threads costs more than the
    // rest of a cache hit.
    const clock_t ticks = times(nullptr);
    return static_cast<uint64_t>(ticks) * 1000u / static_cast<uint64_t>(ticksPerSecond);
}
