// The loading thread "KovexPreload" and its two queues: operations waiting
// to be performed, and operations performed and waiting for the main
// thread to integrate them within a time budget per step.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Loading/AsyncOperation.h"
#include "platform/system/Semaphore.h"

class PreloadManager
{
public:
    enum StepFlags
    {
        kForceIntegrationNoThread = 1,
        kForceIntegration = 2,
    };
    // The loading thread's temporary allocator block.
    static constexpr size_t kLoadingThreadTempAllocatorSize = 0x40000;

    PreloadManager();
    ~PreloadManager();

    void AddToQueue(PreloadManagerOperation* operation);
    void UpdatePreloading();
    bool UpdatePreloadingSingleStep(int flags, int milliseconds);
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    void Stop();

    int GetThreadPriority() const { return m_ThreadPriority; }
    void SetThreadPriority(int priority) { m_ThreadPriority = priority; }
    static int GetIntegrationBudget(int threadPriority);
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }
    void SetSkipIntegrationAtStop(bool skip) { m_SkipIntegrationAtStop = skip; }

    // Time between polls of the waits; tests on the virtual clock set 0.
    static void SetWaitSleepSeconds(double seconds);

private:
    // True while an operation waits for the loading thread or is being
    // performed there.
    bool HasOperationToPerform();
    static void* RunThread(void* self);
    void Run();
    void ProcessSingleOperation();
    void StartThreadIfNeeded(int flags);

    Thread m_Thread;
    int m_ThreadPriority = 1;
    std::atomic<bool> m_Quit{false};
    bool m_SkipIntegrationAtStop = false;
    bool m_Stopped = false;
    Semaphore m_StartSemaphore;
    Semaphore m_IntegratedSemaphore;
    // Signalled each time the loading thread has performed an operation.
    Semaphore m_PerformedSemaphore;
    Mutex m_QueueMutex;
    std::vector<PreloadManagerOperation*> m_PendingQueue;
    std::vector<PreloadManagerOperation*> m_LoadedQueue;
};

// Created on first use; deleting it stops the thread first.
PreloadManager& GetPreloadManager();
bool HasPreloadManager();
void DeletePreloadManager();
