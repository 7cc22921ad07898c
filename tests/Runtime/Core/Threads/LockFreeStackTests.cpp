/*
 * Tests an intrusive stack, whose links live inside the pushed objects: a pointer pushed is the
 * pointer popped, and the items belong to the test. Single-threaded tests fix the order of Push,
 * PushAll, Pop and PopAll. The contended tests give every item an id and keep an atomic counter
 * for each id, which reveals a node that is lost or handed out twice.
 */
#include "Runtime/Core/Threads/LockFreeStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
// Deriving from the node type lets a popped pointer be cast back to its item. The cast in IdOf
// holds only because every node pushed here is an Item.
struct Item : LockFreeNode
{
    int id;
};

// Returns -1 for null, which no item uses as its id, so an unexpectedly empty stack fails the
// comparison.
int IdOf(LockFreeNode* node)
{
    return node != nullptr ? static_cast<Item*>(node)->id : -1;
}
}

TEST(LockFreeStack, PopsInReverseOrderOfPushing)
{
    LockFreeStack stack;
    Item a{}, b{}, c{};
    a.id = 1;
    b.id = 2;
    c.id = 3;
    EXPECT_TRUE(stack.IsEmpty());
    stack.Push(&a);
    stack.Push(&b);
    stack.Push(&c);
    EXPECT_FALSE(stack.IsEmpty());
    EXPECT_EQ(3, IdOf(stack.Pop()));
    EXPECT_EQ(2, IdOf(stack.Pop()));
    EXPECT_EQ(1, IdOf(stack.Pop()));
    EXPECT_EQ(nullptr, stack.Pop());
    EXPECT_TRUE(stack.IsEmpty());
}

TEST(LockFreeStack, PushAllPutsARunOnTopAndPopAllTakesEverything)
{
    LockFreeStack stack;
    Item previous{}, x{}, y{}, z{};
    previous.id = 0;
    x.id = 1;
    y.id = 2;
    z.id = 3;
    stack.Push(&previous);
    // The run is linked from top to bottom before the call. PushAll gets both ends and joins the
    // last one to the old top, which gives 1, 2, 3 and then 0.
    x.next = &y;
    y.next = &z;
    stack.PushAll(&x, &z);

    std::vector<int> chain;
    // PopAll returns the old top with the rest still linked behind it, so the caller walks the
    // chain through next.
    for (LockFreeNode* node = stack.PopAll(); node != nullptr; node = node->next)
        chain.push_back(IdOf(node));
    EXPECT_EQ((std::vector<int>{1, 2, 3, 0}), chain);
    EXPECT_EQ(nullptr, stack.PopAll());
}

TEST(LockFreeStack, HeapRecordIsCreatedEmpty)
{
    LockFreeStack* stack = CreateLockFreeStack();
    ASSERT_NE(nullptr, stack);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(stack) % 16);
    EXPECT_TRUE(stack->IsEmpty());
    DestroyLockFreeStack(stack);
}

// Eight threads pop and push back the same nodes over and over: a node that
// is lost or handed to two threads at once (the ABA fault) shows up as a
// wrong count or a node seen twice by its owners.
TEST(LockFreeStack, EightThreadsChurningSharedNodesNeverLoseOrDuplicateOne)
{
    // Each of the 8 threads holds at most one node at a time, so at least 56 of the 64 should stay
    // on the stack. The small number makes the same nodes come round often.
    constexpr int kNodes = 64;
    constexpr int kThreads = 8;
    constexpr int kRounds = 20000;

    LockFreeStack stack;
    std::vector<Item> items(kNodes);
    std::vector<std::atomic<int>> owners(kNodes);
    for (int i = 0; i < kNodes; ++i)
    {
        items[i].id = i;
        owners[i] = 0;
        stack.Push(&items[i]);
    }

    std::atomic<bool> duplicate{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&]
            {
                for (int round = 0; round < kRounds; ++round)
                {
                    LockFreeNode* node = stack.Pop();
                    if (node == nullptr)
                        continue;
                    const int id = IdOf(node);
                    // The value before the addition is the number of threads already holding this
                    // node, so anything but 0 means it was handed out twice.
                    if (owners[id].fetch_add(1) != 0)
                        duplicate = true;
                    // The count has to drop before the push. Once the node is back on the stack
                    // another thread may pop it at once, and would take a leftover 1 for a
                    // duplicate.
                    owners[id].fetch_sub(1);
                    stack.Push(node);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(duplicate);
    // The total alone could hide a fault: node 5 seen twice and node 9 missing still add up to 64.
    std::vector<int> seen(kNodes, 0);
    int count = 0;
    while (LockFreeNode* node = stack.Pop())
    {
        ++seen[IdOf(node)];
        ++count;
    }
    EXPECT_EQ(kNodes, count);
    for (int i = 0; i < kNodes; ++i)
        EXPECT_EQ(1, seen[i]) << "node " << i;
}

// Four producers push distinct nodes, four consumers pop them: every node is
// delivered exactly once.
TEST(LockFreeStack, ProducersAndConsumersDeliverEveryNodeOnce)
{
    constexpr int kPerProducer = 5000;
    constexpr int kProducers = 4;
    constexpr int kConsumers = 4;
    constexpr int kTotal = kPerProducer * kProducers;

    LockFreeStack stack;
    std::vector<Item> items(kTotal);
    // Popped nodes are not pushed back in this test, so every count must end at exactly 1.
    std::vector<std::atomic<int>> delivered(kTotal);
    for (int i = 0; i < kTotal; ++i)
    {
        items[i].id = i;
        delivered[i] = 0;
    }
    std::atomic<int> taken{0};

    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
    {
        threads.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kPerProducer; ++i)
                    stack.Push(&items[p * kPerProducer + i]);
            });
    }
    for (int c = 0; c < kConsumers; ++c)
    {
        threads.emplace_back(
            [&]
            {
                // Finding the stack empty does not end a consumer, since producers may still be
                // pushing. The shared count of taken nodes does.
                while (taken.load() < kTotal)
                {
                    if (LockFreeNode* node = stack.Pop())
                    {
                        delivered[IdOf(node)].fetch_add(1);
                        taken.fetch_add(1);
                    }
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_TRUE(stack.IsEmpty());
    for (int i = 0; i < kTotal; ++i)
        ASSERT_EQ(1, delivered[i].load()) << "node " << i;
}
