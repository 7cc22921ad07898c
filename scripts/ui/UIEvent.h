// A script event of the UI's controls (a click, a toggle's new value):
// listeners added at run time, called in the order they were added. A
// listener added or removed while the event runs takes effect on the next
// invocation.
#pragma once

#include <functional>
#include <vector>

namespace KovexEngine::UI
{
template <class... Args>
class UIEvent
{
public:
    using Listener = std::function<void(Args...)>;
    void AddListener(Listener listener) { m_Listeners.push_back(std::move(listener)); }
    void RemoveAllListeners() { m_Listeners.clear(); }
    size_t listenerCount() const { return m_Listeners.size(); }
    void Invoke(Args... args) const
    {
        const std::vector<Listener> snapshot = m_Listeners;
        for (const Listener& listener : snapshot)
            listener(args...);
    }

private:
    std::vector<Listener> m_Listeners;
};
}
