// A pool of worker threads running jobs scheduled in groups.
//
// A group may depend on another group; a caller holds a JobFence for each
// scheduled group and tests or waits on it, and a waiting thread runs jobs
// itself instead of sleeping (it runs the awaited group inline when no worker
// has started it). Everything is lock-free: group state changes are 128-bit
// compare-and-swaps on {job chain, version}, the ready jobs sit on a tagged
// stack and scheduled groups in tagged-head queues. Groups and job records
// come from process-wide pools, so scheduling does not allocate once warm.
#pragma once

#include "Runtime/Core/Jobs/JobGroup.h"
#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Jobs/JobWakeCounter.h"

#include <atomic>
#include <cstdint>

class LockFreeQueue;
class LockFreeStack;
class Thread;

class JobQueue
{
public:
    // Workers are named threadName and run on processor firstCore + i
    // (any processor when firstCore is negative). flags are not used.
    JobQueue(uint32_t workerCount, int firstCore, int flags, const char* queueName, const char* threadName);
    ~JobQueue();

    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Each waits first on a fence that is still set, then stores the new
    // group's fence in it.
    void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int flags = 0);
    void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn,
                            int flags = 0);
    // Nothing happens (the fence stays as it was) when count is 0.
    void ScheduleMultipleJobs(JobFence& fence, const JobFunctionAndData* jobs, int count, int flags = 0);
    void ScheduleMultipleJobsDepends(JobFence& fence, const JobFunctionAndData* jobs, int count,
                                     const JobFence& dependsOn, int flags = 0);
    // function(userData, i) for i in 0 … count − 1, then combine(userData) once.
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, int count, JobFunc combine,
                            int flags = 0);
    void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, int count,
                                   const JobFence& dependsOn, JobFunc combine, int flags = 0);

    // Returns once the group of that version is done, running jobs meanwhile.
    // The main thread also runs the main-thread jobs that other groups wait
    // for; with runMainThreadGroups it runs any queued main-thread group too.
    void WaitForJobGroup(JobGroup* group, int32_t version, bool runMainThreadGroups);
    static bool IsGroupDone(JobGroup* group, int32_t version);

    // One ready job, or else one scheduled group, on the calling thread.
    bool ExecuteOneJob();
    // At most one main-thread group (one that other groups wait for first);
    // true if one ran.
    bool ExecuteMainThreadJob();

    // Stops and joins the workers; work still queued is run by the caller.
    // Only the first call does anything.
    void Shutdown();

    uint32_t GetWorkerCount() const { return m_WorkerCount; }
    // Workers asleep until a wake-up, neither running jobs nor polling.
    uint32_t GetSleepingWorkerCount() const;
    Thread* GetWorkerThread(uint32_t i) const;
    const char* GetQueueName() const { return m_QueueName; }
    const char* GetThreadName() const { return m_ThreadName; }
    JobFence GetRootFence() const { return JobFence{m_RootGroup, m_RootVersion}; }

    // For the batch dispatcher: build a group; mark it as held by the
    // scheduled queue and answer its fence without publishing it; publish
    // groups whose handles are linked in one step.
    JobGroup* CreateGroup(int jobCount, const JobFence& dependsOn, int flags);
    JobFence ScheduleGroup(JobGroup* group, int kind);
    JobFence PrepareBatchedGroup(JobGroup* group);
    void EnqueueGroupChain(JobGroup* first, JobGroup* last, uint32_t jobCount);

private:
    static void* WorkerLoop(void* queue);

    void WakeWorkers(uint32_t jobCount);
    void PushReady(JobRecord* first, JobRecord* last, uint32_t count);
    void ReleaseWaitingJobs(JobRecord* chain);
    void ReleaseTakenJobs(JobGroup* group, JobRecord* jobs);
    JobRecord* PopReadyJob(bool onMainThread);
    bool ExecuteReadyJob(bool onMainThread, JobGroup** finishedGroup = nullptr);
    bool ExecuteJob(JobRecord* job, uint64_t doneVersion, uint32_t references);
    void AttachToDependency(JobGroup* group, JobRecord* first, JobRecord* last, uint32_t count);
    void WorkUntilDone(JobGroup* group, int32_t version, bool runMainThreadGroups);
    bool RunScheduledGroupInline(JobGroup* group, int32_t version);
    int RunGroupInline(JobGroup* group, JobRecord* jobs, uint64_t tag, uint32_t references);
    void ReleaseQueueReference(JobGroup* group);
    JobGroup* BeginTakingScheduledGroup();
    void EndTakingScheduledGroup();
    bool RunScheduledGroup();
    bool ReleaseScheduledGroup();
    void RunRemainingWork();
    void ScheduleJobsCommon(JobFence& fence, const JobFunctionAndData* jobs, int count, const JobFence& dependsOn,
                            int flags);

    LockFreeStack* m_ReadyStack;
    // Jobs of main-thread groups that may run now (a group waiting for one
    // took it out of its queue, or its dependency finished): only the main
    // thread pops them, whenever it waits or runs main-thread work.
    LockFreeStack* m_MainThreadReadyStack;
    LockFreeQueue* m_ScheduledQueue;
    LockFreeQueue* m_MainThreadQueue;
    JobGroup* m_RootGroup;
    int32_t m_RootVersion;
    uint32_t m_WorkerCount;
    Thread* m_Threads;
    JobWakeCounter m_WakeCounter;
    std::atomic<int32_t> m_Quit;
    std::atomic<int32_t> m_ActiveDequeuers;
    const char* m_QueueName;
    const char* m_ThreadName;
    bool m_ShutDown;
};
