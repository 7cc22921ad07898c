// The job system's internal records: jobs and job groups, recycled through
// two process-wide lock-free pools.
#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Threads/AtomicTaggedPointer.h"
#include "Runtime/Core/Threads/LockFreeQueue.h"

#include <atomic>
#include <cstdint>

class JobQueue;

// Bit 31 of a job's index marks a for-each job. Its records do not stand
// for one index each: every record of a for-each group claims runs of the
// group's indices (JobGroup::forEachNext) until none are left, so that a
// loop over a million items costs a handful of records, not a million.
constexpr uint32_t kJobForEachBit = 0x80000000u;

struct JobRecord : LockFreeNode
{
    void* function;
    void* userData;
    uint32_t index;
    JobGroup* group;
};

// Bit 31 of a group's pending count: a queue still holds the group.
constexpr uint32_t kJobGroupQueueReference = 0x80000000u;
constexpr uint32_t kJobGroupJobCountMask = 0x7fffffffu;

enum JobGroupKind
{
    kJobGroupScheduledQueue = 0,
    kJobGroupRunAtOnce = 1,
    kJobGroupMainThread = 4,
};

// Versions: scheduled at tag V, the fence version is F = V + 2. Tag F − 2:
// scheduled, the state pointer holds the group's jobs. F − 1: running, the
// state pointer collects jobs of groups that wait for this one. F: done.
struct alignas(64) JobGroup
{
    AtomicTaggedPointer state;
    // Every finished job counts down here, while waiters poll the state: a
    // line of its own keeps the two from stealing each other's cache line.
    alignas(64) std::atomic<uint32_t> pending; // jobs not finished | kJobGroupQueueReference
    // A for-each group's indices: the first not yet claimed, how many there
    // are and how many one claim takes. Zero count for other groups.
    std::atomic<uint32_t> forEachNext;
    uint32_t forEachCount;
    uint32_t forEachClaim;
    // The group's records stay linked first … last while they run (running
    // relinks only the last), so the finished group returns them in one step.
    JobRecord* firstJob;
    JobRecord* lastJob;
    JobFunc combineFunction;
    void* combineUserData;
    LockFreeQueueNode* handle; // payload word 0 points back to the group
    JobGroup* dependency;
    int32_t dependencyVersion;
    // Read by threads that wait on an old fence while the record is reused.
    std::atomic<int32_t> kind;
    std::atomic<JobQueue*> owner;
};

// Version comparisons are made in 32 bits, as fences carry them.
inline bool JobGroupTagIs(uint64_t tag, int32_t version)
{
    return static_cast<uint32_t>(tag) == static_cast<uint32_t>(version);
}

inline JobGroup* JobGroupOfHandle(LockFreeQueueNode* handle)
{
    return static_cast<JobGroup*>(LockFreeQueueNodeGetPayload(handle, 0));
}

// The process-wide pools, shared by every JobQueue. They are made by the
// first queue and emptied when the last queue has shut down, so no thread
// can still be inside a pop of a node that is freed.
void JobPoolsAcquire();
void JobPoolsRelease();

// A group with its handle and count linked job records (from the pools, or
// allocated under label Thread). Records point to the group; pending = count.
JobGroup* JobPoolsCreateGroup(int count, JobGroup* dependency, int32_t dependencyVersion);
void JobPoolsReturnGroup(JobGroup* group);
void JobPoolsReturnJobs(JobRecord* first, JobRecord* last);
