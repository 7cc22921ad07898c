// FrameTasks: the per-frame steps that stand in for the controls'
// coroutines (a button's pressed look after a submit, a colour cross-fade).
// A task runs its first step when started, then once in each later frame
// until it reports that it is done; tasks started for an owner can be stopped
// together. The frame's driver calls RunFrame once per frame.
#pragma once

#include <functional>
#include <memory>
#include <vector>

namespace KovexEngine::UI
{
class FrameTasks
{
public:
    // The step returns true while it wants another frame.
    using Step = std::function<bool()>;
    static void Start(const void* owner, Step step);
    static void StopAll(const void* owner);
    static void RunFrame();
    static void Reset();

private:
    struct Task
    {
        const void* owner;
        Step step;
        bool stopped = false;
        bool fresh = true; // started since the last frame: its next step is next frame's
    };
    static std::vector<std::shared_ptr<Task>>& Tasks();
};
}
