// The remaining-time estimate the engine's web download buffer reports with
// its progress: the bytes still to come at the average rate so far.
#pragma once

#include <cstddef>
#include <cstdint>

struct DownloadTimeEstimate
{
    // Infinite while nothing has arrived and something remains.
    double secondsLeft;
    // Never below 0.
    size_t remainingBytes;
    // Negative when more arrived than the total announced.
    int64_t signedRemainingBytes;
};

// startTime is in seconds of GetTimeSinceStartup.
DownloadTimeEstimate EstimateDownloadTimes(size_t downloadedBytes, size_t totalBytes, double startTime);
