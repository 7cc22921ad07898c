// The job queue: scheduling, the worker loop, waiting and shut-down.
//
// Group versions drive everything: a group scheduled at tag V has fence
// version F = V + 2; its jobs leave its state at V → V + 1 (taken by exactly
// one thread through a compare-and-swap), and the job that finishes the
// group moves the tag to F and releases the jobs of groups chained on it.
// A group is recycled only when its jobs and its queue reference are all
// gone, and only once its tag is even again.
#include "Runtime/Core/Jobs/JobQueue.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Threads/LockFreeQueue.h"
#include "Runtime/Core/Threads/LockFreeStack.h"
#include "Runtime/Core/Threads/SpinWait.h"
#include "Runtime/Core/Threads/Thread.h"

#include <algorithm>
#include <chrono>

namespace
{
JobRecord* NextJob(JobRecord* job)
{
    return static_cast<JobRecord*>(LockFreeNodeGetNext(job));
}

bool IsMainThreadGroup(const JobGroup* group)
{
    return group->kind.load(std::memory_order_relaxed) == kJobGroupMainThread;
}

// How long an idle worker keeps polling (most polls yield the processor)
// before it sleeps: jobs come in bursts, and a wake-up through the
// semaphore costs more. Bounded in time, not in polls: where the processor
// is shared with busy threads every yield is a switch to one of them and
// back, and a fixed count of yields kept the worker taking their processor
// for a millisecond or more after each burst. Rounds of about 50 µs, one
// straight after the other, must not find the worker asleep.
constexpr std::chrono::microseconds kWorkerIdleSpin{200};

// A ready job's group is running at tag F − 1, which only the job that
// finishes it changes: that job reads it then, F = tag + 1.
constexpr uint64_t kDoneVersionFromTag = ~uint64_t(0);

// Takes the jobs out of a group that nobody has started: {jobs, even
// tag} → {null, tag + 1}. At an odd tag the pointer holds the jobs of
// other groups waiting for this one, which are not to be taken.
bool TakeJobs(JobGroup* group, const TaggedPointerValue& state)
{
    TaggedPointerValue expected = state;
    return state.pointer != nullptr && (state.tag & 1) == 0 &&
           group->state.CompareExchange(expected, TaggedPointerValue{nullptr, state.tag + 1});
}

void RunJobsAtOnce(const JobFunctionAndData* jobs, int count)
{
    for (int i = 0; i < count; ++i)
        jobs[i].function(jobs[i].userData);
}

// A for-each group gets one record per thread that can run it (the workers
// and the waiting caller), never more than it has indices. Each claim takes
// about a sixteenth of a thread's share: few enough claims that their
// counter is no bottleneck, small enough that a thread the scheduler holds
// back leaves little for the others to wait on at the end.
constexpr uint32_t kForEachClaimsPerRecord = 16;

// A for-each record's run: claims of the group's indices until none are left.
void RunForEachClaims(JobGroup* group, JobForEachFunc function, void* userData)
{
    const uint32_t count = group->forEachCount;
    const uint32_t claim = group->forEachClaim;
    // Each record overshoots once at most: the counter stays below
    // count + records × claim, well inside 32 bits for an int count.
    for (;;)
    {
        const uint32_t first = group->forEachNext.fetch_add(claim, std::memory_order_relaxed);
        if (first >= count)
            return;
        const uint32_t end = std::min(count, first + claim);
        for (uint32_t i = first; i < end; ++i)
            function(userData, i);
    }
}
}

JobQueue::JobQueue(uint32_t workerCount, int firstCore, int /*flags*/, const char* queueName, const char* threadName)
    : m_ReadyStack(nullptr), m_MainThreadReadyStack(nullptr), m_ScheduledQueue(nullptr), m_MainThreadQueue(nullptr),
      m_RootGroup(nullptr), m_RootVersion(0), m_WorkerCount(workerCount), m_Threads(nullptr),
      m_WakeCounter(static_cast<int32_t>(workerCount)), m_Quit(0), m_ActiveDequeuers(0), m_QueueName(queueName),
      m_ThreadName(threadName), m_ShutDown(false)
{
    JobPoolsAcquire();
    m_ReadyStack = CreateLockFreeStack();
    m_MainThreadReadyStack = CreateLockFreeStack();
    m_ScheduledQueue = CreateLockFreeQueue();
    m_MainThreadQueue = CreateLockFreeQueue();

    // The root group has no jobs and is never scheduled; its fence is done
    // from the start, so depending on it is depending on nothing.
    m_RootGroup = JobPoolsCreateGroup(0, nullptr, 0);
    m_RootGroup->owner.store(this, std::memory_order_relaxed);
    m_RootVersion = static_cast<int32_t>(m_RootGroup->state.LoadTag());

    if (m_WorkerCount == 0)
        return;
    m_Threads = new Thread[m_WorkerCount];
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        const int core = firstCore < 0 ? -1 : firstCore + static_cast<int>(i);
        const int affinity = (core < 0 || core > 30) ? -1 : (1 << core);
        m_Threads[i].SetName(m_ThreadName);
        m_Threads[i].Run(&JobQueue::WorkerLoop, this, 0, affinity);
    }
}

JobQueue::~JobQueue()
{
    Shutdown();
}

uint32_t JobQueue::GetSleepingWorkerCount() const
{
    const int32_t count = m_WakeCounter.GetCount();
    return count < 0 ? static_cast<uint32_t>(-count) : 0;
}

Thread* JobQueue::GetWorkerThread(uint32_t i) const
{
    return (m_Threads != nullptr && i < m_WorkerCount) ? &m_Threads[i] : nullptr;
}

void* JobQueue::WorkerLoop(void* context)
{
    JobQueue* queue = static_cast<JobQueue*>(context);
    bool idle = false;
    std::chrono::steady_clock::time_point idleSince;
    SpinWait spin;
    while (queue->m_Quit.load(std::memory_order_acquire) == 0)
    {
        if (queue->ExecuteReadyJob(false) || queue->RunScheduledGroup())
        {
            idle = false;
            spin.Reset();
            continue;
        }
        const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
        if (!idle)
        {
            idle = true;
            idleSince = now;
        }
        if (now - idleSince < kWorkerIdleSpin)
        {
            spin.Once();
            continue;
        }
        idle = false;
        spin.Reset();
        // A thread in the middle of taking a group may be about to push its
        // jobs; sleeping now could miss them.
        if (queue->m_ActiveDequeuers.load(std::memory_order_acquire) == 0)
            queue->m_WakeCounter.Sleep();
        else
            AtomicSpinWaitHint();
    }
    return nullptr;
}

void JobQueue::WakeWorkers(uint32_t jobCount)
{
    const uint32_t n = std::min(jobCount, m_WorkerCount);
    if (n != 0)
        m_WakeCounter.Wake(static_cast<int32_t>(n));
}

void JobQueue::PushReady(JobRecord* first, JobRecord* last, uint32_t count)
{
    if (first == nullptr)
        return;
    // A run belongs to one group. The jobs of a main-thread group wait for
    // the main thread; no worker is woken for them.
    if (IsMainThreadGroup(first->group))
    {
        m_MainThreadReadyStack->PushAll(first, last);
        return;
    }
    m_ReadyStack->PushAll(first, last);
    WakeWorkers(count);
}

void JobQueue::ReleaseWaitingJobs(JobRecord* chain)
{
    // The chain holds whole runs of several groups. Splitting it by where
    // the jobs may run keeps each run in one piece (only run ends relink),
    // so a finished group still returns its records in one step.
    JobRecord* heads[2] = {nullptr, nullptr};
    JobRecord* tails[2] = {nullptr, nullptr};
    uint32_t counts[2] = {0, 0};
    while (chain != nullptr)
    {
        JobRecord* next = NextJob(chain);
        const int side = IsMainThreadGroup(chain->group) ? 1 : 0;
        if (tails[side] != nullptr)
            LockFreeNodeSetNext(tails[side], chain);
        else
            heads[side] = chain;
        tails[side] = chain;
        ++counts[side];
        chain = next;
    }
    for (int side = 0; side < 2; ++side)
        PushReady(heads[side], tails[side], counts[side]);
}

void JobQueue::ReleaseTakenJobs(JobGroup* group, JobRecord* jobs)
{
    const uint32_t count = group->pending.load(std::memory_order_acquire) & kJobGroupJobCountMask;
    if (group->dependency != nullptr)
        AttachToDependency(group, jobs, group->lastJob, count);
    else
        PushReady(jobs, group->lastJob, count);
}

JobRecord* JobQueue::PopReadyJob(bool onMainThread)
{
    if (onMainThread)
    {
        // Someone waits for these, and no other thread may run them.
        if (LockFreeNode* node = m_MainThreadReadyStack->Pop())
            return static_cast<JobRecord*>(node);
    }
    return static_cast<JobRecord*>(m_ReadyStack->Pop());
}

bool JobQueue::ExecuteReadyJob(bool onMainThread, JobGroup** finishedGroup)
{
    JobRecord* job = PopReadyJob(onMainThread);
    if (job == nullptr)
        return false;
    JobGroup* group = job->group;
    const bool finished = ExecuteJob(job, kDoneVersionFromTag, 1);
    if (finishedGroup != nullptr)
        *finishedGroup = finished ? group : nullptr;
    return true;
}

bool JobQueue::ExecuteJob(JobRecord* job, uint64_t doneVersion, uint32_t references)
{
    JobGroup* group = job->group;
    // Read before the job runs: once the last job is done the group may be
    // reused by another thread.
    const JobFunc combine = group->combineFunction;
    void* const combineUserData = group->combineUserData;
    JobGroup* const dependency = group->dependency;
    const int32_t dependencyVersion = group->dependencyVersion;
    void* const function = job->function;
    void* const userData = job->userData;
    const uint32_t index = job->index;

    if (dependency != nullptr && !IsGroupDone(dependency, dependencyVersion))
        WorkUntilDone(dependency, dependencyVersion, false);

    if (index & kJobForEachBit)
        RunForEachClaims(group, reinterpret_cast<JobForEachFunc>(function), userData);
    else
        reinterpret_cast<JobFunc>(function)(userData);

    const uint32_t remaining = group->pending.fetch_sub(references, std::memory_order_acq_rel) - references;
    if ((remaining & kJobGroupJobCountMask) != 0)
        return false;

    // Every job has run; read what is needed before the group can be reused.
    JobRecord* const firstJob = group->firstJob;
    JobRecord* const lastJob = group->lastJob;
    if (doneVersion == kDoneVersionFromTag)
        doneVersion = group->state.LoadTag() + 1;
    JobPoolsReturnJobs(firstJob, lastJob);

    if (combine != nullptr)
        combine(combineUserData);

    // Done: the jobs of groups that waited for this one may run now.
    if (JobRecord* waiting = static_cast<JobRecord*>(group->state.ExchangeForNull(doneVersion)))
        ReleaseWaitingJobs(waiting);
    if (remaining == 0)
        JobPoolsReturnGroup(group);
    return true;
}

void JobQueue::ReleaseQueueReference(JobGroup* group)
{
    // Adding bit 31 to a count that has it clears it.
    const uint32_t remaining =
        group->pending.fetch_add(kJobGroupQueueReference, std::memory_order_acq_rel) + kJobGroupQueueReference;
    if (remaining != 0)
        return;
    // The last job may still be between its count and its version change.
    SpinWait spin;
    while (group->state.LoadTag() & 1)
        spin.Once();
    JobPoolsReturnGroup(group);
}

void JobQueue::AttachToDependency(JobGroup* group, JobRecord* first, JobRecord* last, uint32_t count)
{
    // The jobs in hand belong to `current`; they wait for its dependency.
    JobGroup* current = group;
    for (;;)
    {
        JobGroup* dependency = current->dependency;
        const int32_t version = current->dependencyVersion;
        if (dependency == nullptr || first == nullptr)
            break;

        TaggedPointerValue state = dependency->state.LoadBoth();
        if (JobGroupTagIs(state.tag, version - 2))
        {
            // Not started: take its jobs, so that it cannot finish before
            // ours are chained on it, and go on with them (they may have to
            // wait in turn). A main-thread group's jobs end up on the main
            // thread's ready stack, so they still run only there.
            if (TakeJobs(dependency, state))
            {
                dependency->state.PushRunIfTag(first, last, state.tag + 1);
                first = static_cast<JobRecord*>(state.pointer);
                last = dependency->lastJob;
                count = dependency->pending.load(std::memory_order_acquire) & kJobGroupJobCountMask;
                current = dependency;
                continue;
            }
            // Someone started it meanwhile.
            if (dependency->state.PushRunIfTag(first, last, state.tag + 1))
                return;
            break;
        }
        if (JobGroupTagIs(state.tag, version - 1))
        {
            if (dependency->state.PushRunIfTag(first, last, state.tag))
                return;
        }
        break; // the dependency is done
    }
    PushReady(first, last, count);
}

void JobQueue::WorkUntilDone(JobGroup* group, int32_t version, bool runMainThreadGroups)
{
    const bool onMainThread = Thread::IsMainThread();
    SpinWait spin;
    for (;;)
    {
        const uint64_t tag = group->state.LoadTag();
        const bool notStarted = JobGroupTagIs(tag, version - 2);
        if (!notStarted && !JobGroupTagIs(tag, version - 1))
            return;
        // Not started by anyone: run it here, unless it is a main-thread
        // group and this is another thread. The main thread runs an awaited
        // main-thread group itself rather than taking its turn at the
        // main-thread queue: a group further down that queue may wait for
        // the very job this thread is in the middle of.
        if (notStarted && (onMainThread || !IsMainThreadGroup(group)))
        {
            if (RunScheduledGroupInline(group, version))
                return;
            continue;
        }
        if (onMainThread && runMainThreadGroups && ExecuteMainThreadJob())
        {
            spin.Reset();
            continue;
        }
        JobGroup* finished = nullptr;
        if (!ExecuteReadyJob(onMainThread, &finished))
        {
            spin.Once();
            continue;
        }
        spin.Reset();
        if (finished == group)
            return;
    }
}

bool JobQueue::RunScheduledGroupInline(JobGroup* group, int32_t version)
{
    const TaggedPointerValue state = group->state.LoadBoth();
    return JobGroupTagIs(state.tag, version - 2) &&
           RunGroupInline(group, static_cast<JobRecord*>(state.pointer), state.tag, 1) == 1;
}

int JobQueue::RunGroupInline(JobGroup* group, JobRecord* jobs, uint64_t tag, uint32_t references)
{
    if (TakeJobs(group, TaggedPointerValue{jobs, tag}))
    {
        if (group->dependency == nullptr)
        {
            JobRecord* last = group->lastJob;
            const uint32_t count = group->pending.load(std::memory_order_acquire) & kJobGroupJobCountMask;
            if (jobs != last)
                PushReady(NextJob(jobs), last, count - 1);
            return ExecuteJob(jobs, tag + 2, references) ? 1 : -1;
        }
        ReleaseTakenJobs(group, jobs);
    }
    if (references & kJobGroupQueueReference)
        ReleaseQueueReference(group);
    return 0;
}

JobGroup* JobQueue::BeginTakingScheduledGroup()
{
    // Looking costs no write; an empty queue needs no dequeuer count.
    if (m_ScheduledQueue->IsEmpty())
        return nullptr;
    m_ActiveDequeuers.fetch_add(1, std::memory_order_acq_rel);
    LockFreeQueueNode* node = m_ScheduledQueue->Dequeue();
    if (node == nullptr)
    {
        EndTakingScheduledGroup();
        return nullptr;
    }
    JobGroup* group = JobGroupOfHandle(node);
    // Dequeuing hands back another node with the same payload.
    group->handle = node;
    return group;
}

void JobQueue::EndTakingScheduledGroup()
{
    m_ActiveDequeuers.fetch_sub(1, std::memory_order_acq_rel);
}

bool JobQueue::RunScheduledGroup()
{
    JobGroup* group = BeginTakingScheduledGroup();
    if (group == nullptr)
        return false;
    const TaggedPointerValue state = group->state.LoadBoth();
    RunGroupInline(group, static_cast<JobRecord*>(state.pointer), state.tag, 1 | kJobGroupQueueReference);
    EndTakingScheduledGroup();
    return true;
}

bool JobQueue::ReleaseScheduledGroup()
{
    JobGroup* group = BeginTakingScheduledGroup();
    if (group == nullptr)
        return false;
    const TaggedPointerValue state = group->state.LoadBoth();
    if (TakeJobs(group, state))
        ReleaseTakenJobs(group, static_cast<JobRecord*>(state.pointer));
    ReleaseQueueReference(group);
    EndTakingScheduledGroup();
    return true;
}

bool JobQueue::ExecuteOneJob()
{
    return ExecuteReadyJob(Thread::IsMainThread()) || RunScheduledGroup();
}

bool JobQueue::ExecuteMainThreadJob()
{
    // A job that another group took out for the main thread comes first:
    // that group is waiting for it.
    if (JobRecord* job = static_cast<JobRecord*>(m_MainThreadReadyStack->Pop()))
    {
        ExecuteJob(job, kDoneVersionFromTag, 1);
        return true;
    }
    while (LockFreeQueueNode* node = m_MainThreadQueue->Dequeue())
    {
        JobGroup* group = JobGroupOfHandle(node);
        group->handle = node;
        const TaggedPointerValue state = group->state.LoadBoth();
        if (TakeJobs(group, state))
        {
            JobRecord* job = static_cast<JobRecord*>(state.pointer);
            uint32_t count = group->pending.load(std::memory_order_acquire) & kJobGroupJobCountMask;
            uint32_t references = 1 | kJobGroupQueueReference;
            while (count-- != 0 && job != nullptr)
            {
                JobRecord* next = NextJob(job);
                ExecuteJob(job, state.tag + 2, references);
                references = 1;
                job = next;
            }
            return true;
        }
        // Started already: its job went to the main thread's ready stack.
        ReleaseQueueReference(group);
    }
    return false;
}

bool JobQueue::IsGroupDone(JobGroup* group, int32_t version)
{
    if (group == nullptr)
        return true;
    const uint64_t tag = group->state.LoadTag();
    return !JobGroupTagIs(tag, version - 2) && !JobGroupTagIs(tag, version - 1);
}

void JobQueue::WaitForJobGroup(JobGroup* group, int32_t version, bool runMainThreadGroups)
{
    if (group == nullptr || IsGroupDone(group, version))
        return;
    WorkUntilDone(group, version, runMainThreadGroups);

    // Without workers nobody else takes groups off the scheduled queue: take
    // one, so that finished groups are recycled and waiting jobs get ready.
    if (m_WorkerCount == 0)
        ReleaseScheduledGroup();
}

JobGroup* JobQueue::CreateGroup(int jobCount, const JobFence& dependsOn, int flags)
{
    JobGroup* dependency = nullptr;
    int32_t dependencyVersion = 0;
    if (dependsOn.group != nullptr)
    {
        dependency = dependsOn.group;
        dependencyVersion = dependsOn.version;
    }
    else if ((flags & kJobScheduleNoDefaultDependency) == 0)
    {
        dependency = m_RootGroup;
        dependencyVersion = m_RootVersion;
    }
    // A dependency that is already done is no dependency.
    if (dependency != nullptr && IsGroupDone(dependency, dependencyVersion))
        dependency = nullptr;
    JobGroup* group = JobPoolsCreateGroup(jobCount, dependency, dependencyVersion);
    if (group != nullptr)
        group->owner.store(this, std::memory_order_relaxed);
    return group;
}

JobFence JobQueue::ScheduleGroup(JobGroup* group, int kind)
{
    JobRecord* jobs = static_cast<JobRecord*>(group->state.LoadPointer());
    if (jobs == nullptr)
    {
        JobPoolsReturnGroup(group);
        return JobFence();
    }
    const uint32_t count = group->pending.load(std::memory_order_relaxed) & kJobGroupJobCountMask;
    const uint64_t tag = group->state.LoadTag();
    const JobFence fence{group, static_cast<int32_t>(tag + 2)};
    group->kind.store(kind, std::memory_order_relaxed);
    group->owner.store(this, std::memory_order_relaxed);

    if (kind == kJobGroupRunAtOnce)
    {
        group->state.TakeIf(jobs, tag);
        ReleaseTakenJobs(group, jobs);
    }
    else if (kind == kJobGroupMainThread)
    {
        group->pending.fetch_or(kJobGroupQueueReference, std::memory_order_acq_rel);
        m_MainThreadQueue->Enqueue(group->handle);
    }
    else
    {
        group->pending.fetch_or(kJobGroupQueueReference, std::memory_order_acq_rel);
        m_ScheduledQueue->Enqueue(group->handle);
        WakeWorkers(count);
    }
    return fence;
}

JobFence JobQueue::PrepareBatchedGroup(JobGroup* group)
{
    group->kind.store(kJobGroupScheduledQueue, std::memory_order_relaxed);
    group->owner.store(this, std::memory_order_relaxed);
    group->pending.fetch_or(kJobGroupQueueReference, std::memory_order_acq_rel);
    return JobFence{group, static_cast<int32_t>(group->state.LoadTag() + 2)};
}

void JobQueue::EnqueueGroupChain(JobGroup* first, JobGroup* last, uint32_t jobCount)
{
    if (first == nullptr)
        return;
    m_ScheduledQueue->EnqueueChain(first->handle, last->handle);
    WakeWorkers(jobCount);
}

void JobQueue::ScheduleJobsCommon(JobFence& fence, const JobFunctionAndData* jobs, int count, const JobFence& dependsOn,
                                  int flags)
{
    if (count <= 0)
        return;
    SyncFence(fence);
    JobGroup* group = CreateGroup(count, dependsOn, flags);
    if (group == nullptr)
    {
        // No memory for the records: the work is still done, here and now.
        JobFence dependency = dependsOn;
        SyncFence(dependency);
        RunJobsAtOnce(jobs, count);
        return;
    }
    JobRecord* job = static_cast<JobRecord*>(group->state.LoadPointer());
    for (int i = 0; i < count; ++i, job = NextJob(job))
    {
        job->function = reinterpret_cast<void*>(jobs[i].function);
        job->userData = jobs[i].userData;
    }
    fence = ScheduleGroup(group, flags & ~kJobScheduleNoDefaultDependency);
}

void JobQueue::ScheduleJob(JobFence& fence, JobFunc function, void* userData, int flags)
{
    const JobFunctionAndData job{function, userData};
    ScheduleJobsCommon(fence, &job, 1, JobFence(), flags);
}

void JobQueue::ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn,
                                  int flags)
{
    const JobFunctionAndData job{function, userData};
    ScheduleJobsCommon(fence, &job, 1, dependsOn, flags);
}

void JobQueue::ScheduleMultipleJobs(JobFence& fence, const JobFunctionAndData* jobs, int count, int flags)
{
    ScheduleJobsCommon(fence, jobs, count, JobFence(), flags);
}

void JobQueue::ScheduleMultipleJobsDepends(JobFence& fence, const JobFunctionAndData* jobs, int count,
                                           const JobFence& dependsOn, int flags)
{
    ScheduleJobsCommon(fence, jobs, count, dependsOn, flags);
}

void JobQueue::ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, int count, JobFunc combine,
                                  int flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobFence(), combine, flags);
}

void JobQueue::ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, int count,
                                         const JobFence& dependsOn, JobFunc combine, int flags)
{
    SyncFence(fence);
    if (count <= 0)
        return;
    const uint32_t records = std::min(static_cast<uint32_t>(count), m_WorkerCount + 1);
    JobGroup* group = CreateGroup(static_cast<int>(records), dependsOn, flags);
    if (group == nullptr)
    {
        JobFence dependency = dependsOn;
        SyncFence(dependency);
        for (int i = 0; i < count; ++i)
            function(userData, static_cast<unsigned>(i));
        if (combine != nullptr)
            combine(userData);
        return;
    }
    group->combineFunction = combine;
    group->combineUserData = userData;
    group->forEachCount = static_cast<uint32_t>(count);
    group->forEachClaim = std::max(1u, static_cast<uint32_t>(count) / (records * kForEachClaimsPerRecord));
    JobRecord* job = static_cast<JobRecord*>(group->state.LoadPointer());
    for (uint32_t i = 0; i < records; ++i, job = NextJob(job))
    {
        job->function = reinterpret_cast<void*>(function);
        job->userData = userData;
        job->index = kJobForEachBit;
    }
    fence = ScheduleGroup(group, flags & ~kJobScheduleNoDefaultDependency);
}

void JobQueue::RunRemainingWork()
{
    // Groups may release main-thread jobs and the other way round.
    while (ExecuteMainThreadJob() || ExecuteReadyJob(false) || RunScheduledGroup())
    {
    }
}

void JobQueue::Shutdown()
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;

    m_Quit.store(1, std::memory_order_release);
    m_WakeCounter.Wake(static_cast<int32_t>(m_WorkerCount));
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
        m_Threads[i].WaitForExit(true);
    delete[] m_Threads;
    m_Threads = nullptr;

    // Work scheduled but never taken is done here rather than dropped.
    RunRemainingWork();

    JobPoolsReturnGroup(m_RootGroup);
    m_RootGroup = nullptr;
    DestroyLockFreeStack(m_ReadyStack);
    DestroyLockFreeStack(m_MainThreadReadyStack);
    DestroyLockFreeQueue(m_ScheduledQueue);
    DestroyLockFreeQueue(m_MainThreadQueue);
    m_ReadyStack = nullptr;
    m_MainThreadReadyStack = nullptr;
    m_ScheduledQueue = nullptr;
    m_MainThreadQueue = nullptr;
    JobPoolsRelease();
}
