// A second job queue for long-running work at the lowest thread priority,
// with callbacks that the main thread runs once per frame (how background
// work hands its results back).
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"

class JobQueue;

class BackgroundJobQueue
{
public:
    typedef void (*MainThreadCallback)(void* userData);

    BackgroundJobQueue();
    ~BackgroundJobQueue();

    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // One worker per processor ("BackgroundWorker", lowest priority); false
    // when the queue already exists.
    bool Create();
    // Shuts the queue down; callbacks not yet run stay for a later Create.
    void Destroy();
    bool IsCreated() const { return m_Created; }

    // Schedule background jobs through the queue's own entries.
    JobQueue* GetJobQueue() const { return m_JobQueue; }

    // From any thread: run function(userData) on the main thread's next
    // RunMainThreadCallbacks.
    void ScheduleMainThreadCallback(MainThreadCallback function, void* userData);
    // Runs the callbacks scheduled so far, in order; those scheduled while
    // they run wait for the next call.
    void RunMainThreadCallbacks();

private:
    struct Callback
    {
        MainThreadCallback function;
        void* userData;
    };

    JobQueue* m_JobQueue;
    dynamic_array<Callback> m_MainThreadCallbacks; // label DynamicArray
    Mutex m_Mutex;
    bool m_Created;
};

// The runtime static's accessor: the queue, made on first use (null only
// when there was no memory for it).
BackgroundJobQueue* GetBackgroundJobQueue();
