// Collects single jobs and publishes them to the global queue in batches, so
// that many small jobs cost one enqueue and one round of wake-ups.
#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"

class JobQueue;

class JobBatchDispatcher
{
public:
    // maximumBatch −2: the worker count (at least 1); −1: never publish on
    // its own. flags bit 1 drops the default dependency.
    explicit JobBatchDispatcher(int flags = 0, int maximumBatch = -2);
    // Publishes what is pending.
    ~JobBatchDispatcher();

    JobBatchDispatcher(const JobBatchDispatcher&) = delete;
    JobBatchDispatcher& operator=(const JobBatchDispatcher&) = delete;

    // One job after dependsOn (or else the default dependency); the fence
    // can be waited on before the batch is published.
    void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn);
    void ScheduleJob(JobFence& fence, JobFunc function, void* userData)
    {
        ScheduleJobDepends(fence, function, userData, JobFence());
    }
    void KickJobs();

    int GetPendingJobCount() const { return m_PendingJobs; }

private:
    JobGroup* m_FirstGroup;
    JobGroup* m_LastGroup;
    JobFence m_DefaultDependency;
    int m_MaximumBatch;
    int m_PendingJobs;
    JobQueue* m_Queue;
};
