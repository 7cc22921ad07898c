// Waiting for many fences with one job: a list of fences in temporary job
// memory, filled with for-each groups and completed by one job that waits
// for all of them and then frees the list.
#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"

#include <cstdint>

class JobFenceList
{
public:
    // Syncs a fence that is still set; the list then belongs to that fence
    // until Schedule. Null when the memory could not be had.
    static JobFenceList* Create(JobFence& fence, int capacity);

    // Schedules a for-each group after dependsOn and lists its fence; false
    // (nothing scheduled) when the list is full or already scheduled.
    bool AddJobForEach(JobForEachFunc function, void* userData, int count, const JobFence& dependsOn, JobFunc combine,
                       int flags = 0);

    // Schedules the one job on the list's fence that completes after every
    // listed fence. The list is the job's from then on: do not touch it.
    void Schedule();

    int GetCount() const { return m_Count; }
    int GetCapacity() const { return m_Capacity; }

private:
    JobFenceList() = default;
    static void WaitForAllAndFree(void* list);
    JobFence* Entries() { return reinterpret_cast<JobFence*>(this + 1); }

    int32_t m_Capacity;
    int32_t m_Count;
    bool m_Scheduled;
    JobFence* m_Fence;
};
