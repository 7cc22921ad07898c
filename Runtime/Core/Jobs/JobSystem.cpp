#include "Runtime/Core/Jobs/JobSystem.h"

#include "Runtime/Core/Jobs/JobQueue.h"
#include "platform/system/SystemInfo.h"

#include <algorithm>
#include <atomic>

namespace
{
std::atomic<JobQueue*> s_JobQueue{nullptr};

constexpr int kMaxJobWorkers = 128;
}

void CreateJobQueue(const char* queueName, const char* threadName)
{
    CreateJobQueue(queueName, threadName, systeminfo::GetProcessorCount() - 1);
}

void CreateJobQueue(const char* queueName, const char* threadName, int workerCount)
{
    if (s_JobQueue.load(std::memory_order_acquire) != nullptr)
        return;
    const int workers = std::clamp(workerCount, 0, kMaxJobWorkers);
    s_JobQueue.store(new JobQueue(static_cast<uint32_t>(workers), -1, 0, queueName, threadName),
                     std::memory_order_release);
}

void DestroyJobQueue()
{
    JobQueue* queue = s_JobQueue.load(std::memory_order_acquire);
    if (queue == nullptr)
        return;
    // Shut down while still reachable: the last jobs may schedule more.
    queue->Shutdown();
    s_JobQueue.store(nullptr, std::memory_order_release);
    delete queue;
}

JobQueue* GetJobQueue()
{
    return s_JobQueue.load(std::memory_order_acquire);
}

uint32_t GetJobQueueThreadCount()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr ? queue->GetWorkerCount() : 0;
}

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int flags)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, int flags)
{
    const JobFunctionAndData job{function, userData};
    ScheduleMultipleJobsDepends(fence, &job, 1, dependsOn, flags);
}

void ScheduleMultipleJobs(JobFence& fence, const JobFunctionAndData* jobs, int count, int flags)
{
    ScheduleMultipleJobsDepends(fence, jobs, count, JobFence(), flags);
}

void ScheduleMultipleJobsDepends(JobFence& fence, const JobFunctionAndData* jobs, int count, const JobFence& dependsOn,
                                 int flags)
{
    if (count <= 0)
        return;
    if (JobQueue* queue = GetJobQueue())
    {
        queue->ScheduleMultipleJobsDepends(fence, jobs, count, dependsOn, flags);
        return;
    }
    SyncFence(fence);
    JobFence dependency = dependsOn;
    SyncFence(dependency);
    for (int i = 0; i < count; ++i)
        jobs[i].function(jobs[i].userData);
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, int count, JobFunc combine, int flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobFence(), combine, flags);
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, int count,
                               const JobFence& dependsOn, JobFunc combine, int flags)
{
    if (JobQueue* queue = GetJobQueue())
    {
        queue->ScheduleJobForEachDepends(fence, function, userData, count, dependsOn, combine, flags);
        return;
    }
    SyncFence(fence);
    if (count <= 0)
        return;
    JobFence dependency = dependsOn;
    SyncFence(dependency);
    for (int i = 0; i < count; ++i)
        function(userData, static_cast<unsigned>(i));
    if (combine != nullptr)
        combine(userData);
}

void SyncFence(JobFence& fence)
{
    JobGroup* group = fence.group;
    if (group == nullptr)
        return;
    // A group that is not done is still owned by a live queue.
    if (!JobQueue::IsGroupDone(group, fence.version))
        group->owner.load(std::memory_order_relaxed)->WaitForJobGroup(group, fence.version, false);
    fence.Clear();
}

bool IsFenceDone(const JobFence& fence)
{
    return JobQueue::IsGroupDone(fence.group, fence.version);
}

bool ExecuteOneQueuedJob()
{
    JobQueue* queue = GetJobQueue();
    return queue != nullptr && queue->ExecuteOneJob();
}

void ExecuteMainThreadJobs()
{
    if (JobQueue* queue = GetJobQueue())
        queue->ExecuteMainThreadJob();
}
