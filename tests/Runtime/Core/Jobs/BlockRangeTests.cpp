/*
 * Tests how a number of items is divided among jobs. The split functions cut one list into ranges
 * of nearly equal size, with the job count limited by workers, items and a minimum size. The
 * batcher works the other way round: it takes the items of successive calls and packs their ranges
 * into jobs up to a maximum size.
 */
#include "Runtime/Core/Jobs/BlockRange.h"

#include "tests/Runtime/Core/Jobs/JobTestSupport.h"

#include <vector>

namespace
{
struct Range
{
    int64_t start, count;
    bool operator==(const Range& other) const { return start == other.start && count == other.count; }
};

std::vector<Range> Split(int64_t items, int jobs)
{
    // Room for 64 ranges, which bounds the job count a caller may ask for.
    BlockRange ranges[64];
    const int count = SplitBlockRanges(ranges, items, jobs);
    std::vector<Range> result;
    for (int i = 0; i < count; ++i)
    {
        // Each range also carries the total number of ranges.
        EXPECT_EQ(count, ranges[i].rangeTotal);
        result.push_back(Range{ranges[i].start, ranges[i].count});
    }
    return result;
}
}

TEST(BlockRange, SplitsItemsIntoNearlyEqualRanges)
{
    // The range size is rounded up: 10 items over 4 jobs gives 3 each, with 1 left for the last.
    EXPECT_EQ((std::vector<Range>{{0, 3}, {3, 3}, {6, 3}, {9, 1}}), Split(10, 4));
    // Rounding up can use fewer jobs than asked for: 10 over 6 gives size 2, hence five ranges.
    EXPECT_EQ((std::vector<Range>{{0, 2}, {2, 2}, {4, 2}, {6, 2}, {8, 2}}), Split(10, 6));
    EXPECT_EQ((std::vector<Range>{{0, 10}}), Split(10, 1));
    EXPECT_EQ((std::vector<Range>{{0, 1}, {1, 1}, {2, 1}}), Split(3, 16));
    EXPECT_TRUE(Split(0, 4).empty());
    // A job count below 1 is taken as one job.
    EXPECT_EQ((std::vector<Range>{{0, 5}}), Split(5, 0));
}

TEST(BlockRange, WithoutAQueueThereIsOneJob)
{
    // Precondition: no global queue exists here, so there are no workers to divide the work among.
    ASSERT_EQ(nullptr, GetJobQueue());
    EXPECT_EQ(1, ComputeJobCount(1000000, 1));
    BlockRange ranges[16];
    EXPECT_EQ(1, SplitBlockRangesMinSize(ranges, 100, 10));
    EXPECT_EQ(100, ranges[0].count);
}

TEST_F(GlobalJobQueueTest, JobCountIsCappedByWorkersItemsAndSixteen)
{
    const int workers = static_cast<int>(GetJobQueueThreadCount());
    if (workers == 0)
        GTEST_SKIP() << "one processor: no workers";
    // With 3 workers this is 8; from 7 workers on it stays at 16.
    EXPECT_EQ(std::min(workers * 2 + 2, 16), ComputeJobCount(1000000, 1));
    // Fewer items than the minimum still make one job, while no items at all make none.
    EXPECT_EQ(1, ComputeJobCount(5, 10));
    EXPECT_EQ(std::min({workers * 2 + 2, 16, 3}), ComputeJobCount(30, 10));
    EXPECT_EQ(0, ComputeJobCount(0, 10));
    BlockRange ranges[16];
    EXPECT_EQ(0, SplitBlockRangesMinSize(ranges, 0, 10));
}

TEST(JobRangeBatcher, PacksSuccessiveCallsIntoJobsOfAtMostTheMaximum)
{
    JobRangeBatcher batcher(10);
    std::vector<JobRange> ranges;
    std::vector<int> owners;
    const JobRangeBatcher::Result first = batcher.Add(7, ranges, owners);
    // The first call left room for 3 of 10, so 15 items are cut into 3, 10 and 2.
    const JobRangeBatcher::Result second = batcher.Add(15, ranges, owners);
    // An empty call adds no range but still uses up a call number, which is why the next call's
    // range has owner 3 and the call count ends at 4.
    const JobRangeBatcher::Result empty = batcher.Add(0, ranges, owners);
    const JobRangeBatcher::Result third = batcher.Add(8, ranges, owners);

    EXPECT_EQ(0, first.firstRange);
    EXPECT_EQ(1, first.rangeCount);
    EXPECT_EQ(1, second.firstRange);
    EXPECT_EQ(3, second.rangeCount);
    EXPECT_EQ(0, empty.rangeCount);
    EXPECT_EQ(4, third.firstRange);
    EXPECT_EQ(1, third.rangeCount);

    // Ranges are {start, count} within each call's own items: 7 | 3 10 2 | 8.
    const std::vector<JobRange> expected = {{0, 7}, {0, 3}, {3, 10}, {13, 2}, {0, 8}};
    ASSERT_EQ(expected.size(), ranges.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        EXPECT_EQ(expected[i].start, ranges[i].start) << i;
        EXPECT_EQ(expected[i].count, ranges[i].count) << i;
    }
    EXPECT_EQ((std::vector<int>{0, 1, 1, 1, 3}), owners);

    // Jobs: {7 + 3}, {10}, {2 + 8}.
    ASSERT_EQ(3, batcher.GetJobCount());
    // A job is a run of consecutive entries in the shared range list, so one job can span several
    // calls: the first covers ranges 0 and 1, from calls 0 and 1.
    EXPECT_EQ(0, batcher.GetJobs()[0].firstRange);
    EXPECT_EQ(2, batcher.GetJobs()[0].rangeCount);
    EXPECT_EQ(2, batcher.GetJobs()[1].firstRange);
    EXPECT_EQ(1, batcher.GetJobs()[1].rangeCount);
    EXPECT_EQ(3, batcher.GetJobs()[2].firstRange);
    EXPECT_EQ(2, batcher.GetJobs()[2].rangeCount);
    EXPECT_EQ(4, batcher.GetCallCount());
}
