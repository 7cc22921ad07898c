// The task a scene's step runs as, shared by the rigid-body and the cloth
// scene.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include "platform/physicskit/Tasks.h"

namespace physicskit {
class StepTask : public LightCpuTask {
public:
    // Hands `work` to the manager's dispatcher; `completion` (if any) is
    // handed on once the work has run.
    void Start(TaskManager& manager, LightCpuTask* completion, std::function<void()> work);
    void Run() override { m_Work(); }
    const char* GetName() const override { return "Simulation Step"; }
    void Release() override;
    // Whether the work has run and the task let go; `block` waits for it.
    bool Wait(bool block);
    bool IsRunning() const;

private:
    std::function<void()> m_Work;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Finished;
    bool m_Running = false;
};
}  // namespace physicskit
