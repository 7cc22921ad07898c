// A LIFO stack of caller-owned nodes without locks.
//
// The head is an {node, tag} pair changed by one 128-bit compare-and-swap;
// the tag grows with every change of the head, so a node popped and pushed
// back between another thread's read and its swap is detected. The stack
// never allocates or frees nodes. A popped node may be freed only when no
// other thread can still be inside a Pop that read it.
#pragma once

#include "Runtime/Core/Threads/AtomicTaggedPointer.h"

class alignas(16) LockFreeStack
{
public:
    LockFreeStack() = default;

    void Push(LockFreeNode* node) { PushAll(node, node); }
    // Pushes the linked run first … last in one step.
    void PushAll(LockFreeNode* first, LockFreeNode* last);
    LockFreeNode* Pop();
    // Takes the whole chain, in stack order.
    LockFreeNode* PopAll();
    bool IsEmpty() const { return m_Head.LoadPointer() == nullptr; }

private:
    AtomicTaggedPointer m_Head;
};

// The stack record on the heap (label Thread, alignment 16).
LockFreeStack* CreateLockFreeStack();
void DestroyLockFreeStack(LockFreeStack* stack);

inline void LockFreeStack::PushAll(LockFreeNode* first, LockFreeNode* last)
{
    TaggedPointerValue head = m_Head.LoadGuess();
    for (;;)
    {
        LockFreeNodeSetNext(last, static_cast<LockFreeNode*>(head.pointer));
        if (m_Head.CompareExchange(head, TaggedPointerValue{first, head.tag + 1}))
            return;
    }
}

inline LockFreeNode* LockFreeStack::Pop()
{
    TaggedPointerValue head = m_Head.LoadGuess();
    for (;;)
    {
        LockFreeNode* node = static_cast<LockFreeNode*>(head.pointer);
        if (node == nullptr)
            return nullptr;
        LockFreeNode* next = LockFreeNodeGetNext(node);
        if (m_Head.CompareExchange(head, TaggedPointerValue{next, head.tag + 1}))
            return node;
    }
}

inline LockFreeNode* LockFreeStack::PopAll()
{
    TaggedPointerValue head = m_Head.LoadGuess();
    for (;;)
    {
        if (head.pointer == nullptr)
            return nullptr;
        if (m_Head.CompareExchange(head, TaggedPointerValue{nullptr, head.tag + 1}))
            return static_cast<LockFreeNode*>(head.pointer);
    }
}
