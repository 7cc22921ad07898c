/*
 * Runs a set of low-priority workers beside a mutex-guarded list of callbacks for the main thread.
 * Create and Destroy deal with the workers alone, while m_Created gates Destroy and
 * RunMainThreadCallbacks. Callbacks may be scheduled at any time, even with no queue, and wait in
 * the list until a run finds the queue created.
 */
#include "Runtime/Core/Jobs/BackgroundJobQueue.h"

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/RuntimeStatic.h"
#include "Runtime/Core/Threads/Thread.h"
#include "platform/system/SystemInfo.h"

namespace
{
RuntimeStatic<BackgroundJobQueue> s_BackgroundJobQueue(MemLabel::JobScheduler, "", "", kRuntimeStaticCreateOnFirstUse,
                                                       0, 16);
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return s_BackgroundJobQueue.Get();
}

BackgroundJobQueue::BackgroundJobQueue() : m_JobQueue(nullptr), m_Created(false)
{
    Create();
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    Destroy();
}

bool BackgroundJobQueue::Create()
{
    if (m_Created)
        return false;
    const uint32_t workers = static_cast<uint32_t>(systeminfo::GetProcessorCount());
    m_JobQueue = KOVEX_NEW_ALIGNED(JobQueue, MemLabel::JobScheduler, 16)(workers, -1, 0, "Background Workers",
                                                                         "BackgroundWorker");
    // m_Created is still false here, so a later Create can try again and Destroy does nothing.
    if (m_JobQueue == nullptr)
        return false;
    for (uint32_t i = 0; i < workers; ++i)
    {
        if (Thread* worker = m_JobQueue->GetWorkerThread(i))
            worker->SetPriority(kLowPriority);
    }
    m_Created = true;
    return true;
}

void BackgroundJobQueue::Destroy()
{
    if (!m_Created)
        return;
    m_JobQueue->Shutdown();
    KOVEX_DELETE(m_JobQueue, MemLabel::JobScheduler);
    m_JobQueue = nullptr;
    m_Created = false;
}

void BackgroundJobQueue::ScheduleMainThreadCallback(MainThreadCallback function, void* userData)
{
    Mutex::AutoLock lock(m_Mutex);
    m_MainThreadCallbacks.push_back(Callback{function, userData});
}

void BackgroundJobQueue::RunMainThreadCallbacks()
{
    if (!m_Created)
        return;
    dynamic_array<Callback> taken(MemLabel::DynamicArray);
    {
        Mutex::AutoLock lock(m_Mutex);
        // The swap empties the shared list in one short locked step. The callbacks then run with
        // the mutex free, so one of them can schedule another without deadlock.
        taken.swap(m_MainThreadCallbacks);
    }
    for (const Callback& callback : taken)
        callback.function(callback.userData);
}
