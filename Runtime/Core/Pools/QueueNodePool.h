// Recycles the 32-byte nodes of lock-free queues so that enqueuing does not
// allocate once the pool is warm. Lock-free: any thread may take and return
// nodes.
#pragma once

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Core/Threads/LockFreeQueue.h"
#include "Runtime/Core/Threads/LockFreeStack.h"

class QueueNodePool
{
public:
    QueueNodePool(int preallocatedCount, MemLabel label);
    ~QueueNodePool();

    QueueNodePool(const QueueNodePool&) = delete;
    QueueNodePool& operator=(const QueueNodePool&) = delete;

    // A pooled node, or a newly allocated one when the pool is empty; null
    // only when memory ran out.
    LockFreeQueueNode* GetNode();
    void ReturnNode(LockFreeQueueNode* node);

private:
    LockFreeQueueNode* AllocateNode();

    LockFreeStack* m_Stack;
    MemLabel m_Label;
};
