#include "scripts/ui/FrameTasks.h"

#include <algorithm>

namespace KovexEngine::UI
{
namespace
{
bool g_RunningFrame = false;
}

std::vector<std::shared_ptr<FrameTasks::Task>>& FrameTasks::Tasks()
{
    static std::vector<std::shared_ptr<Task>>* tasks = new std::vector<std::shared_ptr<Task>>();
    return *tasks;
}

void FrameTasks::Start(const void* owner, Step step)
{
    auto task = std::make_shared<Task>(Task{owner, std::move(step)});
    // Started by a step of this frame's run: not in its snapshot, so its
    // next step is already next frame's.
    task->fresh = !g_RunningFrame;
    Tasks().push_back(task);
    if (!task->step())
        task->stopped = true;
    std::erase_if(Tasks(), [](const std::shared_ptr<Task>& t) { return t->stopped; });
}

void FrameTasks::StopAll(const void* owner)
{
    for (const auto& task : Tasks())
        if (task->owner == owner)
            task->stopped = true;
}

void FrameTasks::RunFrame()
{
    // A snapshot: a step may start or stop tasks; new ones wait a frame.
    const std::vector<std::shared_ptr<Task>> snapshot = Tasks();
    g_RunningFrame = true;
    for (const auto& task : snapshot)
    {
        if (task->fresh)
        {
            task->fresh = false;
            continue;
        }
        if (!task->stopped && !task->step())
            task->stopped = true;
    }
    g_RunningFrame = false;
    std::erase_if(Tasks(), [](const std::shared_ptr<Task>& t) { return t->stopped; });
}

void FrameTasks::Reset()
{
    Tasks().clear();
}
}
