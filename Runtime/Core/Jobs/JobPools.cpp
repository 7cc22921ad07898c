// The process-wide pools of job groups (kept as their handles) and job
// records. Pooled nodes are freed only once no queue is left, because a
// thread inside a pop may still read a node another thread just took.
#include "Runtime/Core/Jobs/JobGroup.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Threads/LockFreeStack.h"
#include "Runtime/Core/Threads/Mutex.h"

#include <new>

namespace
{
LockFreeStack* s_GroupPool = nullptr;
LockFreeStack* s_JobPool = nullptr;
// Guarded by PoolsMutex(). The two pool pointers are non-null only while this is above zero, and
// creating or returning groups and jobs reads them without the lock, so the caller must hold an
// acquire throughout.
int s_PoolUsers = 0;

Mutex& PoolsMutex()
{
    static Mutex s_Mutex;
    return s_Mutex;
}

void DrainPools()
{
    while (LockFreeNode* node = s_GroupPool->Pop())
    {
        // The pool holds handles, so the group is reached through the handle's payload, which has
        // to be read before the handle is freed.
        LockFreeQueueNode* handle = static_cast<LockFreeQueueNode*>(node);
        JobGroup* group = JobGroupOfHandle(handle);
        if (group != nullptr)
        {
            group->~JobGroup();
            KOVEX_FREE(MemLabel::Thread, group);
        }
        KOVEX_FREE(MemLabel::Thread, handle);
    }
    while (LockFreeNode* node = s_JobPool->Pop())
        KOVEX_FREE(MemLabel::Thread, static_cast<JobRecord*>(node));
}

JobGroup* NewGroupWithHandle()
{
    void* groupMemory = KOVEX_MALLOC_ALIGNED(MemLabel::Thread, sizeof(JobGroup), alignof(JobGroup));
    void* handleMemory = KOVEX_MALLOC_ALIGNED(MemLabel::Thread, sizeof(LockFreeQueueNode), 16);
    if (groupMemory == nullptr || handleMemory == nullptr)
    {
        KOVEX_FREE(MemLabel::Thread, groupMemory);
        KOVEX_FREE(MemLabel::Thread, handleMemory);
        return nullptr;
    }
    JobGroup* group = new (groupMemory) JobGroup();
    LockFreeQueueNode* handle = new (handleMemory) LockFreeQueueNode();
    // Links the pair both ways: the payload leads from a popped handle to its group, group->handle
    // leads back for the next push or enqueue.
    LockFreeQueueNodeSetPayload(handle, 0, group);
    group->handle = handle;
    return group;
}

JobRecord* TakeJobRecord()
{
    // A recycled record still carries the fields of its last job; JobPoolsCreateGroup resets them.
    if (LockFreeNode* node = s_JobPool->Pop())
        return static_cast<JobRecord*>(node);
    void* memory = KOVEX_MALLOC_ALIGNED(MemLabel::Thread, sizeof(JobRecord), 16);
    return memory != nullptr ? new (memory) JobRecord() : nullptr;
}
}

void JobPoolsAcquire()
{
    Mutex::AutoLock lock(PoolsMutex());
    if (s_PoolUsers++ == 0)
    {
        s_GroupPool = CreateLockFreeStack();
        s_JobPool = CreateLockFreeStack();
    }
}

void JobPoolsRelease()
{
    Mutex::AutoLock lock(PoolsMutex());
    // With two users the first release goes 2 → 1 and returns, the second goes 1 → 0 and drains. A
    // release at zero returns before the decrement.
    if (s_PoolUsers == 0 || --s_PoolUsers != 0)
        return;
    DrainPools();
    DestroyLockFreeStack(s_GroupPool);
    DestroyLockFreeStack(s_JobPool);
    s_GroupPool = nullptr;
    s_JobPool = nullptr;
}

JobGroup* JobPoolsCreateGroup(int count, JobGroup* dependency, int32_t dependencyVersion)
{
    JobGroup* group;
    if (LockFreeNode* node = s_GroupPool->Pop())
    {
        LockFreeQueueNode* handle = static_cast<LockFreeQueueNode*>(node);
        group = JobGroupOfHandle(handle);
        group->handle = handle;
    }
    else
    {
        group = NewGroupWithHandle();
        if (group == nullptr)
            return nullptr;
    }
    LockFreeQueueNodeSetNext(group->handle, nullptr);

    JobRecord* first = nullptr;
    JobRecord* last = nullptr;
    for (int i = 0; i < count; ++i)
    {
        JobRecord* job = TakeJobRecord();
        if (job == nullptr)
        {
            // Out of memory: give back what was taken.
            while (first != nullptr)
            {
                // Read before the record is returned, because pushing it overwrites its link.
                JobRecord* next = static_cast<JobRecord*>(LockFreeNodeGetNext(first));
                JobPoolsReturnJobs(first, first);
                first = next;
            }
            JobPoolsReturnGroup(group);
            return nullptr;
        }
        job->function = nullptr;
        job->userData = nullptr;
        // A leftover kJobForEachBit would make ExecuteJob run a plain job as for-each claims.
        job->index = 0;
        job->group = group;
        LockFreeNodeSetNext(job, nullptr);
        if (last != nullptr)
            LockFreeNodeSetNext(last, job);
        else
            first = job;
        last = job;
    }

    // Jobs only; JobQueue adds the queue reference bit when it schedules the group.
    group->pending.store(static_cast<uint32_t>(count), std::memory_order_relaxed);
    // Kept apart from the state, whose pointer becomes null once the jobs are taken; ExecuteJob
    // needs both ends to return the whole run at once.
    group->firstJob = first;
    group->lastJob = last;
    group->forEachNext.store(0, std::memory_order_relaxed);
    group->forEachCount = 0;
    group->forEachClaim = 0;
    group->combineFunction = nullptr;
    group->combineUserData = nullptr;
    group->dependency = dependency;
    group->dependencyVersion = dependencyVersion;
    group->kind.store(kJobGroupScheduledQueue, std::memory_order_relaxed);
    // The tag carries on from the group's previous use, so old fences stay done. A group scheduled
    // at tag 4 has fence 6 and finishes at tag 6; reused, its fence is 8, while fence 6 looks for
    // tags 4 or 5 and finds neither.
    group->state.Store(first, group->state.LoadTag());
    return group;
}

void JobPoolsReturnGroup(JobGroup* group)
{
    // Pushes the current handle, which may differ from the one the group was created with, since
    // dequeuing replaces it.
    s_GroupPool->Push(group->handle);
}

void JobPoolsReturnJobs(JobRecord* first, JobRecord* last)
{
    // The records from first to last must already be linked.
    s_JobPool->PushAll(first, last);
}
