// What callers of the job system hold and pass: fences, job functions and
// the scheduling flags.
#pragma once

#include <cstdint>

struct JobGroup;

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, unsigned index);

// A scheduled job group and the version it had when scheduled. An empty
// fence (no group) is always done. Group records are reused; the version
// keeps an old fence done after its record serves later groups.
struct JobFence
{
    JobGroup* group = nullptr;
    int32_t version = 0;

    bool IsSet() const { return group != nullptr; }
    void Clear()
    {
        group = nullptr;
        version = 0;
    }
};

// One job of ScheduleMultipleJobs.
struct JobFunctionAndData
{
    JobFunc function;
    void* userData;
};

// Scheduling flags: bit 1 drops the default dependency; the rest is the
// group kind.
enum JobScheduleFlags
{
    kJobScheduleQueued = 0,    // through the scheduled queue (the default)
    kJobScheduleRunAtOnce = 1, // straight onto the ready stack
    kJobScheduleNoDefaultDependency = 2,
    kJobScheduleMainThread = 4, // run by the main thread's ExecuteMainThreadJobs
};
