/*
 * Runs tasks through an optional dispatcher and chains them by reference counts: a task is
 * submitted when its count falls to zero, and its release drops one reference of its continuation.
 * StepTask adds a running flag under a mutex, so that another thread can wait for the step.
 */
#include "platform/physicskit/KitTasks.h"

namespace physicskit {
void TaskManager::Submit(BaseTask& task) {
    if (m_Dispatcher != nullptr) {
        m_Dispatcher->SubmitTask(task);
        return;
    }
    // Without a dispatcher the task runs here, before Submit returns.
    task.Run();
    task.Release();
}

void LightCpuTask::SetContinuation(TaskManager& manager, LightCpuTask* continuation) {
    m_TaskManager = &manager;
    m_Continuation = continuation;
    // This first reference holds the task back until RemoveReference drops it.
    m_References.store(1, std::memory_order_release);
    if (continuation != nullptr) continuation->AddReference();
}

void LightCpuTask::RemoveReference() {
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1 && m_TaskManager != nullptr)
        m_TaskManager->Submit(*this);
}

LightCpuTask* LightCpuTask::TakeContinuation() {
    LightCpuTask* continuation = m_Continuation;
    m_Continuation = nullptr;
    return continuation;
}

void LightCpuTask::Release() {
    if (LightCpuTask* continuation = TakeContinuation()) continuation->RemoveReference();
}

void StepTask::Start(TaskManager& manager, LightCpuTask* completion, std::function<void()> work) {
    {
        // Marked before submission, so a Wait right after Start cannot return early.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Running = true;
    }
    m_Work = std::move(work);
    SetContinuation(manager, completion);
    RemoveReference();
}

void StepTask::Release() {
    // The continuation is taken first: once the step is marked finished the
    // scene, and this task with it, may be gone.
    LightCpuTask* completion = TakeContinuation();
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Running = false;
        // Notified under the lock, so a waiter cannot return and destroy this task during the
        // call.
        m_Finished.notify_all();
    }
    if (completion != nullptr) completion->RemoveReference();
}

bool StepTask::Wait(bool block) {
    std::unique_lock<std::mutex> lock(m_Mutex);
    if (block) m_Finished.wait(lock, [&] { return !m_Running; });
    return !m_Running;
}

bool StepTask::IsRunning() const {
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Running;
}
}  // namespace physicskit
