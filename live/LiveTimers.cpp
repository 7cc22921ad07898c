/*
 * Derives every limit from one time-out of at least a second: 10 gives 10000 ms, 5000 for a peer's
 * answer and 60000 for the exchange.
 */
#include "live/LiveTimers.h"

#include <algorithm>

LiveTimers LiveTimers::forDownloadTimeout(int downloadTimeoutSeconds) {
    using std::chrono::milliseconds;
    const milliseconds timeout(std::max(1, downloadTimeoutSeconds) * 1000LL);
    LiveTimers timers{};
    timers.headerRead = timeout;
    timers.upstreamFirstByte = timeout;
    timers.sendIdle = timeout;
    timers.peerWholeAnswer = timeout / 2;
    timers.wholeExchange = timeout * 6;
    return timers;
}
