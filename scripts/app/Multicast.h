// A multicast handler as the scripts' events are: handlers called in
// subscription order, each removable by the token its subscription gave.
// A handler may subscribe or unsubscribe while the event runs; the call in
// progress goes through the handlers as they were when it began.
#pragma once

#include <functional>
#include <utility>
#include <vector>

namespace AppScripts
{
template <class... A>
class Multicast
{
public:
    using Handler = std::function<void(A...)>;

    int Add(Handler handler)
    {
        m_Handlers.push_back({++m_LastToken, std::move(handler)});
        return m_LastToken;
    }
    void Remove(int token)
    {
        for (auto it = m_Handlers.begin(); it != m_Handlers.end(); ++it)
            if (it->first == token)
            {
                m_Handlers.erase(it);
                return;
            }
    }
    void Clear() { m_Handlers.clear(); }
    bool Empty() const { return m_Handlers.empty(); }
    void operator()(A... arguments) const
    {
        const auto handlers = m_Handlers;
        for (const auto& entry : handlers)
            entry.second(arguments...);
    }

private:
    std::vector<std::pair<int, Handler>> m_Handlers;
    int m_LastToken = 0;
};

// Subscribes the handler and answers what unsubscribes it again.
template <class... A, class F>
std::function<void()> Subscribe(Multicast<A...>& event, F handler)
{
    const int token = event.Add(std::move(handler));
    return [&event, token] { event.Remove(token); };
}
}
