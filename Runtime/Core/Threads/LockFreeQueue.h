// A FIFO queue of caller-owned nodes without locks: any number of producers
// and consumers.
//
// Producers swap themselves onto the tail and link the previous tail to
// their node; they never touch the head. The head is a tagged {node, tag}
// pair, so concurrent consumers cannot be fooled by a node that came back
// (ABA). The queue always holds one dummy node: the first element is
// head.next. Dequeuing moves the head to that element, which becomes the new
// dummy, and hands back the old dummy carrying the element's payload. So the
// node a consumer gets is not necessarily the node that was enqueued: code
// that keeps a pointer back to its node must update it after dequeuing. A
// consumer that loses the race for the head backs off briefly before its
// next attempt, which keeps the head's cache line from bouncing between
// consumers that would all fail.
#pragma once

#include "Runtime/Core/Threads/AtomicTaggedPointer.h"
#include "Runtime/Core/Threads/ContentionBackoff.h"

#include <cstddef>

// {next, three payload words}. Payload words are read by consumers racing
// to dequeue, so they are accessed through the helpers below. A queue node is
// also a LockFreeNode, so pools can keep spare ones on a LockFreeStack.
struct alignas(16) LockFreeQueueNode : LockFreeNode
{
    void* payload[3];
};

constexpr int kLockFreeQueuePayloadWords = 3;

inline void* LockFreeQueueNodeGetPayload(LockFreeQueueNode* node, int word)
{
    return AtomicLoadRelaxed(&node->payload[word]);
}
inline void LockFreeQueueNodeSetPayload(LockFreeQueueNode* node, int word, void* value)
{
    AtomicStoreRelaxed(&node->payload[word], value);
}
inline LockFreeQueueNode* LockFreeQueueNodeGetNext(LockFreeQueueNode* node)
{
    return static_cast<LockFreeQueueNode*>(LockFreeNodeGetNext(node));
}
inline void LockFreeQueueNodeSetNext(LockFreeQueueNode* node, LockFreeQueueNode* next)
{
    LockFreeNodeSetNext(node, next);
}

class alignas(16) LockFreeQueue
{
public:
    // The dummy node must be 16-byte aligned and is the queue's from now on.
    explicit LockFreeQueue(LockFreeQueueNode* dummy);

    void Enqueue(LockFreeQueueNode* node) { EnqueueChain(node, node); }
    // Appends the linked run first … last in one step.
    void EnqueueChain(LockFreeQueueNode* first, LockFreeQueueNode* last);
    // A node carrying the payload of the oldest element, or null when empty.
    LockFreeQueueNode* Dequeue();
    bool IsEmpty() const;

    // The node the queue holds as its dummy; what the queue gives back when
    // it is destroyed.
    LockFreeQueueNode* GetDummy() const { return static_cast<LockFreeQueueNode*>(m_Head.LoadPointer()); }

private:
    // Consumers fight over the head, producers over the tail. Each gets a
    // block of its own, and neither shares one with the record's neighbours:
    // the processors fetch cache lines in pairs, so fields closer than 128
    // bytes can still drag each other between cores.
    static constexpr size_t kContentionBlock = 128;

    [[maybe_unused]] char m_LeadingPadding[kContentionBlock - sizeof(AtomicTaggedPointer)];
    AtomicTaggedPointer m_Head;
    [[maybe_unused]] char m_HeadPadding[kContentionBlock - sizeof(AtomicTaggedPointer)];
    LockFreeQueueNode* m_Tail;
    [[maybe_unused]] char m_TailPadding[kContentionBlock - sizeof(LockFreeQueueNode*)];
};

// The queue record and its dummy node on the heap (both label Thread,
// alignment 16). Destroying frees the record and the node the queue holds as
// its dummy; nodes still queued stay their owners'. Nodes change hands (a
// consumer may get the first dummy, the queue may end up holding a node a
// producer enqueued), so every node given to such a queue must be allocated
// like the dummy: label Thread, alignment 16.
LockFreeQueue* CreateLockFreeQueue();
void DestroyLockFreeQueue(LockFreeQueue* queue);

inline void LockFreeQueue::EnqueueChain(LockFreeQueueNode* first, LockFreeQueueNode* last)
{
    LockFreeQueueNodeSetNext(last, nullptr);
    LockFreeQueueNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    // Until this store a consumer sees previous.next still null and takes
    // the queue for empty.
    AtomicStoreRelease(&previous->next, static_cast<LockFreeNode*>(first));
}

inline LockFreeQueueNode* LockFreeQueue::Dequeue()
{
    TaggedPointerValue head = m_Head.LoadGuess();
    ContentionBackoff backoff;
    for (;;)
    {
        LockFreeQueueNode* dummy = static_cast<LockFreeQueueNode*>(head.pointer);
        LockFreeQueueNode* next = static_cast<LockFreeQueueNode*>(AtomicLoadAcquire(&dummy->next));
        if (next == nullptr)
        {
            // Empty only if that node was still the head when its link was
            // read; else the snapshot was stale and the loop looks again.
            if (m_Head.LoadPointer() == dummy)
                return nullptr;
            head = m_Head.LoadGuess();
            continue;
        }
        void* payload[kLockFreeQueuePayloadWords];
        for (int i = 0; i < kLockFreeQueuePayloadWords; ++i)
            payload[i] = LockFreeQueueNodeGetPayload(next, i);
        if (m_Head.CompareExchange(head, TaggedPointerValue{next, head.tag + 1}))
        {
            for (int i = 0; i < kLockFreeQueuePayloadWords; ++i)
                LockFreeQueueNodeSetPayload(dummy, i, payload[i]);
            return dummy;
        }
        // Lost the race for the head: stay out of the winners' way, then
        // look again, since the pair the swap saw has moved on meanwhile.
        backoff.AfterFailure();
        head = m_Head.LoadGuess();
    }
}

inline bool LockFreeQueue::IsEmpty() const
{
    LockFreeQueueNode* dummy = static_cast<LockFreeQueueNode*>(m_Head.LoadPointer());
    return AtomicLoadAcquire(&dummy->next) == nullptr;
}
