// A script event of the UI's controls (a click, a toggle's new value):
// listeners added at run time, called in the order they were added. A
// listener added or removed while the event runs takes effect on the next
// invocation. Adding returns a key by which that listener is removed again.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace KovexEngine::UI
{
template <class... Args>
class UIEvent
{
public:
    using Listener = std::function<void(Args...)>;
    uint64_t AddListener(Listener listener)
    {
        m_Listeners.emplace_back(++m_LastKey, std::move(listener));
        return m_LastKey;
    }
    void RemoveListener(uint64_t key)
    {
        std::erase_if(m_Listeners, [key](const auto& entry) { return entry.first == key; });
    }
    void RemoveAllListeners() { m_Listeners.clear(); }
    size_t listenerCount() const { return m_Listeners.size(); }
    void Invoke(Args... args) const
    {
        const std::vector<std::pair<uint64_t, Listener>> snapshot = m_Listeners;
        for (const auto& entry : snapshot)
            entry.second(args...);
    }

private:
    std::vector<std::pair<uint64_t, Listener>> m_Listeners;
    uint64_t m_LastKey = 0;
};
}
