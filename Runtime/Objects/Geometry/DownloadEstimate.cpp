/*
 * Estimates the time a download still needs from the average rate since its start.
 */
#include "Runtime/Objects/Geometry/DownloadEstimate.h"

#include <algorithm>

#include "platform/system/MonotonicClock.h"

DownloadTimeEstimate EstimateDownloadTimes(size_t downloadedBytes, size_t totalBytes, double startTime)
{
    // Subtracted as signed numbers, since the unsigned difference would wrap when more arrives
    // than was announced.
    const int64_t remaining = static_cast<int64_t>(totalBytes) - static_cast<int64_t>(downloadedBytes);
    // The floor of 0.1 s avoids dividing by zero at the start. Example: 200 of 1000 bytes in 4 s
    // is 50 bytes per second, so 800 bytes need 16 s.
    const double elapsed = std::max(GetTimeSinceStartup() - startTime, 0.1);
    DownloadTimeEstimate estimate;
    estimate.signedRemainingBytes = remaining;
    estimate.remainingBytes = remaining > 0 ? static_cast<size_t>(remaining) : 0;
    // Nothing left takes no time, even before the first byte (0 / 0).
    if (estimate.remainingBytes == 0)
        estimate.secondsLeft = 0.0;
    else
        estimate.secondsLeft =
            static_cast<double>(estimate.remainingBytes) / (static_cast<double>(downloadedBytes) / elapsed);
    return estimate;
}
