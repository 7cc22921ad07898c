#include "tests/Runtime/Core/Jobs/JobTestSupport.h"

#include "tests/Runtime/Core/Threads/HangWatchdog.h"

#include "platform/system/SystemInfo.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
struct Counter
{
    std::atomic<int> runs{0};
    std::atomic<int> combines{0};
    std::atomic<int> runsAtCombine{-1};
    std::thread::id lastThread;
};

void CountJob(void* data)
{
    Counter* counter = static_cast<Counter*>(data);
    counter->lastThread = std::this_thread::get_id();
    counter->runs.fetch_add(1);
}

struct ForEachRecord
{
    std::vector<std::atomic<int>> hits;
    std::atomic<int> combines{0};
    std::atomic<int> doneAtCombine{-1};
    explicit ForEachRecord(int count) : hits(count) {}
    int Done() const
    {
        int done = 0;
        for (const std::atomic<int>& hit : hits)
            done += hit.load();
        return done;
    }
};

void HitIndex(void* data, unsigned index)
{
    static_cast<ForEachRecord*>(data)->hits[index].fetch_add(1);
}

void CombineForEach(void* data)
{
    ForEachRecord* record = static_cast<ForEachRecord*>(data);
    record->doneAtCombine = record->Done();
    record->combines.fetch_add(1);
}

// Group A's combine opens the door; every job of group B checks it.
struct OrderCheck
{
    std::atomic<bool> gate{true};
    std::atomic<bool> aCombined{false};
    std::atomic<int> aJobs{0};
    std::atomic<int> bJobs{0};
    std::atomic<int> bTooEarly{0};
    std::atomic<std::thread::id> aThread;
};

void AJob(void* data, unsigned)
{
    OrderCheck* check = static_cast<OrderCheck*>(data);
    check->aThread.store(std::this_thread::get_id());
    // Held until the test lets A finish, so B can be scheduled while A runs.
    while (!check->gate.load())
        std::this_thread::yield();
    check->aJobs.fetch_add(1);
}

void ACombine(void* data)
{
    static_cast<OrderCheck*>(data)->aCombined = true;
}

void BJob(void* data, unsigned)
{
    OrderCheck* check = static_cast<OrderCheck*>(data);
    if (!check->aCombined.load())
        check->bTooEarly.fetch_add(1);
    check->bJobs.fetch_add(1);
}

std::unique_ptr<JobQueue> MakeQueue(uint32_t workers)
{
    return std::make_unique<JobQueue>(workers, -1, 0, "Test Jobs", "Test Worker");
}

uint32_t SomeWorkers()
{
    return static_cast<uint32_t>(std::max(2, systeminfo::GetProcessorCount() - 1));
}
}

TEST(JobQueue, WithoutWorkersTheWaitingThreadRunsTheJob)
{
    auto queue = MakeQueue(0);
    Counter counter;
    JobFence fence;
    queue->ScheduleJob(fence, &CountJob, &counter);
    EXPECT_TRUE(fence.IsSet());
    EXPECT_FALSE(IsFenceDone(fence));
    SyncFence(fence);
    EXPECT_FALSE(fence.IsSet());
    EXPECT_EQ(1, counter.runs.load());
    EXPECT_EQ(std::this_thread::get_id(), counter.lastThread);
}

// The group's records claim runs of indices: counts below, at and far above
// the number of threads (one claim of many indices each, the last one short)
// all reach every index once.
TEST(JobQueue, ForEachRunsEveryIndexOnceAndCombinesOnceAfterAll)
{
    for (uint32_t workers : {0u, SomeWorkers()})
    {
        auto queue = MakeQueue(workers);
        for (int count : {1, 3, 100, int(workers) + 1, int(workers) + 2, 100003})
        {
            ForEachRecord record(count);
            JobFence fence;
            queue->ScheduleJobForEach(fence, &HitIndex, &record, count, &CombineForEach);
            SyncFence(fence);
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(1, record.hits[i].load())
                    << "index " << i << " of " << count << " with " << workers << " workers";
            EXPECT_EQ(1, record.combines.load()) << count;
            EXPECT_EQ(count, record.doneAtCombine.load()) << count;
        }
    }
}

// B depends on A. Whether B is scheduled before anyone started A, while A's
// jobs run, or after A finished, no job of B starts before A's combine.
TEST(JobQueue, DependentGroupStartsOnlyAfterItsDependencyCombined)
{
    enum When
    {
        kBeforeAStarts,
        kWhileARuns,
        kAfterAFinished
    };
    for (uint32_t workers : {0u, SomeWorkers()})
    {
        for (When when : {kBeforeAStarts, kWhileARuns, kAfterAFinished})
        {
            auto queue = MakeQueue(workers);
            OrderCheck check;
            JobFence a, b;
            check.gate = when != kWhileARuns;
            queue->ScheduleJobForEach(a, &AJob, &check, 8, &ACombine);
            if (when == kWhileARuns && workers != 0)
            {
                ASSERT_TRUE(WaitFor([&] { return JobGroupTagIs(a.group->state.LoadTag(), a.version - 1); }));
            }
            if (when == kAfterAFinished)
            {
                JobFence copy = a;
                SyncFence(copy);
            }
            queue->ScheduleJobForEachDepends(b, &BJob, &check, 8, a, nullptr);
            check.gate = true;
            SyncFence(b);
            EXPECT_EQ(8, check.aJobs.load());
            EXPECT_EQ(8, check.bJobs.load());
            EXPECT_EQ(0, check.bTooEarly.load()) << "case " << when << " with " << workers << " workers";
            SyncFence(a);
        }
    }
}

// A chain of groups, each depending on the one before, scheduled faster than
// the workers run them: each group sees its predecessor finished.
TEST(JobQueue, LongDependencyChainRunsInOrder)
{
    constexpr int kGroups = 200;
    auto queue = MakeQueue(SomeWorkers());
    std::vector<std::atomic<int>> finished(kGroups);
    std::atomic<int> outOfOrder{0};
    struct Link
    {
        std::vector<std::atomic<int>>* finished;
        std::atomic<int>* outOfOrder;
        int index;
    };
    std::vector<Link> links(kGroups);
    std::vector<JobFence> fences(kGroups);
    for (int i = 0; i < kGroups; ++i)
    {
        links[i] = Link{&finished, &outOfOrder, i};
        const JobFence previous = i > 0 ? fences[i - 1] : JobFence();
        queue->ScheduleJobForEachDepends(
            fences[i],
            [](void* data, unsigned)
            {
                Link* link = static_cast<Link*>(data);
                if (link->index > 0 && (*link->finished)[link->index - 1].load() != 4)
                    link->outOfOrder->fetch_add(1);
            },
            &links[i], 4, previous,
            [](void* data)
            {
                Link* link = static_cast<Link*>(data);
                (*link->finished)[link->index].store(4);
            });
    }
    SyncFence(fences[kGroups - 1]);
    EXPECT_EQ(0, outOfOrder.load());
    for (int i = 0; i < kGroups; ++i)
        EXPECT_TRUE(IsFenceDone(fences[i])) << i;
    for (JobFence& fence : fences)
        SyncFence(fence);
}

TEST(JobQueue, FenceOfAFinishedGroupStaysDoneWhenItsRecordIsReused)
{
    auto queue = MakeQueue(0);
    Counter counter;
    JobFence fence;
    queue->ScheduleJob(fence, &CountJob, &counter);
    const JobFence old = fence;
    SyncFence(fence);
    EXPECT_TRUE(IsFenceDone(old));

    // The pools hand the same record out again.
    bool reused = false;
    for (int i = 0; i < 8; ++i)
    {
        JobFence later;
        queue->ScheduleJob(later, &CountJob, &counter);
        reused = reused || later.group == old.group;
        EXPECT_TRUE(IsFenceDone(old));
        SyncFence(later);
    }
    EXPECT_TRUE(reused);
    EXPECT_TRUE(IsFenceDone(old));
    JobFence copy = old;
    SyncFence(copy); // returns at once
    EXPECT_EQ(9, counter.runs.load());
}

TEST(JobQueue, SyncFenceOnAnEmptyAndOnAFinishedFenceReturns)
{
    auto queue = MakeQueue(SomeWorkers());
    JobFence empty;
    EXPECT_TRUE(IsFenceDone(empty));
    SyncFence(empty);

    Counter counter;
    JobFence fence;
    queue->ScheduleJob(fence, &CountJob, &counter);
    ASSERT_TRUE(WaitFor([&] { return IsFenceDone(fence); }));
    EXPECT_TRUE(fence.IsSet());
    SyncFence(fence);
    EXPECT_FALSE(fence.IsSet());
    EXPECT_EQ(1, counter.runs.load());
}

TEST(JobQueue, SchedulingOnASetFenceWaitsForItFirst)
{
    auto queue = MakeQueue(0);
    Counter first, second;
    JobFence fence;
    queue->ScheduleJob(fence, &CountJob, &first);
    queue->ScheduleJob(fence, &CountJob, &second);
    EXPECT_EQ(1, first.runs.load());
    SyncFence(fence);
    EXPECT_EQ(1, second.runs.load());
}

TEST(JobQueue, MultipleJobsWithCountZeroLeaveTheFenceAlone)
{
    auto queue = MakeQueue(0);
    Counter counter;
    JobFence fence;
    queue->ScheduleJob(fence, &CountJob, &counter);
    const JobFence before = fence;
    queue->ScheduleMultipleJobs(fence, nullptr, 0);
    EXPECT_EQ(before.group, fence.group);
    EXPECT_EQ(before.version, fence.version);
    EXPECT_EQ(0, counter.runs.load());

    Counter a, b, c;
    const JobFunctionAndData jobs[] = {{&CountJob, &a}, {&CountJob, &b}, {&CountJob, &c}};
    queue->ScheduleMultipleJobs(fence, jobs, 3);
    EXPECT_EQ(1, counter.runs.load()); // the set fence was synced first
    SyncFence(fence);
    EXPECT_EQ(1, a.runs.load());
    EXPECT_EQ(1, b.runs.load());
    EXPECT_EQ(1, c.runs.load());
}

TEST(JobQueue, RunAtOnceGroupsGoStraightToReadyJobs)
{
    auto queue = MakeQueue(SomeWorkers());
    ForEachRecord record(32);
    JobFence fence;
    queue->ScheduleJobForEach(fence, &HitIndex, &record, 32, &CombineForEach, kJobScheduleRunAtOnce);
    SyncFence(fence);
    EXPECT_EQ(32, record.Done());
    EXPECT_EQ(1, record.combines.load());
}

TEST(JobQueue, MainThreadGroupsRunOnlyOnTheMainThread)
{
    Thread::SetMainThreadID();
    auto queue = MakeQueue(SomeWorkers());
    Counter counter;
    JobFence fence;
    queue->ScheduleJob(fence, &CountJob, &counter, kJobScheduleMainThread);
    EXPECT_FALSE(IsFenceDone(fence));
    EXPECT_TRUE(queue->ExecuteMainThreadJob());
    EXPECT_FALSE(queue->ExecuteMainThreadJob());
    EXPECT_TRUE(IsFenceDone(fence));
    EXPECT_EQ(std::this_thread::get_id(), counter.lastThread);

    // Waiting on the main thread runs it too.
    queue->ScheduleJob(fence, &CountJob, &counter, kJobScheduleMainThread);
    SyncFence(fence);
    EXPECT_EQ(2, counter.runs.load());
    EXPECT_EQ(std::this_thread::get_id(), counter.lastThread);
}

// A queued group depends on a main-thread group, and the main thread waits
// for the queued one. A worker that takes the queued group first must not
// hold it until the main thread gets round to its main-thread work: the
// main-thread job still runs on the main thread, during that wait, and the
// queued group's jobs only after it. Also through a queued group that the
// main-thread group itself depends on.
TEST(JobQueue, WaitingForAGroupThatDependsOnAMainThreadGroupReturns)
{
    struct Case
    {
        const char* name;
        bool mainThreadGroupDependsOnAQueuedGroup;
        bool workerTakesTheGroupFirst;
    };
    const Case cases[] = {
        {"a worker took the group", false, true},
        {"the main thread waits first", false, false},
        {"a worker took the group; the main-thread group waits for another", true, true},
    };
    Thread::SetMainThreadID();
    for (const Case& c : cases)
    {
        HangWatchdog watchdog(c.name);
        auto queue = MakeQueue(SomeWorkers());
        OrderCheck check;
        Counter earlier;
        JobFence before, mainThreadGroup, queued;
        if (c.mainThreadGroupDependsOnAQueuedGroup)
            queue->ScheduleJob(before, &CountJob, &earlier);
        queue->ScheduleJobForEachDepends(mainThreadGroup, &AJob, &check, 1, before, &ACombine, kJobScheduleMainThread);
        queue->ScheduleJobForEachDepends(queued, &BJob, &check, 4, mainThreadGroup, nullptr);
        if (c.workerTakesTheGroupFirst)
        {
            ASSERT_TRUE(WaitFor([&] { return !JobGroupTagIs(queued.group->state.LoadTag(), queued.version - 2); }));
        }
        SyncFence(queued);
        EXPECT_EQ(1, check.aJobs.load()) << c.name;
        EXPECT_EQ(4, check.bJobs.load()) << c.name;
        EXPECT_EQ(0, check.bTooEarly.load()) << c.name;
        EXPECT_TRUE(IsFenceDone(mainThreadGroup)) << c.name;
        EXPECT_EQ(std::this_thread::get_id(), check.aThread.load()) << c.name;
        SyncFence(before);
        SyncFence(mainThreadGroup);
    }
}

TEST(JobQueue, ShutDownRunsWorkThatWasNeverTaken)
{
    Thread::SetMainThreadID();
    Counter queued, mainThread;
    {
        auto queue = MakeQueue(0);
        JobFence a, b;
        queue->ScheduleJob(a, &CountJob, &queued);
        queue->ScheduleJob(b, &CountJob, &mainThread, kJobScheduleMainThread);
        EXPECT_EQ(0, queued.runs.load() + mainThread.runs.load());
        // The group records go with the last queue; the fences are not used after.
        queue->Shutdown();
    }
    EXPECT_EQ(1, queued.runs.load());
    EXPECT_EQ(1, mainThread.runs.load());
}

TEST(JobQueue, WorkersAreNamedAndCounted)
{
    auto queue = MakeQueue(3);
    EXPECT_EQ(3u, queue->GetWorkerCount());
    for (uint32_t i = 0; i < 3; ++i)
    {
        ASSERT_NE(nullptr, queue->GetWorkerThread(i));
        EXPECT_STREQ("Test Worker", queue->GetWorkerThread(i)->GetName());
        EXPECT_TRUE(queue->GetWorkerThread(i)->IsRunning());
    }
    EXPECT_EQ(nullptr, queue->GetWorkerThread(3));
}

// Idle workers poll for a short while after their last job and then sleep;
// a job scheduled while they sleep wakes one, which runs it with no help
// from the caller (who only watches for it). Several rounds: a worker that
// woke up falls asleep again.
TEST(JobQueue, IdleWorkersFallAsleepAndAJobWakesOne)
{
    auto queue = MakeQueue(2);
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_TRUE(WaitFor([&] { return queue->GetSleepingWorkerCount() == 2; })) << "round " << round;
        Counter counter;
        JobFence fence;
        queue->ScheduleJob(fence, &CountJob, &counter);
        ASSERT_TRUE(WaitFor([&] { return counter.runs.load() == 1; })) << "round " << round;
        EXPECT_NE(std::this_thread::get_id(), counter.lastThread);
        SyncFence(fence);
    }
}

// Many threads schedule and wait at once; every job runs exactly once.
TEST(JobQueue, ConcurrentSchedulersAndWaiters)
{
    auto queue = MakeQueue(SomeWorkers());
    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    ForEachRecord record(16);
                    JobFence first, second;
                    queue->ScheduleJobForEach(first, &HitIndex, &record, 8, nullptr);
                    Counter counter;
                    queue->ScheduleJobDepends(second, &CountJob, &counter, first);
                    SyncFence(second);
                    if (!IsFenceDone(first) || counter.runs.load() != 1)
                        wrong.fetch_add(1);
                    SyncFence(first);
                    for (int i = 0; i < 8; ++i)
                        if (record.hits[i].load() != 1)
                            wrong.fetch_add(1);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, wrong.load());
}
