#include "Runtime/Animation/DirectorRequestQueue.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
struct DirectorRequest : LockFreeNode
{
    void* target;
};
}

DirectorRequestQueue::~DirectorRequestQueue()
{
    TakeAll();
}

void DirectorRequestQueue::Push(void* target)
{
    auto* request = KOVEX_NEW(DirectorRequest, MemLabel::Director)();
    request->next = nullptr;
    request->target = target;
    m_Stack.Push(request);
}

// Only this thread pops, and a push reads no other request, so a request
// taken off the stack can be freed at once.
std::vector<void*> DirectorRequestQueue::TakeAll()
{
    std::vector<void*> targets;
    for (LockFreeNode* node = m_Stack.PopAll(); node != nullptr;)
    {
        auto* request = static_cast<DirectorRequest*>(node);
        node = LockFreeNodeGetNext(node);
        targets.push_back(request->target);
        KOVEX_DELETE(request, MemLabel::Director);
    }
    return targets;
}
