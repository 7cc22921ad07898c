/*
 * Performs queued load operations on one background thread and finishes them on the main thread.
 * The loading thread picks an operation by priority, moves it to the loaded queue and performs it;
 * the main thread integrates that queue from the front, then marks the operation done, runs its
 * completion callback and releases it. The mutex guards both queues but is not held while an
 * operation works. Semaphores wake the loading thread, tell the main thread that something was
 * performed, and hold the loading thread back until an operation that needs it has been
 * integrated.
 */
#include "Runtime/Loading/PreloadManager.h"

#include "Runtime/Loading/AsyncUploadSettings.h"
#include "Runtime/Loading/ProceduralLoadingHooks.h"

#include <algorithm>
#include <climits>
#include <memory>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Objects/ObjectScripting.h"
#include "Runtime/Camera/Callbacks/GlobalCallbacks.h"
#include "platform/dispatch/DispatchClock.h"

void AsyncOperation::SetCompletionCallback(CompletionCallback completion, int32_t owner, void* userData,
                                           CleanupCallback cleanup)
{
    m_Completion = completion;
    // The owner is kept as an instance ID and looked up on completion, so it may be destroyed in
    // the meantime.
    m_Owner = owner;
    m_UserData = userData;
    m_Cleanup = cleanup;
}

void AsyncOperation::InvokeCompletionEvent()
{
    if (m_Completion == nullptr)
        return;
    CompletionCallback completion = m_Completion;
    // Cleared before the call, so a callback that comes back here finds nothing to run a second
    // time.
    m_Completion = nullptr;
    if (Object* owner = InstanceIDToObject(m_Owner))
        completion(owner, m_UserData);
    // Runs even when the owner is gone, as the user data still has to be freed.
    if (m_Cleanup != nullptr)
        m_Cleanup(m_UserData);
}

// Frees the user data without reporting completion. After InvokeCompletionEvent it does nothing,
// so the cleanup does not run twice.
void AsyncOperation::CancelCompletionEvent()
{
    if (m_Completion == nullptr)
        return;
    if (m_Cleanup != nullptr)
        m_Cleanup(m_UserData);
    m_Completion = nullptr;
}

void SetOperationPriorityFromScript(PreloadManagerOperation& operation, int priority)
{
    if (priority < 0)
    {
        ErrorString("Priority can't be set to negative value");
        priority = 0;
    }
    operation.SetPriority(priority);
}

namespace
{
double g_PreloadWaitSleepSeconds = 0.010;

int64_t PreloadElapsedMilliseconds(int64_t startNanoseconds)
{
    // Rounds down to whole milliseconds: 1,999,999 ns count as 1.
    return (DispatchClock::nowNanoseconds() - startNanoseconds) / 1000000;
}
}

void PreloadManager::SetWaitSleepSeconds(double seconds)
{
    g_PreloadWaitSleepSeconds = seconds;
}

PreloadManager::PreloadManager()
{
    m_StartSemaphore.Create();
    m_IntegratedSemaphore.Create();
    m_PerformedSemaphore.Create();
    m_Thread.SetName("KovexPreload");
}

PreloadManager::~PreloadManager()
{
    Stop();
    Mutex::AutoLock lock(m_QueueMutex);
    // Stop can leave operations here when integration is skipped; the queue's reference to each is
    // dropped.
    for (PreloadManagerOperation* operation : m_LoadedQueue)
        operation->Release();
    m_LoadedQueue.clear();
}

int PreloadManager::GetIntegrationBudget(int threadPriority)
{
    // Milliseconds per frame by priority: the default priority 1 gets 4, priority 4 gets 50, and a
    // value out of range gets 4.
    static const int kBudgets[] = {2, 4, 10, 4, 50};
    return threadPriority >= 0 && threadPriority <= 4 ? kBudgets[threadPriority] : 4;
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    Mutex::AutoLock lock(m_QueueMutex);
    // The queue holds its own reference, taken before the loading thread can see the operation and
    // given up after integration or when the manager shuts down.
    operation->Retain();
    m_PendingQueue.push_back(operation);
    m_StartSemaphore.Signal();
}

void* PreloadManager::RunThread(void* self)
{
    static_cast<PreloadManager*>(self)->Run();
    return nullptr;
}

void PreloadManager::Run()
{
    // Loading works with larger temporary buffers than the other engine
    // threads: a bigger block, refitted to the peak after every operation.
    GetMemoryManager().SetTempAllocatorSize(kLoadingThreadTempAllocatorSize);
    // Script behaviours read on this thread make their managed instances
    // here, so the thread is known to the managed runtime while it runs.
    IObjectScripting* scripting = GetIObjectScripting();
    void* attached = scripting != nullptr ? scripting->AttachCurrentThread() : nullptr;
    for (;;)
    {
        m_StartSemaphore.WaitForSignal();
        GetGlobalCallbacks().loadingThreadWakeUp.Invoke();
        // Checked before taking work: operations still pending when Stop is called are not
        // performed but cancelled there.
        if (m_Quit.load(std::memory_order_seq_cst))
            break;
        ProcessSingleOperation();
        GetMemoryManager().TempAllocatorFrameMaintenance(false);
    }
    if (scripting != nullptr)
        scripting->DetachCurrentThread(attached);
}

void PreloadManager::ProcessSingleOperation()
{
    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_PendingQueue.empty())
            return;
        // The highest priority; the earliest queued wins ties.
        auto best = m_PendingQueue.begin();
        // The strict comparison keeps the earlier entry, so priorities 1, 5, 5 pick the second.
        for (auto it = m_PendingQueue.begin(); it != m_PendingQueue.end(); ++it)
            if ((*it)->GetPriority() > (*best)->GetPriority())
                best = it;
        operation = *best;
        m_PendingQueue.erase(best);
        // Moved under the same lock, so IsLoadingOrQueued never finds it in neither queue. The
        // main thread can also integrate it in slices while it is still being performed.
        m_LoadedQueue.push_back(operation);
    }
    operation->Perform();
    // Asked before the status changes: from then on the main thread may finish and release the
    // operation, so it must not be touched again.
    const bool canContinue = operation->CanPerformWhileIntegrating();
    operation->SetStatus(PreloadManagerOperation::kPerformed);
    m_PerformedSemaphore.Signal();
    // Waits until the main thread has integrated this operation before the next one is performed.
    if (!canContinue)
        m_IntegratedSemaphore.WaitForSignal();
}

void PreloadManager::StartThreadIfNeeded(int flags)
{
    // No restart after Stop, which destroys the semaphore the thread waits on.
    if ((flags & kForceIntegrationNoThread) != 0 || m_Thread.IsRunning() || m_Stopped)
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_PendingQueue.empty())
            return;
    }
    m_Thread.Run(&PreloadManager::RunThread, this, 0x20000, 1);
}

// Returns true only when an operation was finished. False covers an empty queue, a slice that ran
// out, an operation still being performed and a scene that may not activate yet.
bool PreloadManager::UpdatePreloadingSingleStep(int flags, int milliseconds)
{
    StartThreadIfNeeded(flags);
    ProcessAsyncUploadsWithQualitySettings();
    const ProceduralLoadingHooks& procedural = GetProceduralLoadingHooks();
    if (procedural.isProcessing != nullptr && procedural.isProcessing())
        procedural.update((flags & 1) != 0);
    PreloadManagerOperation* operation = nullptr;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_LoadedQueue.empty())
            return false;
        // The loading thread only appends to this queue, so the front operation stays in place
        // after the lock is released.
        operation = m_LoadedQueue.front();
    }
    // Read before the slice. If Perform ends during it, this step still returns false and objects
    // added late get another slice before the final integration.
    const int status = operation->GetStatus();
    if (!operation->IntegrateTimeSliced(milliseconds))
        return false;
    if (status != PreloadManagerOperation::kPerformed ||
        ((flags & (kForceIntegrationNoThread | kForceIntegration)) == 0 && !operation->GetAllowSceneActivation()))
        return false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Removed before the final integration, so a step started from inside it cannot pick the
        // same operation again.
        m_LoadedQueue.erase(m_LoadedQueue.begin());
    }
    operation->IntegrateMainThread();
    if (!operation->CanPerformWhileIntegrating())
        m_IntegratedSemaphore.Signal();
    // Done is set before the callback runs, so the callback sees a finished operation. The release
    // comes last because it may delete it.
    operation->SetStatus(PreloadManagerOperation::kDone);
    operation->InvokeCompletionEvent();
    operation->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (const auto* queue : {&m_PendingQueue, &m_LoadedQueue})
            for (PreloadManagerOperation* operation : *queue)
                mustComplete = mustComplete || operation->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    const int budget = GetIntegrationBudget(m_ThreadPriority);
    const int64_t start = DispatchClock::nowNanoseconds();
    for (;;)
    {
        // Each step gets what is left of the budget: with 4 ms and 3 used, the next gets 1. The
        // loop also ends at a step that finishes nothing.
        const int64_t remaining = budget - PreloadElapsedMilliseconds(start);
        if (remaining < 1 || !UpdatePreloadingSingleStep(0, static_cast<int>(remaining)))
            break;
    }
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return !m_PendingQueue.empty() || !m_LoadedQueue.empty();
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int saved = m_ThreadPriority;
    m_ThreadPriority = 4;
    // Between steps the main thread sleeps until the loading thread has
    // performed an operation rather than spinning on the queue's mutex
    // against it. The wait is bounded all the same: objects read so far are
    // integrated meanwhile, and uploads and procedural work that the
    // operation waits on move on only in the steps.
    const double pollSeconds = g_PreloadWaitSleepSeconds > 0 ? g_PreloadWaitSleepSeconds + 0.001 : 0.001;
    // The default of 0.010 s gives 11 ms and a setting of 0 gives 1 ms; the added half rounds to
    // nearest.
    const int pollMilliseconds = static_cast<int>(pollSeconds * 1000.0 + 0.5);
    bool steppedAgain = false;
    while (IsLoadingOrQueued())
    {
        if (UpdatePreloadingSingleStep(kForceIntegration, INT_MAX))
            continue;
        // With nothing left to perform the loading thread signals no more:
        // an operation that asks for one more step once it is performed (a
        // scene defers its activation by one) gets it at once, where the
        // wait would sleep out the whole poll for it.
        if (!steppedAgain && !HasOperationToPerform())
        {
            // One immediate retry per wait, so an operation that stays unfinished does not turn
            // the loop into a spin.
            steppedAgain = true;
            continue;
        }
        steppedAgain = false;
        m_PerformedSemaphore.WaitForSignal(pollMilliseconds);
    }
    m_ThreadPriority = saved;
}

bool PreloadManager::HasOperationToPerform()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (!m_PendingQueue.empty())
        return true;
    // An operation in the loaded queue that is still marked queued is being performed right now.
    for (const PreloadManagerOperation* operation : m_LoadedQueue)
        if (operation->GetStatus() == PreloadManagerOperation::kQueued)
            return true;
    return false;
}

void PreloadManager::Stop()
{
    if (m_Stopped)
        return;
    // Set before the signal, so the thread sees it as soon as it wakes.
    m_Quit.store(true, std::memory_order_seq_cst);
    m_StartSemaphore.Signal();
    if (!m_SkipIntegrationAtStop)
    {
        for (;;)
        {
            bool loaded;
            {
                Mutex::AutoLock lock(m_QueueMutex);
                loaded = !m_LoadedQueue.empty();
            }
            if (!m_Thread.IsRunning() && !loaded)
                break;
            // Steps go on while the thread runs, because it may be blocked until its current
            // operation is integrated. The flag also keeps a step from starting the thread.
            UpdatePreloadingSingleStep(kForceIntegrationNoThread, INT_MAX);
            Thread::Sleep(g_PreloadWaitSleepSeconds);
        }
    }
    m_Thread.WaitForExit(false);
    m_StartSemaphore.Destroy();
    m_Stopped = true;
    std::vector<PreloadManagerOperation*> pending;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        // Taken out under the lock, so the cleanup callbacks below run without it held.
        pending.swap(m_PendingQueue);
    }
    for (PreloadManagerOperation* operation : pending)
    {
        operation->CancelCompletionEvent();
        operation->Release();
    }
}

namespace
{
std::unique_ptr<PreloadManager>& PreloadManagerInstance()
{
    static std::unique_ptr<PreloadManager> instance;
    return instance;
}
}

PreloadManager& GetPreloadManager()
{
    std::unique_ptr<PreloadManager>& instance = PreloadManagerInstance();
    if (!instance)
        instance = std::make_unique<PreloadManager>();
    return *instance;
}

bool HasPreloadManager()
{
    return PreloadManagerInstance() != nullptr;
}

void DeletePreloadManager()
{
    // The destructor calls Stop; a later GetPreloadManager creates a new manager.
    PreloadManagerInstance().reset();
}
