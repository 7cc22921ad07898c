#include "Runtime/Input/GUIEventManager.h"

#include "Runtime/Core/Startup/RuntimeStatic.h"

namespace
{
RuntimeStatic<GUIEventManager> g_GUIEventManager(MemLabel::Input, "GUIEventManager", nullptr,
                                                 kRuntimeStaticCreateInInitPass, 0, 16);
}

GUIEventManager& GetGUIEventManager()
{
    return *g_GUIEventManager;
}

void QueueGUIEvent(GUIEventManager& manager, const InputEvent& event)
{
    if (event.type == InputEvent::kIgnore || event.type == 16)
        return;
    manager.events.push_back(event);
}

bool PopGUIEvent(GUIEventManager& manager, InputEvent& target)
{
    if (manager.events.empty())
        return false;
    target = manager.events.front();
    manager.events.pop_front();
    return true;
}

void ClearGUIEvents(GUIEventManager& manager)
{
    manager.events.clear();
}

int GetGUIEventCount(const GUIEventManager& manager)
{
    return static_cast<int>(manager.events.size());
}

InputEvent& GetGUIEventAt(GUIEventManager& manager, int position)
{
    return manager.events[static_cast<size_t>(position)];
}

void RemoveGUIEventAt(GUIEventManager& manager, int position)
{
    manager.events.erase(manager.events.begin() + position);
}

const InputEvent* FindLastGUIEventForDisplay(const GUIEventManager& manager, int display)
{
    for (auto it = manager.events.rbegin(); it != manager.events.rend(); ++it)
        if (it->displayIndex == display)
            return &*it;
    return nullptr;
}
