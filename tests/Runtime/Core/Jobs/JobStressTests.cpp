// Random groups on a queue with workers, scheduled and waited for by the
// main thread: queued, run-at-once and main-thread groups, each depending at
// random on one of the groups scheduled just before (main-thread groups
// included, and main-thread groups depending on queued ones). Every job
// checks that its dependency had finished and that a main-thread job runs on
// the main thread; every combine checks that all its group's jobs ran. The
// main thread waits for random fences, runs main-thread work now and then,
// and waits for a group before its slot is used again.
#include "tests/Runtime/Core/Jobs/JobTestSupport.h"

#include "tests/Runtime/Core/Threads/HangWatchdog.h"
#include "tests/Runtime/Core/Threads/StressOperations.h"

#include "Runtime/Core/Threads/AtomicOps.h"
#include "platform/system/SystemInfo.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace
{
constexpr int kSlots = 32;
constexpr int kRecentSlots = 8; // a dependency is one of these

struct Stress;

struct Slot
{
    Stress* stress = nullptr;
    JobFence fence;     // synced and cleared by the main thread
    JobFence scheduled; // the same fence, kept for dependants
    // Written before the group is scheduled, read by its jobs.
    uint64_t serial = 0;
    int dependsOnSlot = -1;
    uint64_t dependsOnSerial = 0;
    bool mainThread = false;
    int jobCount = 0;
    uint32_t work = 0;
    std::atomic<int> jobsRun{0};
    std::atomic<uint64_t> finishedSerial{0};
};

struct Stress
{
    Slot slots[kSlots];
    std::thread::id mainThread;
    std::atomic<int> beforeDependency{0};
    std::atomic<int> offMainThread{0};
    std::atomic<int> missingJobs{0};
    std::atomic<int64_t> jobsRun{0};
};

void StressJob(void* data, unsigned)
{
    Slot* slot = static_cast<Slot*>(data);
    Stress* stress = slot->stress;
    if (slot->dependsOnSlot >= 0 && stress->slots[slot->dependsOnSlot].finishedSerial.load() < slot->dependsOnSerial)
        stress->beforeDependency.fetch_add(1);
    if (slot->mainThread && std::this_thread::get_id() != stress->mainThread)
        stress->offMainThread.fetch_add(1);
    for (uint32_t i = 0; i < slot->work; ++i)
        AtomicSpinWaitHint();
    slot->jobsRun.fetch_add(1);
    stress->jobsRun.fetch_add(1);
}

void StressCombine(void* data)
{
    Slot* slot = static_cast<Slot*>(data);
    if (slot->jobsRun.load() != slot->jobCount)
        slot->stress->missingJobs.fetch_add(1);
    slot->finishedSerial.store(slot->serial);
}
}

TEST(JobQueueStress, RandomGroupsWithMainThreadDependencies)
{
    const uint64_t operations = StressOperations(20000);
    const uint32_t seed = StressSeed();
    Thread::SetMainThreadID();
    const uint32_t workers = static_cast<uint32_t>(std::max(2, systeminfo::GetProcessorCount() - 1));
    auto queue = std::make_unique<JobQueue>(workers, -1, 0, "Stress Jobs", "Stress Worker");
    auto stress = std::make_unique<Stress>();
    stress->mainThread = std::this_thread::get_id();
    for (Slot& slot : stress->slots)
        slot.stress = stress.get();

    HangWatchdog watchdog("the job system stress", 120.0 + static_cast<double>(operations) * 2e-3);
    std::mt19937 random(seed);
    auto pick = [&](uint32_t count) { return static_cast<uint32_t>(random() % count); };
    int next = 0;
    uint64_t serial = 0;
    int64_t jobsScheduled = 0;
    for (uint64_t op = 0; op < operations; ++op)
    {
        const uint32_t what = pick(100);
        if (what < 60)
        {
            Slot& slot = stress->slots[next];
            SyncFence(slot.fence);
            const uint32_t kind = pick(100);
            const int flags = kind < 45   ? kJobScheduleQueued
                              : kind < 65 ? kJobScheduleRunAtOnce
                                          : kJobScheduleMainThread;
            slot.serial = ++serial;
            slot.mainThread = flags == kJobScheduleMainThread;
            slot.jobCount = slot.mainThread ? 1 : 1 + static_cast<int>(pick(4));
            slot.work = pick(4) == 0 ? pick(2000) : 0;
            slot.jobsRun.store(0);
            JobFence dependsOn;
            slot.dependsOnSlot = -1;
            if (serial > 1 && pick(10) < 7)
            {
                const int back = 1 + static_cast<int>(pick(std::min<uint64_t>(kRecentSlots, serial - 1)));
                const int dependency = (next - back + kSlots) % kSlots;
                slot.dependsOnSlot = dependency;
                slot.dependsOnSerial = stress->slots[dependency].serial;
                dependsOn = stress->slots[dependency].scheduled;
            }
            queue->ScheduleJobForEachDepends(slot.fence, &StressJob, &slot, slot.jobCount, dependsOn, &StressCombine,
                                             flags);
            slot.scheduled = slot.fence;
            jobsScheduled += slot.jobCount;
            next = (next + 1) % kSlots;
        }
        else if (what < 80)
        {
            SyncFence(stress->slots[pick(kSlots)].fence);
        }
        else if (what < 90)
        {
            queue->ExecuteMainThreadJob();
        }
        else
        {
            // Main-thread work of its own, so that workers take groups first.
            const uint32_t pauses = pick(3000);
            for (uint32_t i = 0; i < pauses; ++i)
                AtomicSpinWaitHint();
        }
    }
    for (Slot& slot : stress->slots)
        SyncFence(slot.fence);

    EXPECT_EQ(0, stress->beforeDependency.load()) << "seed " << seed;
    EXPECT_EQ(0, stress->offMainThread.load()) << "seed " << seed;
    EXPECT_EQ(0, stress->missingJobs.load()) << "seed " << seed;
    EXPECT_EQ(jobsScheduled, stress->jobsRun.load()) << "seed " << seed;
    queue->Shutdown();
}
