#include "Runtime/Core/Pools/MainThreadMessageQueue.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Startup/RuntimeStatic.h"

namespace
{
const int kPreallocatedMessageNodes = 8;

RuntimeStatic<MainThreadMessageQueue> s_MainThreadMessageQueue(MemLabel::MessageLoop, "MainThreadMessageQueue", "",
                                                               kRuntimeStaticCreateInInitPass);
}

MainThreadMessageQueue::MainThreadMessageQueue()
    : m_Queue(CreateLockFreeQueue())
      // Dequeuing swaps nodes between the pool and the queue's dummy, so the
      // pool's nodes share the queue's own label.
      ,
      m_NodePool(kPreallocatedMessageNodes, MemLabel::Thread)
{
}

MainThreadMessageQueue::~MainThreadMessageQueue()
{
    if (m_Queue == nullptr)
        return;
    // Messages never run are still owned here.
    while (LockFreeQueueNode* node = m_Queue->Dequeue())
    {
        DeleteWithLabel(static_cast<MainThreadMessage*>(LockFreeQueueNodeGetPayload(node, 0)), MemLabel::MessageLoop);
        m_NodePool.ReturnNode(node);
    }
    DestroyLockFreeQueue(m_Queue);
}

bool MainThreadMessageQueue::Enqueue(MainThreadMessage* message)
{
    if (message == nullptr)
        return false;
    LockFreeQueueNode* node = m_Queue != nullptr ? m_NodePool.GetNode() : nullptr;
    if (node == nullptr)
    {
        DeleteWithLabel(message, MemLabel::MessageLoop);
        return false;
    }
    LockFreeQueueNodeSetPayload(node, 0, message);
    m_Queue->Enqueue(node);
    return true;
}

void MainThreadMessageQueue::Process()
{
    if (m_Queue == nullptr)
        return;
    while (LockFreeQueueNode* node = m_Queue->Dequeue())
    {
        // The node handed back carries the payload, not necessarily the node
        // that was queued.
        MainThreadMessage* message = static_cast<MainThreadMessage*>(LockFreeQueueNodeGetPayload(node, 0));
        m_NodePool.ReturnNode(node);
        if (message == nullptr)
            continue;
        message->Run();
        DeleteWithLabel(message, MemLabel::MessageLoop);
    }
}

MainThreadMessageQueue* GetMainThreadMessageQueue()
{
    return s_MainThreadMessageQueue.GetIfCreated();
}

void ProcessMainThreadMessages()
{
    if (MainThreadMessageQueue* queue = GetMainThreadMessageQueue())
        queue->Process();
}

bool QueueMainThreadMessage(MainThreadMessage* message)
{
    if (MainThreadMessageQueue* queue = GetMainThreadMessageQueue())
        return queue->Enqueue(message);
    DeleteWithLabel(message, MemLabel::MessageLoop);
    return false;
}
