/*
 * Tests the allocator that cuts equal blocks out of larger chunks and keeps freed blocks on a free
 * list. The tests follow a block from the rounding of its size, through the first Allocate that
 * makes a chunk, to its return and reuse. Error reports are caught through the log hook and
 * gathered in one list, which ReportCapture empties at the start of its scope.
 */
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/PoolAllocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
// Pairs of message text and mode, in the order reported.
std::vector<std::pair<std::string, int>> g_Reports;
void RecordingHook(const char* message, std::string&, std::string&, int, std::string&, int&, int mode, int)
{
    g_Reports.emplace_back(message, mode);
}

// Captures the reports of one scope and keeps them off the console.
struct ReportCapture
{
    ReportCapture()
    {
        g_Reports.clear();
        SetLogMessageHook(&RecordingHook);
        // A console hook that returns 0 without printing swallows the output, while the message
        // hook still records it.
        SetConsoleHook([](int, const char*, va_list) { return 0; });
    }
    ~ReportCapture()
    {
        SetConsoleHook(nullptr);
        SetLogMessageHook(nullptr);
    }
};

TEST(PoolAllocator, SizesAreClampedAndRounded)
{
    struct Case
    {
        uint32_t block;
        uint32_t chunk;
        uint32_t blockSize;
        uint32_t chunkSize;
        uint32_t perChunk;
    };
    // Blocks grow to at least 8 bytes and chunks to the next multiple of 4096: 3 becomes 8 and
    // 5000 becomes 8192, giving 8192 / 8 = 1024 blocks. Division rounds down, so 32768 / 48 gives
    // 682 and leaves 32 bytes unused.
    const Case cases[] = {
        {3, 5000, 8, 8192, 1024}, {16, 4096, 16, 4096, 256},      {48, 32768, 48, 32768, 682},
        {24, 0, 24, 4096, 170},   {10000, 4096, 10000, 12288, 1}, // a chunk always holds a block
    };
    for (const Case& c : cases)
    {
        PoolAllocator pool(c.block, c.chunk, MemLabel::PoolAlloc);
        EXPECT_EQ(pool.GetBlockSize(), c.blockSize);
        EXPECT_EQ(pool.GetChunkSize(), c.chunkSize);
        EXPECT_EQ(pool.GetBlocksPerChunk(), c.perChunk);
        // Construction takes no chunk; the first one comes with the first Allocate.
        EXPECT_EQ(pool.GetChunkCount(), 0u);
    }
}

TEST(PoolAllocator, FreedBlocksComeBackInReverseOrder)
{
    PoolAllocator pool(32, 4096, MemLabel::PoolAlloc);
    void* a = pool.Allocate();
    void* b = pool.Allocate();
    void* c = pool.Allocate();
    ASSERT_TRUE(a && b && c);
    // Blocks of a fresh chunk are handed out in address order.
    EXPECT_EQ(static_cast<char*>(b) - static_cast<char*>(a), 32);
    pool.Deallocate(a);
    pool.Deallocate(c);
    // c was freed last, so it comes back first, then a.
    EXPECT_EQ(pool.Allocate(), c);
    EXPECT_EQ(pool.Allocate(), a);
    pool.Deallocate(nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1u);
}

TEST(PoolAllocator, GrowsByChunksAndKeepsBlocksDistinctAndUsable)
{
    // An odd block size: blocks are not pointer-aligned, links must still work.
    PoolAllocator pool(12, 4096, MemLabel::PoolAlloc);
    const uint32_t perChunk = pool.GetBlocksPerChunk();
    std::set<void*> seen;
    std::vector<void*> blocks;
    // One block more than three full chunks. With 4096 / 12 = 341 blocks a chunk, that is 1024
    // blocks, and the last one needs a fourth chunk.
    for (uint32_t i = 0; i < perChunk * 3 + 1; ++i)
    {
        void* block = pool.Allocate(12);
        ASSERT_NE(block, nullptr);
        EXPECT_TRUE(seen.insert(block).second);
        // Filling all 12 bytes must not disturb the links of blocks still free, or a later
        // Allocate would return a bad pointer.
        std::memset(block, 0xAB, 12);
        blocks.push_back(block);
    }
    EXPECT_EQ(pool.GetChunkCount(), 4u);
    for (void* block : blocks)
        pool.Deallocate(block);
    // The same number of blocks must come out of those already seen, without a fifth chunk.
    for (uint32_t i = 0; i < perChunk * 3 + 1; ++i)
        EXPECT_EQ(seen.count(pool.Allocate()), 1u);
    EXPECT_EQ(pool.GetChunkCount(), 4u);
}

TEST(PoolAllocator, ChunksHonourTheAlignment)
{
    PoolAllocator pool(64, 4096, MemLabel::PoolAlloc, 64);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pool.Allocate()) % 64, 0u);
}

TEST(PoolAllocator, RequestLargerThanABlockIsReportedAndLeavesTheFreeList)
{
    PoolAllocator pool(16, 4096, MemLabel::PoolAlloc);
    void* first = pool.Allocate();
    // Putting the block back makes it the next one out, so the check after the capture can tell
    // whether the refused request took it.
    pool.Deallocate(first);
    {
        ReportCapture capture;
        EXPECT_EQ(pool.Allocate(17), nullptr);
        ASSERT_EQ(g_Reports.size(), 1u);
        EXPECT_EQ(g_Reports[0].first, "requested larger amount than block size! requested: 17, blocksize: 16");
        EXPECT_EQ(g_Reports[0].second, 1);
    }
    // A request of exactly the block size is accepted. A request of 0 bytes also gets a block.
    EXPECT_EQ(pool.Allocate(16), first);
    EXPECT_NE(pool.Allocate(0), nullptr);
}
}
