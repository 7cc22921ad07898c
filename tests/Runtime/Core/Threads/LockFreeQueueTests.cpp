/*
 * Tests the linked queue first on one thread, for order and for which node comes back, then with
 * four producers and four consumers at once. The queue always holds one dummy node, so n elements
 * need n + 1 nodes. Dequeue hands out the present dummy with the oldest element's payload in it,
 * and that element's own node takes over as the dummy. The tests therefore recognise an element by
 * its payload words and not by the address of its node.
 */
#include "Runtime/Core/Threads/LockFreeQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Payload words are pointers. The tests store plain numbers in them and never dereference them.
void* Word(uintptr_t value)
{
    return reinterpret_cast<void*>(value);
}

uintptr_t PayloadOf(LockFreeQueueNode* node, int word = 0)
{
    return reinterpret_cast<uintptr_t>(LockFreeQueueNodeGetPayload(node, word));
}
}

TEST(LockFreeQueue, DequeuesPayloadsInOrderOfEnqueueing)
{
    // Two nodes carry elements and the third is the queue's first dummy.
    std::vector<LockFreeQueueNode> nodes(3);
    LockFreeQueue queue(&nodes[2]);
    EXPECT_TRUE(queue.IsEmpty());
    EXPECT_EQ(nullptr, queue.Dequeue());

    LockFreeQueueNodeSetPayload(&nodes[0], 0, Word(0xA));
    // Using words 0 and 2 shows that more than the first payload word moves over to the dummy.
    LockFreeQueueNodeSetPayload(&nodes[0], 2, Word(0xA2));
    LockFreeQueueNodeSetPayload(&nodes[1], 0, Word(0xB));
    queue.Enqueue(&nodes[0]);
    queue.Enqueue(&nodes[1]);
    EXPECT_FALSE(queue.IsEmpty());

    // The first node handed back is the old dummy, carrying A's payload.
    LockFreeQueueNode* first = queue.Dequeue();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(&nodes[2], first);
    EXPECT_EQ(0xAu, PayloadOf(first));
    EXPECT_EQ(0xA2u, PayloadOf(first, 2));

    LockFreeQueueNode* second = queue.Dequeue();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0xBu, PayloadOf(second));
    EXPECT_EQ(nullptr, queue.Dequeue());
    EXPECT_TRUE(queue.IsEmpty());
    // The node enqueued last stays inside the empty queue, so its memory may not be reused yet.
    EXPECT_EQ(&nodes[1], queue.GetDummy());
}

TEST(LockFreeQueue, EnqueueChainAppendsALinkedRun)
{
    std::vector<LockFreeQueueNode> nodes(4);
    LockFreeQueue queue(&nodes[3]);
    for (int i = 0; i < 3; ++i)
        LockFreeQueueNodeSetPayload(&nodes[i], 0, Word(10 + i));
    // The caller links the run itself before handing it over, and passes only its first and last
    // node.
    LockFreeQueueNodeSetNext(&nodes[0], &nodes[1]);
    LockFreeQueueNodeSetNext(&nodes[1], &nodes[2]);
    queue.EnqueueChain(&nodes[0], &nodes[2]);

    for (uintptr_t expected = 10; expected < 13; ++expected)
    {
        LockFreeQueueNode* node = queue.Dequeue();
        ASSERT_NE(nullptr, node);
        EXPECT_EQ(expected, PayloadOf(node));
    }
    EXPECT_EQ(nullptr, queue.Dequeue());
}

// Under LeakSanitizer this also shows that an unused queue frees exactly its
// record and its one node.
TEST(LockFreeQueue, HeapQueueCreatedAndDestroyedWithoutUse)
{
    LockFreeQueue* queue = CreateLockFreeQueue();
    ASSERT_NE(nullptr, queue);
    EXPECT_TRUE(queue->IsEmpty());
    DestroyLockFreeQueue(queue);
}

// Four producers, four consumers: every element is delivered exactly once,
// and each consumer sees each producer's elements in the order they were
// enqueued. Producers hand over single nodes, or linked runs in one step.
class LockFreeQueueContended : public ::testing::TestWithParam<int>
{
};

TEST_P(LockFreeQueueContended, FourProducersFourConsumersDeliverEveryElementOnceInOrder)
{
    constexpr int kProducers = 4;
    constexpr int kConsumers = 4;
    constexpr int kPerProducer = 6000;
    constexpr int kTotal = kProducers * kPerProducer;
    const int runLength = GetParam();
    // With a run length that does not divide the share, a producer's last run would reach into the
    // next producer's nodes, and the last producer's into the dummy and beyond.
    ASSERT_EQ(0, kPerProducer % runLength);

    // The extra node at index kTotal is the dummy.
    std::vector<LockFreeQueueNode> nodes(kTotal + 1);
    LockFreeQueue queue(&nodes[kTotal]);
    std::vector<std::atomic<int>> delivered(kTotal);
    for (std::atomic<int>& count : delivered)
        count = 0;
    std::atomic<int> taken{0};
    std::atomic<bool> outOfOrder{false};

    std::vector<std::thread> threads;
    for (int p = 0; p < kProducers; ++p)
    {
        threads.emplace_back(
            [&, p]
            {
                for (int i = 0; i < kPerProducer; i += runLength)
                {
                    // Each producer writes only to its own slice, so the nodes need no lock while
                    // they are filled: producer 2 at i = 3 starts at node 12003.
                    LockFreeQueueNode* first = &nodes[p * kPerProducer + i];
                    for (int k = 0; k < runLength; ++k)
                    {
                        LockFreeQueueNode* node = first + k;
                        // Producer and sequence number together name one element. Both must be in
                        // place before the node is enqueued, since a consumer may read them at
                        // once.
                        LockFreeQueueNodeSetPayload(node, 0, Word(p));
                        LockFreeQueueNodeSetPayload(node, 1, Word(i + k));
                        if (k > 0)
                            LockFreeQueueNodeSetNext(node - 1, node);
                    }
                    if (runLength == 1)
                        queue.Enqueue(first);
                    else
                        queue.EnqueueChain(first, first + runLength - 1);
                }
            });
    }
    for (int c = 0; c < kConsumers; ++c)
    {
        threads.emplace_back(
            [&]
            {
                // Starting at -1 lets sequence 0 pass. The list needs one entry per producer.
                int lastSeen[kProducers] = {-1, -1, -1, -1};
                while (taken.load() < kTotal)
                {
                    LockFreeQueueNode* node = queue.Dequeue();
                    // An empty queue may only mean that the producers are behind, so the shared
                    // count decides when to stop, not a null result.
                    if (node == nullptr)
                        continue;
                    const int producer = static_cast<int>(PayloadOf(node, 0));
                    const int sequence = static_cast<int>(PayloadOf(node, 1));
                    // A consumer may see gaps, because others take elements too, but the numbers
                    // from one producer must rise. An equal number would be a repeat.
                    if (sequence <= lastSeen[producer])
                        outOfOrder = true;
                    lastSeen[producer] = sequence;
                    delivered[producer * kPerProducer + sequence].fetch_add(1);
                    taken.fetch_add(1);
                }
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    EXPECT_FALSE(outOfOrder);
    EXPECT_TRUE(queue.IsEmpty());
    // All threads are joined by now, so the counts are final. A 0 means a lost element, a 2 one
    // delivered twice.
    for (int i = 0; i < kTotal; ++i)
        ASSERT_EQ(1, delivered[i].load()) << "element " << i;
}

// A value of 1 takes the Enqueue path and 3 the EnqueueChain path. The lambda names the two
// instances accordingly.
INSTANTIATE_TEST_SUITE_P(SingleNodesAndRuns, LockFreeQueueContended, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& info)
                         { return info.param == 1 ? std::string("Enqueue") : std::string("EnqueueChain"); });
