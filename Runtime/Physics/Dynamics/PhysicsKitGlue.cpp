#include "Runtime/Physics/Dynamics/PhysicsKitGlue.h"

#include <thread>

#include "Runtime/Core/Jobs/JobSystem.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
// Static so that they outlive every kit block and every kit thread.
ErrorStream g_ErrorStream;
NovodexAllocator g_Allocator;
PhysxJobDispatcher g_JobDispatcher;
CompletionTask g_SceneCompletionTask;
CompletionTask g_ClothCompletionTask;

void RunKitTask(void* userData)
{
    auto* task = static_cast<physicskit::BaseTask*>(userData);
    task->Run();
    task->Release();
}
} // namespace

void ErrorStream::ReportError(physicskit::ErrorCode code, const char* message, const char* file, int line)
{
    // Warnings of the kit's debug and performance kinds would flood the log.
    if (code == physicskit::kErrorDebugWarning || code == physicskit::kErrorPerfWarning)
        return;
    if (code == physicskit::kErrorDebugInfo)
        ReportDebugMessage(message, 0, "", 0, kLogMessage, 0);
    else
        ReportDebugMessage(message, 0, file, line, kLogError, 0);
}

void* NovodexAllocator::Allocate(size_t size, const char*, const char*, int)
{
    return MallocWithLabel(size, 16, MemLabel::Physics, kAllocateOptionNone, nullptr, 0);
}

void NovodexAllocator::Deallocate(void* ptr)
{
    FreeWithLabel(ptr, MemLabel::Physics);
}

ErrorStream& GetPhysicsErrorStream()
{
    return g_ErrorStream;
}

NovodexAllocator& GetPhysicsAllocator()
{
    return g_Allocator;
}

void PhysxJobDispatcher::SubmitTask(physicskit::BaseTask& task)
{
    // The kit tracks its tasks' completion itself: the fence is not waited on.
    JobFence fence;
    ScheduleJob(fence, &RunKitTask, &task, kJobScheduleRunAtOnce);
}

uint32_t PhysxJobDispatcher::GetWorkerCount() const
{
    return GetJobQueueThreadCount();
}

void CompletionTask::Prepare(physicskit::TaskManager& manager)
{
    SetContinuation(manager, nullptr);
    m_Done.store(0, std::memory_order_release);
}

void RunQueuedJobsUntilDone(const CompletionTask& completion)
{
    // The main thread lends itself to the kit's jobs (and any others)
    // instead of sleeping on the step.
    while (!completion.IsDone())
        if (!ExecuteOneQueuedJob())
            std::this_thread::yield();
}

PhysxJobDispatcher& GetPhysicsJobDispatcher()
{
    return g_JobDispatcher;
}

CompletionTask& GetSceneCompletionTask()
{
    return g_SceneCompletionTask;
}

CompletionTask& GetClothCompletionTask()
{
    return g_ClothCompletionTask;
}
