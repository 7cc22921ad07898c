/*
 * Checks the free scheduling functions, the batch dispatcher and the fence list, with an atomic
 * counter as the only state the jobs touch. Each scheduling test queues increments, waits on
 * fences or runs the jobs itself, and compares the counter with the sum it expects. The fixture
 * tests have a global queue from SetUp to TearDown, while the one plain test needs that there is
 * none.
 */
#include "Runtime/Core/Jobs/JobBatchDispatcher.h"
#include "Runtime/Core/Jobs/JobFenceList.h"

#include "tests/Runtime/Core/Jobs/JobTestSupport.h"

#include "platform/system/SystemInfo.h"

#include <atomic>
#include <vector>

namespace
{
// Serves as a single job and also as the combine callback of a group, so a combine that ran shows
// up as one extra count.
void Increment(void* data)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}

void IncrementIndexed(void* data, unsigned)
{
    static_cast<std::atomic<int>*>(data)->fetch_add(1);
}
}

TEST_F(GlobalJobQueueTest, GlobalQueueHasOneWorkerPerProcessorButOne)
{
    ASSERT_NE(nullptr, GetJobQueue());
    EXPECT_STREQ("Kovex Job System", GetJobQueue()->GetQueueName());
    EXPECT_STREQ("Worker Thread", GetJobQueue()->GetThreadName());
    // One processor gives 0 workers, 8 give 7, and 200 are capped at 128.
    const uint32_t expected = static_cast<uint32_t>(std::min(std::max(systeminfo::GetProcessorCount() - 1, 0), 128));
    EXPECT_EQ(expected, GetJobQueueThreadCount());
}

TEST_F(GlobalJobQueueTest, FreeEntriesScheduleOnTheGlobalQueue)
{
    std::atomic<int> count{0};
    JobFence single, many, forEach;
    ScheduleJob(single, &Increment, &count);
    const JobFunctionAndData jobs[] = {{&Increment, &count}, {&Increment, &count}};
    // The groups form a chain, single before many before forEach, so waiting for the last one
    // proves the first two done. The total is 1 + 2 + 10 = 13.
    ScheduleMultipleJobsDepends(many, jobs, 2, single);
    ScheduleJobForEachDepends(forEach, &IncrementIndexed, &count, 10, many, nullptr);
    SyncFence(forEach);
    EXPECT_TRUE(IsFenceDone(single));
    EXPECT_TRUE(IsFenceDone(many));
    EXPECT_EQ(13, count.load());
    SyncFence(single);
    SyncFence(many);
    while (ExecuteOneQueuedJob())
    {
    }
}

TEST(JobSystem, WithoutAGlobalQueueJobsRunOnTheCaller)
{
    ASSERT_EQ(nullptr, GetJobQueue());
    EXPECT_EQ(0u, GetJobQueueThreadCount());
    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJob(fence, &Increment, &count);
    EXPECT_EQ(1, count.load());
    // The job has already run inside the call, so the fence is left with nothing to wait for.
    EXPECT_FALSE(fence.IsSet());
    // Five indexed jobs and one combine on top of the earlier 1 give 7.
    ScheduleJobForEach(fence, &IncrementIndexed, &count, 5, &Increment);
    EXPECT_EQ(7, count.load());
    EXPECT_FALSE(ExecuteOneQueuedJob());
    ExecuteMainThreadJobs();
}

TEST_F(GlobalJobQueueTest, MainThreadJobsRunThroughExecuteMainThreadJobs)
{
    std::atomic<int> count{0};
    JobFence fence;
    ScheduleJob(fence, &Increment, &count, kJobScheduleMainThread);
    // No worker may take a main-thread job, so this zero does not depend on timing.
    EXPECT_EQ(0, count.load());
    ExecuteMainThreadJobs();
    EXPECT_EQ(1, count.load());
    EXPECT_TRUE(IsFenceDone(fence));
    SyncFence(fence);
}

TEST_F(GlobalJobQueueTest, BatchDispatcherPublishesWhenFullAndOnDestruction)
{
    // The waits below only watch the counter and run no jobs themselves, so without workers they
    // could not succeed.
    if (GetJobQueueThreadCount() == 0)
        GTEST_SKIP() << "one processor: no workers to run a published batch";
    std::atomic<int> count{0};
    std::vector<JobFence> fences(5);
    {
        JobBatchDispatcher dispatcher(0, 3);
        dispatcher.ScheduleJob(fences[0], &Increment, &count);
        dispatcher.ScheduleJob(fences[1], &Increment, &count);
        // Not published yet: no worker can see these jobs.
        EXPECT_EQ(2, dispatcher.GetPendingJobCount());
        EXPECT_EQ(0, count.load());
        // The third job reaches the limit of 3, which publishes the batch without a KickJobs call.
        dispatcher.ScheduleJobDepends(fences[2], &Increment, &count, fences[0]);
        EXPECT_EQ(0, dispatcher.GetPendingJobCount());
        EXPECT_TRUE(WaitFor([&] { return count.load() == 3; }));

        dispatcher.ScheduleJob(fences[3], &Increment, &count);
        dispatcher.ScheduleJob(fences[4], &Increment, &count);
        // Two jobs stay below the limit, so the count holds at 3 until the closing brace destroys
        // the dispatcher and publishes them.
        EXPECT_EQ(3, count.load());
    }
    EXPECT_TRUE(WaitFor([&] { return count.load() == 5; }));
    for (JobFence& fence : fences)
        SyncFence(fence);
}

TEST_F(GlobalJobQueueTest, BatchedJobCanBeWaitedOnBeforeItsBatchIsPublished)
{
    std::atomic<int> count{0};
    JobBatchDispatcher dispatcher(0, -1);
    JobFence fence;
    dispatcher.ScheduleJob(fence, &Increment, &count);
    // The wait comes before KickJobs, so it must get the job run while the batch is still held
    // back.
    SyncFence(fence);
    EXPECT_EQ(1, count.load());
    dispatcher.KickJobs();
}

TEST_F(GlobalJobQueueTest, FenceListCompletesAfterEveryListedGroup)
{
    std::atomic<int> count{0};
    JobFence first;
    ScheduleJob(first, &Increment, &count);
    JobFence all;
    JobFenceList* list = JobFenceList::Create(all, 2);
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->AddJobForEach(&IncrementIndexed, &count, 4, first, nullptr));
    EXPECT_TRUE(list->AddJobForEach(&IncrementIndexed, &count, 6, JobFence(), &Increment));
    EXPECT_FALSE(list->AddJobForEach(&IncrementIndexed, &count, 6, JobFence(), nullptr)); // full
    list->Schedule();
    SyncFence(all);
    // The count is 1 from first, 4 and 6 from the two accepted groups and 1 from the combine, 12
    // in all; the rejected group adds nothing.
    EXPECT_EQ(12, count.load());
    SyncFence(first);
}
