#include "live/LiveClock.h"

#include <sys/times.h>
#include <unistd.h>

uint64_t liveNowMs() {
    static const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    if (ticksPerSecond <= 0) return 0;
    struct tms unused;
    const clock_t ticks = times(&unused);
    return static_cast<uint64_t>(ticks) * 1000u / static_cast<uint64_t>(ticksPerSecond);
}
