/*
 * Tests the queue that carries messages to the main thread and the pool its nodes come from.
 * Messages record their id when run and count their destruction, so a test can tell whether each
 * one ran once, in order, and was freed. Producers on any thread call Enqueue, while one thread
 * calls Process. The records are file-wide, so each queue test resets them first.
 */
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/MainThreadMessageQueue.h"
#include "Runtime/Core/Pools/QueueNodePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace
{
TEST(QueueNodePool, HandsOutPooledNodesFirstThenAllocates)
{
    QueueNodePool pool(2, MemLabel::Thread);
    LockFreeQueueNode* a = pool.GetNode();
    LockFreeQueueNode* b = pool.GetNode();
    LockFreeQueueNode* c = pool.GetNode(); // pool empty: a new node
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(std::set<LockFreeQueueNode*>({a, b, c}).size(), 3u);
    // Each node must start on a 16-byte boundary, whether it came from the pool or was allocated
    // when the pool ran dry.
    for (LockFreeQueueNode* node : {a, b, c})
        EXPECT_EQ(reinterpret_cast<uintptr_t>(node) % 16, 0u);
    pool.ReturnNode(b);
    // b is the only node in the pool at this point, so it must be the one handed out.
    EXPECT_EQ(pool.GetNode(), b);
    pool.ReturnNode(a);
    pool.ReturnNode(b);
    pool.ReturnNode(c);
    pool.ReturnNode(nullptr);
    // The destructor frees the three nodes on the stack.
}

// Neither this list nor the counter below has a lock, so messages must run and die on the thread
// that calls Process, even while producers enqueue.
std::vector<int> g_Ran;
int g_MessagesDestroyed = 0;

struct RecordingMessage : MainThreadMessage
{
    explicit RecordingMessage(int id) : id(id) {}
    ~RecordingMessage() override { ++g_MessagesDestroyed; }
    void Run() override { g_Ran.push_back(id); }
    int id;
};

MainThreadMessage* MakeMessage(int id)
{
    return KOVEX_NEW(RecordingMessage, MemLabel::MessageLoop)(id);
}

TEST(MainThreadMessageQueue, RunsQueuedMessagesInOrderOnceAndFreesThem)
{
    g_Ran.clear();
    g_MessagesDestroyed = 0;
    MainThreadMessageQueue queue;
    // Processing a queue that never held a message must do nothing.
    queue.Process();
    // More than the eight pooled nodes.
    for (int i = 0; i < 12; ++i)
        ASSERT_TRUE(queue.Enqueue(MakeMessage(i)));
    queue.Process();
    std::vector<int> expected;
    for (int i = 0; i < 12; ++i)
        expected.push_back(i);
    EXPECT_EQ(g_Ran, expected);
    EXPECT_EQ(g_MessagesDestroyed, 12);

    queue.Process();
    // Still 12: a message that has run is gone from the queue and does not run again.
    EXPECT_EQ(g_Ran.size(), 12u);
    EXPECT_FALSE(queue.Enqueue(nullptr));

    // Messages never processed are freed with the queue.
    queue.Enqueue(MakeMessage(99));
}

TEST(MainThreadMessageQueue, MessagesQueuedFromOtherThreadsAllRun)
{
    g_Ran.clear();
    g_MessagesDestroyed = 0;
    {
        MainThreadMessageQueue queue;
        std::vector<std::thread> producers;
        for (int t = 0; t < 4; ++t)
            producers.emplace_back(
                [&queue, t]
                {
                    // Ids never collide: thread 0 sends 0 to 249, thread 1 sends 1000 to 1249, and
                    // so on up to 3249.
                    for (int i = 0; i < 250; ++i)
                        queue.Enqueue(MakeMessage(t * 1000 + i));
                });
        // The main thread processes while the producers run.
        for (int round = 0; round < 50; ++round)
            queue.Process();
        for (std::thread& producer : producers)
            producer.join();
        // Joining first means nothing can arrive any more, so this last pass runs whatever the 50
        // rounds missed.
        queue.Process();
    }
    EXPECT_EQ(g_Ran.size(), 1000u);
    // With the size check above, 1000 distinct ids show that no message was lost and none ran
    // twice.
    EXPECT_EQ(std::set<int>(g_Ran.begin(), g_Ran.end()).size(), 1000u);
    EXPECT_EQ(g_MessagesDestroyed, 1000);
}
}
