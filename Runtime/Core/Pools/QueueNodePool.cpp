/*
 * Hands out queue nodes from a stack of returned ones and allocates when that stack is empty or
 * could not be made. Returned nodes are kept for reuse, and the destructor frees those still on
 * the stack.
 */
#include "Runtime/Core/Pools/QueueNodePool.h"
#include "Runtime/Core/Memory/MemoryMacros.h"

#include <new>

static_assert(sizeof(LockFreeQueueNode) == 32, "queue nodes are pooled as 32-byte blocks");

QueueNodePool::QueueNodePool(int preallocatedCount, MemLabel label) : m_Stack(CreateLockFreeStack()), m_Label(label)
{
    // AllocateNode does not take from the stack, so a count of 8 leaves 8 separate nodes there,
    // fewer if allocations fail.
    for (int i = 0; i < preallocatedCount; ++i)
        if (LockFreeQueueNode* node = AllocateNode())
            ReturnNode(node);
}

QueueNodePool::~QueueNodePool()
{
    if (m_Stack == nullptr)
        return;
    while (LockFreeNode* node = m_Stack->Pop())
        FreeWithLabel(node, m_Label);
    DestroyLockFreeStack(m_Stack);
}

LockFreeQueueNode* QueueNodePool::AllocateNode()
{
    void* memory =
        MallocWithLabelAligned(sizeof(LockFreeQueueNode), m_Label, alignof(LockFreeQueueNode), __FILE__, __LINE__);
    return memory != nullptr ? new (memory) LockFreeQueueNode{} : nullptr;
}

LockFreeQueueNode* QueueNodePool::GetNode()
{
    // A recycled node is not reset here; only a new one is value-initialised.
    if (m_Stack != nullptr)
        if (LockFreeNode* node = m_Stack->Pop())
            return reinterpret_cast<LockFreeQueueNode*>(node);
    return AllocateNode();
}

void QueueNodePool::ReturnNode(LockFreeQueueNode* node)
{
    if (node == nullptr)
        return;
    if (m_Stack == nullptr)
    {
        FreeWithLabel(node, m_Label);
        return;
    }
    // Both node kinds begin with their link word.
    m_Stack->Push(reinterpret_cast<LockFreeNode*>(node));
}
