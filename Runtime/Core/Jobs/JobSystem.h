// The engine's global job queue and the scheduling entries that reach it.
//
// The global queue ("Kovex Job System", workers "Worker Thread") exists from
// graphics start-up until engine shut-down. Until it exists, or after it is
// gone, jobs scheduled through these entries run at once on the caller.
#pragma once

#include "Runtime/Core/Jobs/JobTypes.h"

#include <cstdint>

class JobQueue;

// min(processor count − 1, 128) workers, no processor affinity.
void CreateJobQueue(const char* queueName, const char* threadName);
// With workerCount workers (at most 128) whatever the processor count: for
// work that must run on workers even on one processor.
void CreateJobQueue(const char* queueName, const char* threadName, int workerCount);
void DestroyJobQueue();
JobQueue* GetJobQueue();
uint32_t GetJobQueueThreadCount();

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int flags = 0);
void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, int flags = 0);
void ScheduleMultipleJobs(JobFence& fence, const JobFunctionAndData* jobs, int count, int flags = 0);
void ScheduleMultipleJobsDepends(JobFence& fence, const JobFunctionAndData* jobs, int count, const JobFence& dependsOn,
                                 int flags = 0);
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, int count, JobFunc combine,
                        int flags = 0);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, int count,
                               const JobFence& dependsOn, JobFunc combine, int flags = 0);

// Waits until the fence's group is done (running jobs meanwhile), then
// empties the fence. Works for fences of any queue.
void SyncFence(JobFence& fence);
bool IsFenceDone(const JobFence& fence);

// Runs one ready job or one scheduled group of the global queue on the
// calling thread; true if something ran.
bool ExecuteOneQueuedJob();
// Runs at most one main-thread group; the player loop calls it every frame.
void ExecuteMainThreadJobs();
