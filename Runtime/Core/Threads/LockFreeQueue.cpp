#include "Runtime/Core/Threads/LockFreeQueue.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <new>

LockFreeQueue::LockFreeQueue(LockFreeQueueNode* dummy)
    : m_LeadingPadding(), m_HeadPadding(), m_Tail(dummy), m_TailPadding()
{
    LockFreeQueueNodeSetNext(dummy, nullptr);
    m_Head.Store(dummy, 0);
}

LockFreeQueue* CreateLockFreeQueue()
{
    void* record = KOVEX_MALLOC_ALIGNED(MemLabel::Thread, sizeof(LockFreeQueue), 16);
    void* dummy = KOVEX_MALLOC_ALIGNED(MemLabel::Thread, sizeof(LockFreeQueueNode), 16);
    if (record == nullptr || dummy == nullptr)
    {
        KOVEX_FREE(MemLabel::Thread, record);
        KOVEX_FREE(MemLabel::Thread, dummy);
        return nullptr;
    }
    return new (record) LockFreeQueue(new (dummy) LockFreeQueueNode());
}

void DestroyLockFreeQueue(LockFreeQueue* queue)
{
    if (queue == nullptr)
        return;
    // The head's node is the queue's dummy whether or not elements remain;
    // the tail would be a caller's node when the queue is not empty.
    LockFreeQueueNode* dummy = queue->GetDummy();
    queue->~LockFreeQueue();
    KOVEX_FREE(MemLabel::Thread, dummy);
    KOVEX_FREE(MemLabel::Thread, queue);
}
