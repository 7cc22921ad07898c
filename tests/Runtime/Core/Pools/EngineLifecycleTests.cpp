#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/MainThreadMessageQueue.h"
#include "Runtime/Core/Pools/PoolAllocator.h"
#include "Runtime/Core/Startup/InitCleanup.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
std::vector<int> g_Ran;
int g_Destroyed = 0;

struct CountingMessage : MainThreadMessage
{
    explicit CountingMessage(int id) : id(id) {}
    ~CountingMessage() override { ++g_Destroyed; }
    void Run() override { g_Ran.push_back(id); }
    int id;
};

// The only test of this program that runs the engine registry's passes: the
// pool list and the message queue live between them. The leak checker
// confirms that the cleanup pass freed the registered pool.
TEST(EngineLifecycle, PoolListAndMessageQueueLiveBetweenTheRegistryPasses)
{
    EXPECT_EQ(GetMainThreadMessageQueue(), nullptr);
    EXPECT_FALSE(QueueMainThreadMessage(KOVEX_NEW(CountingMessage, MemLabel::MessageLoop)(1)));
    EXPECT_EQ(g_Destroyed, 1);
    ProcessMainThreadMessages();

    PoolAllocator* early = KOVEX_NEW(PoolAllocator, MemLabel::PoolAlloc)(8, 4096, MemLabel::PoolAlloc);
    RegisterPoolAllocator(early);

    RunInitCallbacks();

    PoolAllocator* pool = KOVEX_NEW(PoolAllocator, MemLabel::PoolAlloc)(16, 4096, MemLabel::PoolAlloc);
    RegisterPoolAllocator(pool);
    RegisterPoolAllocator(nullptr);
    EXPECT_NE(pool->Allocate(), nullptr);

    ASSERT_NE(GetMainThreadMessageQueue(), nullptr);
    EXPECT_TRUE(QueueMainThreadMessage(KOVEX_NEW(CountingMessage, MemLabel::MessageLoop)(7)));
    EXPECT_TRUE(g_Ran.empty());
    ProcessMainThreadMessages();
    EXPECT_EQ(g_Ran, std::vector<int>{7});

    RunCleanupCallbacks();
    EXPECT_EQ(GetMainThreadMessageQueue(), nullptr);
}
}
