/*
 * Keeps the list header and its fences in one memory block, with the entries directly behind the
 * header. The order is Create, AddJobForEach up to the capacity, then Schedule, whose job frees
 * the block, so even an empty list needs Schedule.
 */
#include "Runtime/Core/Jobs/JobFenceList.h"

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

#include <new>

static_assert(sizeof(JobFenceList) % alignof(JobFence) == 0, "entries follow the header");

JobFenceList* JobFenceList::Create(JobFence& fence, int capacity)
{
    SyncFence(fence);
    if (capacity < 0)
        capacity = 0;
    void* memory =
        KOVEX_MALLOC_ALIGNED(MemLabel::TempJobAlloc, sizeof(JobFenceList) + sizeof(JobFence) * size_t(capacity), 16);
    if (memory == nullptr)
        return nullptr;
    JobFenceList* list = new (memory) JobFenceList();
    list->m_Capacity = capacity;
    list->m_Count = 0;
    list->m_Scheduled = false;
    // Only the address is kept, so the caller's fence must stay in place until Schedule has
    // written to it.
    list->m_Fence = &fence;
    for (int i = 0; i < capacity; ++i)
        new (&list->Entries()[i]) JobFence();
    return list;
}

bool JobFenceList::AddJobForEach(JobForEachFunc function, void* userData, int count, const JobFence& dependsOn,
                                 JobFunc combine, int flags)
{
    if (m_Scheduled || m_Count >= m_Capacity)
        return false;
    JobFence& entry = Entries()[m_Count++];
    ScheduleJobForEachDepends(entry, function, userData, count, dependsOn, combine, flags);
    return true;
}

void JobFenceList::Schedule()
{
    if (m_Scheduled)
        return;
    // Set before the job is scheduled, because the job may run and free the list before
    // ScheduleJob returns.
    m_Scheduled = true;
    ScheduleJob(*m_Fence, &JobFenceList::WaitForAllAndFree, this);
}

void JobFenceList::WaitForAllAndFree(void* context)
{
    JobFenceList* list = static_cast<JobFenceList*>(context);
    for (int i = 0; i < list->m_Count; ++i)
        SyncFence(list->Entries()[i]);
    list->~JobFenceList();
    KOVEX_FREE(MemLabel::TempJobAlloc, list);
}
