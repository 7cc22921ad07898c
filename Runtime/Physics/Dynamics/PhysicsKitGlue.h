// The adapters through which the physics kit runs inside the engine: its
// errors and warnings go to the engine's log, its memory comes from the
// memory manager under the "Physics" label, its tasks run as jobs of the
// engine's job queue, and a completion task tells the main thread that a
// step has ended. One of each exists for the whole process; the kit calls
// them from any thread.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "platform/physicskit/Foundation.h"
#include "platform/physicskit/Tasks.h"

class ErrorStream : public physicskit::ErrorCallback
{
public:
    void ReportError(physicskit::ErrorCode code, const char* message, const char* file, int line) override;
};

class NovodexAllocator : public physicskit::AllocatorCallback
{
public:
    void* Allocate(size_t size, const char* typeName, const char* file, int line) override;
    void Deallocate(void* ptr) override;
};

class PhysxJobDispatcher : public physicskit::CpuDispatcher
{
public:
    void SubmitTask(physicskit::BaseTask& task) override;
    uint32_t GetWorkerCount() const override;
};

// Marks the end of one step.
class CompletionTask : public physicskit::LightCpuTask
{
public:
    // Before each use: one reference, no continuation, not done.
    void Prepare(physicskit::TaskManager& manager);
    void Run() override {}
    // Done is marked last, after the task has let go of its continuation:
    // a waiter that sees it may prepare the task again or let it go while
    // the worker that ran it still returns.
    void Release() override
    {
        LightCpuTask::Release();
        m_Done.store(1, std::memory_order_release);
    }
    const char* GetName() const override { return "Completion Task"; }
    bool IsDone() const { return m_Done.load(std::memory_order_acquire) != 0; }

private:
    std::atomic<int> m_Done{0};
};

ErrorStream& GetPhysicsErrorStream();
NovodexAllocator& GetPhysicsAllocator();
PhysxJobDispatcher& GetPhysicsJobDispatcher();
// One for the rigid-body scene and one for the cloth scene.
CompletionTask& GetSceneCompletionTask();
CompletionTask& GetClothCompletionTask();

// Steps the scene by dt with the completion task; while the step runs the
// calling thread runs queued jobs, then it fetches the results.
template <class KitScene>
void SimulateAndWait(KitScene& scene, float dt, CompletionTask& completion);
void RunQueuedJobsUntilDone(const CompletionTask& completion);

template <class KitScene>
void SimulateAndWait(KitScene& scene, float dt, CompletionTask& completion)
{
    completion.Prepare(scene.GetTaskManager());
    scene.Simulate(dt, &completion);
    completion.RemoveReference();
    RunQueuedJobsUntilDone(completion);
    scene.FetchResults(true);
}
