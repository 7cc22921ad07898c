// Deferred work for the main thread: any thread queues a message, the player
// loop runs the queued messages once per frame.
#pragma once

#include "Runtime/Core/Pools/QueueNodePool.h"

// A message runs once and is then destroyed and freed under MessageLoop.
class MainThreadMessage
{
public:
    virtual ~MainThreadMessage() = default;
    virtual void Run() = 0;
};

class MainThreadMessageQueue
{
public:
    MainThreadMessageQueue();
    ~MainThreadMessageQueue();

    MainThreadMessageQueue(const MainThreadMessageQueue&) = delete;
    MainThreadMessageQueue& operator=(const MainThreadMessageQueue&) = delete;

    // Takes ownership of a message allocated under MessageLoop. False (and
    // the message freed) when no node could be had.
    bool Enqueue(MainThreadMessage* message);
    // Runs, destroys and frees every queued message.
    void Process();

private:
    LockFreeQueue* m_Queue;
    QueueNodePool m_NodePool;
};

// The engine's queue, created by the registry's init pass.
MainThreadMessageQueue* GetMainThreadMessageQueue();

// Called by the player loop once per frame on the main thread.
void ProcessMainThreadMessages();
bool QueueMainThreadMessage(MainThreadMessage* message);
