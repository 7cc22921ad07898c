/*
 * Wraps each job in a group of its own and links the groups into a chain that KickJobs hands to
 * the queue in one call. The caller's fence is set while the group is still unpublished. A full
 * batch, KickJobs or the destructor publishes the chain. The chain has no lock, so a dispatcher
 * must not be used by two threads at once.
 */
#include "Runtime/Core/Jobs/JobBatchDispatcher.h"

#include "Runtime/Core/Jobs/JobGroup.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Jobs/JobSystem.h"

#include <algorithm>

JobBatchDispatcher::JobBatchDispatcher(int flags, int maximumBatch)
    : m_FirstGroup(nullptr), m_LastGroup(nullptr), m_MaximumBatch(maximumBatch), m_PendingJobs(0),
      m_Queue(GetJobQueue())
{
    if (m_Queue != nullptr && (flags & kJobScheduleNoDefaultDependency) == 0)
        m_DefaultDependency = m_Queue->GetRootFence();
    if (m_MaximumBatch == -2)
        m_MaximumBatch = std::max<int>(1, static_cast<int>(GetJobQueueThreadCount()));
}

JobBatchDispatcher::~JobBatchDispatcher()
{
    KickJobs();
}

void JobBatchDispatcher::ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData,
                                            const JobFence& dependsOn)
{
    SyncFence(fence);
    const JobFence dependency = dependsOn.IsSet() ? dependsOn : m_DefaultDependency;
    JobGroup* group =
        m_Queue != nullptr ? m_Queue->CreateGroup(1, dependency, kJobScheduleNoDefaultDependency) : nullptr;
    if (group == nullptr)
    {
        // No queue (or no memory for the records): the job runs here.
        JobFence wait = dependency;
        SyncFence(wait);
        // The fence is not assigned on this path; the work is finished by the time the call
        // returns.
        function(userData);
        return;
    }
    JobRecord* job = static_cast<JobRecord*>(group->state.LoadPointer());
    job->function = reinterpret_cast<void*>(function);
    job->userData = userData;
    fence = m_Queue->PrepareBatchedGroup(group);

    if (m_LastGroup != nullptr)
        LockFreeQueueNodeSetNext(m_LastGroup->handle, group->handle);
    else
        m_FirstGroup = group;
    m_LastGroup = group;
    // The count starts at 0 and only rises until a kick, so a maximum of -1 is never met, while 1
    // publishes each job at once.
    if (++m_PendingJobs == m_MaximumBatch)
        KickJobs();
}

void JobBatchDispatcher::KickJobs()
{
    if (m_FirstGroup == nullptr)
        return;
    m_Queue->EnqueueGroupChain(m_FirstGroup, m_LastGroup, static_cast<uint32_t>(m_PendingJobs));
    m_FirstGroup = nullptr;
    m_LastGroup = nullptr;
    m_PendingJobs = 0;
}
