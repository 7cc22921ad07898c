// The kit's tasks and the dispatcher that runs them: a scene's step is a
// task handed to the application's dispatcher, and a task of the caller's,
// given to the step as its continuation, is handed on when the step ends.
// Without a dispatcher a ready task runs at once on the thread that made it
// ready.
#pragma once

#include <atomic>
#include <cstdint>

namespace physicskit {
class BaseTask {
public:
    virtual ~BaseTask() = default;
    virtual void Run() = 0;
    virtual const char* GetName() const = 0;
    // Called once after Run, on the same thread.
    virtual void Release() = 0;
};

// Called from any thread that makes a task ready.
class CpuDispatcher {
public:
    virtual ~CpuDispatcher() = default;
    // The dispatcher runs the task, then releases it.
    virtual void SubmitTask(BaseTask& task) = 0;
    virtual uint32_t GetWorkerCount() const = 0;
};

// Hands ready tasks to its dispatcher.
class TaskManager {
public:
    void SetDispatcher(CpuDispatcher* dispatcher) { m_Dispatcher = dispatcher; }
    CpuDispatcher* GetDispatcher() const { return m_Dispatcher; }
    void Submit(BaseTask& task);

private:
    CpuDispatcher* m_Dispatcher = nullptr;
};

// A task that becomes ready when its last reference goes; on release it
// lets go of the reference it holds on its continuation.
class LightCpuTask : public BaseTask {
public:
    // One reference, the owner's; the continuation (if any) gains one.
    void SetContinuation(TaskManager& manager, LightCpuTask* continuation);
    TaskManager* GetTaskManager() const { return m_TaskManager; }
    LightCpuTask* GetContinuation() const { return m_Continuation; }
    void AddReference() { m_References.fetch_add(1, std::memory_order_acq_rel); }
    // The last one hands the task to its manager.
    void RemoveReference();
    int32_t GetReference() const { return m_References.load(std::memory_order_acquire); }
    void Release() override;

protected:
    // Clears the continuation without letting go of it: for owners that
    // hand it on themselves.
    LightCpuTask* TakeContinuation();

private:
    TaskManager* m_TaskManager = nullptr;
    LightCpuTask* m_Continuation = nullptr;
    std::atomic<int32_t> m_References{0};
};
}  // namespace physicskit
