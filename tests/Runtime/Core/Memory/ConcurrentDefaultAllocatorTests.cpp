// The default allocator under many threads at once: its counters are kept per
// thread and its address records in shards, and what they answer must stay
// exact however the threads interleave.
#include "Runtime/Core/Memory/KovexDefaultAllocator.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <random>
#include <semaphore>
#include <thread>
#include <vector>

#include "MemoryTestSupport.h"
#include "Runtime/Core/Memory/StripedAllocationCounters.h"

namespace
{
typedef KovexDefaultAllocator<LowLevelAllocator> DefaultAllocator;

struct Block
{
    void* ptr = nullptr;
    size_t size = 0;
};

// Every byte of a block holds a value derived from its size, so that a block
// handed out twice, or freed under its owner, shows as a wrong byte.
uint8_t Fill(size_t size)
{
    return static_cast<uint8_t>(size * 31 + 7);
}

bool Intact(const Block& block)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(block.ptr);
    for (size_t i = 0; i < block.size; i += 61)
        if (bytes[i] != Fill(block.size))
            return false;
    return bytes[block.size - 1] == Fill(block.size);
}
}

// Eight threads allocate, reallocate and free with random sizes and
// lifetimes, and pass blocks to each other through a mailbox so that many
// are freed by a thread other than the one that made them. At the end the
// count and bytes are exactly those of the blocks still held, every held
// block is known with its size, and once all are freed nothing is left
// recorded, a second free of any is reported, and the counters are zero.
TEST(KovexDefaultAllocator, StaysExactUnderEightThreads)
{
    // Keeping freed blocks in every build, the sanitizers' included.
    DefaultAllocator allocator("ALLOC_DEFAULT", true);
    constexpr int kThreads = 8;
    constexpr int kSlots = 48;
    constexpr int kSteps = 6000;
    constexpr size_t kMaxSize = 3000;
    std::array<std::atomic<Block*>, 32> mailbox{};
    std::vector<std::vector<Block>> held(kThreads, std::vector<Block>(kSlots));
    std::vector<int> damaged(kThreads, 0);
    std::vector<size_t> mostHeld(kThreads, 0);

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back(
            [&, t]
            {
                std::mt19937 random(1000 + t);
                std::vector<Block>& slots = held[t];
                size_t heldBytes = 0;
                auto release = [&](Block& block)
                {
                    damaged[t] += !Intact(block) || !allocator.Contains(block.ptr) ||
                                  allocator.GetPtrSize(block.ptr) != block.size;
                    allocator.Deallocate(block.ptr);
                    block = Block{};
                };
                for (int step = 0; step < kSteps; ++step)
                {
                    Block& block = slots[random() % kSlots];
                    const size_t size = 1 + random() % kMaxSize;
                    const unsigned action = random() % 8;
                    if (block.ptr != nullptr && action == 0)
                    {
                        // Resize in place or move, keeping what fits.
                        damaged[t] += !Intact(block);
                        void* moved = allocator.Reallocate(block.ptr, size, 16);
                        ASSERT_NE(moved, nullptr);
                        heldBytes = heldBytes - block.size + size;
                        block = Block{moved, size};
                        memset(moved, Fill(size), size);
                    }
                    else if (block.ptr != nullptr && action == 1)
                    {
                        // Trade it for whatever another thread left in the mailbox.
                        Block* sent = new Block(block);
                        Block* got = mailbox[random() % mailbox.size()].exchange(sent);
                        heldBytes -= block.size;
                        block = Block{};
                        if (got != nullptr)
                        {
                            release(*got);
                            delete got;
                        }
                    }
                    else
                    {
                        if (block.ptr != nullptr)
                        {
                            heldBytes -= block.size;
                            release(block);
                        }
                        block = Block{allocator.Allocate(size, 16), size};
                        ASSERT_NE(block.ptr, nullptr);
                        memset(block.ptr, Fill(size), size);
                        heldBytes += size;
                    }
                    if (heldBytes > mostHeld[t])
                        mostHeld[t] = heldBytes;
                }
                // As an engine thread's clean-up does: its kept blocks go back.
                allocator.ThreadCleanup();
            });
    }
    for (std::thread& thread : threads)
        thread.join();

    std::vector<Block> live;
    for (const std::vector<Block>& slots : held)
        for (const Block& block : slots)
            if (block.ptr != nullptr)
                live.push_back(block);
    for (std::atomic<Block*>& entry : mailbox)
        if (Block* block = entry.exchange(nullptr))
        {
            live.push_back(*block);
            delete block;
        }

    size_t liveBytes = 0;
    for (const Block& block : live)
    {
        liveBytes += block.size;
        EXPECT_TRUE(allocator.Contains(block.ptr));
        EXPECT_EQ(allocator.GetPtrSize(block.ptr), block.size);
        EXPECT_TRUE(Intact(block));
    }
    for (int t = 0; t < kThreads; ++t)
        EXPECT_EQ(damaged[t], 0) << t;
    EXPECT_EQ(allocator.GetNumberOfAllocations(), static_cast<int>(live.size()));
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), liveBytes);
    EXPECT_EQ(allocator.GetReservedMemorySize(), liveBytes + 23 * live.size());

    // The true peak is at most what the threads held at their most plus a
    // full mailbox; the striped peak may exceed it by the stated margin.
    size_t trueBound = mailbox.size() * kMaxSize;
    for (size_t most : mostHeld)
        trueBound += most;
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), liveBytes);
    EXPECT_LE(allocator.GetPeakAllocatedMemorySize(),
              trueBound + kThreads * 2 * size_t(StripedAllocationCounters::kChargeStep));

    for (const Block& block : live)
        allocator.Deallocate(block.ptr);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    allocator.ThreadCleanup();
    EXPECT_EQ(allocator.GetBookKeepingMemorySize(), 0u);
    LogCapture capture;
    for (const Block& block : live)
        EXPECT_FALSE(allocator.TryDeallocate(block.ptr));
    allocator.Deallocate(live.front().ptr);
    EXPECT_EQ(capture.Count("not a live allocation of ALLOC_DEFAULT"), 1u);
}

// One thread makes the blocks and another, alive at the same time, frees
// them, round after round: the first thread's own count only ever grows and
// the second's only falls, yet the peak stays that of one round's blocks,
// within the margin.
TEST(KovexDefaultAllocator, PeakStaysBoundedWhenOneThreadFreesWhatAnotherMade)
{
    DefaultAllocator allocator("ALLOC_DEFAULT");
    constexpr int kRounds = 20;
    constexpr size_t kBlocks = 400;
    constexpr size_t kSize = 1000;
    std::vector<void*> blocks(kBlocks);
    std::binary_semaphore made(0);
    std::binary_semaphore freed(0);
    std::atomic<bool> timedOut{false};
    auto wait = [&](std::binary_semaphore& event)
    {
        if (!event.try_acquire_for(std::chrono::seconds(30)))
            timedOut = true;
    };
    std::thread maker(
        [&]
        {
            for (int round = 0; round < kRounds && !timedOut; ++round)
            {
                for (void*& block : blocks)
                    block = allocator.Allocate(kSize, 16);
                made.release();
                wait(freed);
            }
        });
    std::thread freer(
        [&]
        {
            for (int round = 0; round < kRounds && !timedOut; ++round)
            {
                wait(made);
                for (void* block : blocks)
                    allocator.Deallocate(block);
                freed.release();
            }
        });
    maker.join();
    freer.join();
    ASSERT_FALSE(timedOut);
    EXPECT_EQ(allocator.GetNumberOfAllocations(), 0);
    EXPECT_EQ(allocator.GetAllocatedMemorySize(), 0u);
    EXPECT_GE(allocator.GetPeakAllocatedMemorySize(), kBlocks * kSize);
    EXPECT_LE(allocator.GetPeakAllocatedMemorySize(),
              kBlocks * kSize + 2 * size_t(StripedAllocationCounters::kChargeStep));
}
