// A queue of the director's requests (a playable made or released, a graph
// retired): any thread may push, and the main thread takes them all at its
// next stage point, the last pushed first. Lock-free, because playables are
// made and released inside animation jobs too.
#pragma once

#include <vector>

#include "Runtime/Core/Threads/LockFreeStack.h"

class DirectorRequestQueue
{
public:
    DirectorRequestQueue() = default;
    DirectorRequestQueue(const DirectorRequestQueue&) = delete;
    DirectorRequestQueue& operator=(const DirectorRequestQueue&) = delete;
    // Requests never taken are dropped with the queue.
    ~DirectorRequestQueue();

    void Push(void* target);
    // Main thread only.
    std::vector<void*> TakeAll();

private:
    LockFreeStack m_Stack;
};
