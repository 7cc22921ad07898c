/*
 * Works out how many jobs a number of items deserves and cuts the items into consecutive ranges.
 */
#include "Runtime/Core/Jobs/BlockRange.h"

#include "Runtime/Core/Jobs/JobSystem.h"

#include <algorithm>

namespace
{
constexpr int64_t kMaxJobsPerSplit = 16;

int64_t DivideRoundingUp(int64_t value, int64_t divisor)
{
    return (value + divisor - 1) / divisor;
}
}

int ComputeJobCount(int64_t items, int64_t minimumItemsPerJob)
{
    const int64_t workers = GetJobQueueThreadCount();
    if (workers == 0)
        return 1;
    const int64_t byItems = DivideRoundingUp(std::max<int64_t>(items, 0), std::max<int64_t>(minimumItemsPerJob, 1));
    // With 3 workers, 1000 items and a minimum of 100, this is min(8, 10, 16) = 8. No items give
    // 0.
    return static_cast<int>(std::min({workers * 2 + 2, byItems, kMaxJobsPerSplit}));
}

int SplitBlockRanges(BlockRange* ranges, int64_t items, int jobCount)
{
    if (items <= 0)
        return 0;
    const int64_t jobs = std::max(jobCount, 1);
    const int64_t perRange = DivideRoundingUp(items, jobs);
    // Rounding up can leave fewer ranges than jobs: 5 items over 4 jobs make perRange 2 and three
    // ranges of 2, 2 and 1.
    const int64_t rangeCount = DivideRoundingUp(items, perRange);
    for (int64_t i = 0; i < rangeCount; ++i)
    {
        ranges[i].start = i * perRange;
        ranges[i].count = i + 1 < rangeCount ? perRange : items - i * perRange;
        ranges[i].rangeTotal = rangeCount;
    }
    return static_cast<int>(rangeCount);
}

int SplitBlockRangesMinSize(BlockRange* ranges, int64_t items, int64_t minimumItemsPerJob)
{
    return SplitBlockRanges(ranges, items, ComputeJobCount(items, minimumItemsPerJob));
}
