/*
 * Exercises the tlsf_* allocator functions: the mapping of sizes to classes, creation limits,
 * splitting, merging, aligned requests, reallocation and a long random mix. Apart from the mapping
 * test, which needs no memory, each test builds its own TlsfPool, works through the raw handle
 * from get() and then compares the blocks found by a pool walk with the layout it expects. Walk
 * results are read by position, with element 0 being the block at the start of the pool. A result
 * of 0 from tlsf_check is the sign that the allocator's own bookkeeping still agrees with itself.
 */
#include "Runtime/Core/Memory/TLSF/TLSF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <vector>

#include "MemoryTestSupport.h"

namespace
{
struct WalkedBlock
{
    uint8_t* ptr;
    size_t size;
    bool used;
};

// Walker callback for tlsf_walk_pool. The user pointer has to be the vector handed over in
// Blocks(), because the cast back is unchecked.
void CollectBlock(void* ptr, size_t size, int used, void* user)
{
    static_cast<std::vector<WalkedBlock>*>(user)->push_back({static_cast<uint8_t*>(ptr), size, used != 0});
}

// Owns one aligned region and the allocator created inside it. Blocks a test leaves allocated need
// no cleanup, because the whole region is released with the object.
class TlsfPool
{
public:
    // aligned_alloc gets a size rounded up to a multiple of 64, while tlsf_create is told the
    // exact byte count. With 6575 bytes the buffer is 6592 long, yet the allocator still sees 6575
    // and can refuse it.
    explicit TlsfPool(size_t bytes)
        : m_Memory(static_cast<uint8_t*>(aligned_alloc(64, (bytes + 63) & ~size_t(63))), free),
          m_Tlsf(tlsf_create(m_Memory.get(), bytes))
    {
    }
    tlsf_t get() const { return m_Tlsf; }
    // Takes a snapshot; later allocations and frees do not change a vector already returned. The
    // test with a refused region checks get() alone and does not walk.
    std::vector<WalkedBlock> Blocks() const
    {
        std::vector<WalkedBlock> blocks;
        tlsf_walk_pool(tlsf_get_pool(m_Tlsf), CollectBlock, &blocks);
        return blocks;
    }
    size_t FreeBlockCount() const
    {
        size_t count = 0;
        for (const WalkedBlock& block : Blocks())
            count += block.used ? 0 : 1;
        return count;
    }

private:
    // Has to stay declared before m_Tlsf: members are initialised in declaration order, and
    // tlsf_create reads this pointer.
    std::unique_ptr<uint8_t, void (*)(void*)> m_Memory;
    tlsf_t m_Tlsf;
};

constexpr size_t kPoolBytes = 1 << 20;
}

// An insert files a block under the class its size falls in, while a search rounds up first so
// that a block found there is large enough. From 256 on, a first-level class spans a power of two
// cut into 32 steps. For 300 the step is 8: insert gives (300 - 256) / 8 = 5, search uses 307 and
// gives 6. For 511 the search value 518 crosses into the next first-level class, hence 2, 0.
TEST(TLSF, MapsSizesToTheirClasses)
{
    struct Case
    {
        size_t size;
        int insertFirst, insertSecond;
        int searchFirst, searchSecond;
    };
    const Case cases[] = {
        {24, 0, 3, 0, 3}, // below 32: no search rounding
        {40, 0, 5, 0, 5},
        {100, 0, 12, 0, 12}, // small classes are 8 bytes wide
        {248, 0, 31, 0, 31},
        {256, 1, 0, 1, 0}, // 263 after rounding, still the class of 256
        {264, 1, 1, 1, 1},
        {300, 1, 5, 1, 6}, // rounded up past its own class
        {511, 1, 31, 2, 0},
        {512, 2, 0, 2, 0},
        {1 << 20, 13, 0, 13, 0},
        {(size_t(1) << 32) - 8, 24, 31, 25, 0}, // the largest block; a search for it finds no class
    };
    for (const Case& c : cases)
    {
        int fl = -1, sl = -1;
        tlsf_mapping_insert(c.size, &fl, &sl);
        EXPECT_EQ(fl, c.insertFirst) << c.size;
        EXPECT_EQ(sl, c.insertSecond) << c.size;
        tlsf_mapping_search(c.size, &fl, &sl);
        EXPECT_EQ(fl, c.searchFirst) << c.size;
        EXPECT_EQ(sl, c.searchSecond) << c.size;
    }
}

TEST(TLSF, RefusesRegionsBelowTheMinimum)
{
    // The capture has to exist before the pool, since the message is written while the pool is
    // being constructed.
    LogCapture capture;
    TlsfPool tooSmall(kTlsfMinimumBytes - 1);
    EXPECT_EQ(tooSmall.get(), nullptr);
    ASSERT_EQ(capture.ConsoleLines().size(), 1u);
    EXPECT_EQ(capture.ConsoleLines()[0], "tlsf_create: Pool size must be at least 6576 bytes.\n");

    // Exactly the minimum leaves room for a single free block of 24 bytes, the same size a 1-byte
    // request is given further down.
    TlsfPool smallest(kTlsfMinimumBytes);
    ASSERT_NE(smallest.get(), nullptr);
    const std::vector<WalkedBlock> blocks = smallest.Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].size, 24u);
    EXPECT_FALSE(blocks[0].used);
    EXPECT_EQ(tlsf_check(smallest.get()), 0);
}

TEST(TLSF, SplitsTheTailOffAnAllocation)
{
    TlsfPool pool(kPoolBytes);
    // Size of the single free block of an untouched pool, the baseline for the arithmetic below.
    const size_t whole = pool.Blocks()[0].size;
    void* ptr = tlsf_memalign(pool.get(), 8, 100);
    ASSERT_NE(ptr, nullptr);
    EXPECT_EQ(tlsf_block_size(ptr), 104u); // rounded up to 8

    const std::vector<WalkedBlock> blocks = pool.Blocks();
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_TRUE(blocks[0].used);
    EXPECT_FALSE(blocks[1].used);
    EXPECT_EQ(blocks[1].size, whole - 104 - 8);                       // the header word of the tail block
    EXPECT_EQ(tlsf_block_size(tlsf_memalign(pool.get(), 8, 1)), 24u); // the smallest block
    EXPECT_EQ(tlsf_check(pool.get()), 0);
}

// Merging has to work with the previous block, the next block and both. In the order 0, 2, 1 the
// block freed last has free space on either side, and all of it must join into one block of the
// original size, headers included.
TEST(TLSF, FreeingThreeNeighboursInAnyOrderLeavesOneFreeBlock)
{
    // Has to start sorted: next_permutation returns false once it wraps round to the sorted order,
    // so starting here visits all six orders.
    int order[] = {0, 1, 2};
    do
    {
        TlsfPool pool(kPoolBytes);
        const size_t whole = pool.Blocks()[0].size;
        void* blocks[3];
        for (void*& block : blocks)
            block = tlsf_memalign(pool.get(), 8, 64);
        for (int index : order)
            tlsf_free(pool.get(), blocks[index]);
        const std::vector<WalkedBlock> walked = pool.Blocks();
        ASSERT_EQ(walked.size(), 1u) << order[0] << order[1] << order[2];
        EXPECT_FALSE(walked[0].used);
        EXPECT_EQ(walked[0].size, whole);
        EXPECT_EQ(tlsf_check(pool.get()), 0);
    } while (std::next_permutation(std::begin(order), std::end(order)));
}

TEST(TLSF, AlignedAllocationLeavesItsGapFree)
{
    TlsfPool pool(kPoolBytes);
    uint8_t* first = pool.Blocks()[0].ptr;
    // If the first payload were already a multiple of 64, the aligned request would need no gap
    // and the test would prove nothing.
    ASSERT_NE(reinterpret_cast<uintptr_t>(first) % 64, 0u) << "the pool must start off the alignment";

    void* aligned = tlsf_memalign(pool.get(), 64, 200);
    ASSERT_NE(aligned, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 64, 0u);
    const std::vector<WalkedBlock> blocks = pool.Blocks();
    ASSERT_GE(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].ptr, first);
    EXPECT_FALSE(blocks[0].used);

    // A later request that fits the gap is served from it.
    void* small = tlsf_memalign(pool.get(), 8, blocks[0].size);
    EXPECT_EQ(small, first);
    EXPECT_EQ(tlsf_check(pool.get()), 0);
}

// Growing from 100 to 5000 bytes can keep the address because the rest of the pool follows as one
// free block. The last byte of the old contents is checked to show that the payload was not
// disturbed.
TEST(TLSF, ReallocatesInPlaceWhenTheNextBlockIsFree)
{
    TlsfPool pool(kPoolBytes);
    uint8_t* ptr = static_cast<uint8_t*>(tlsf_memalign(pool.get(), 8, 100));
    memset(ptr, 0x5C, 100);
    EXPECT_EQ(tlsf_realloc(pool.get(), ptr, 8, 5000), ptr);
    EXPECT_GE(tlsf_block_size(ptr), 5000u);
    EXPECT_EQ(ptr[99], 0x5C);
    // Shrinking returns the tail to the free block after it.
    EXPECT_EQ(tlsf_realloc(pool.get(), ptr, 8, 48), ptr);
    EXPECT_EQ(tlsf_block_size(ptr), 48u);
    // A count of 2 would mean that the tail cut off by shrinking was left as a separate block
    // beside the free one.
    EXPECT_EQ(pool.FreeBlockCount(), 1u);
    EXPECT_EQ(tlsf_check(pool.get()), 0);
}

TEST(TLSF, ReallocationMovesWhenBlockedOrMisaligned)
{
    TlsfPool pool(kPoolBytes);
    uint8_t* ptr = static_cast<uint8_t*>(tlsf_memalign(pool.get(), 8, 100));
    // Occupies the space directly behind ptr, so growing ptr to 400 bytes cannot be done in place.
    void* neighbour = tlsf_memalign(pool.get(), 8, 100);
    for (int i = 0; i < 100; ++i)
        ptr[i] = static_cast<uint8_t>(i);

    uint8_t* moved = static_cast<uint8_t*>(tlsf_realloc(pool.get(), ptr, 8, 400));
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, ptr);
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], i);

    // The size stays at 400 and only the alignment changes. The result has to meet the new
    // alignment and carry the contents along.
    uint8_t* aligned = static_cast<uint8_t*>(tlsf_realloc(pool.get(), moved, 256, 400));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(aligned) % 256, 0u);
    EXPECT_EQ(aligned[99], 99);

    // A request no block can have fails and leaves the block as it was.
    EXPECT_EQ(tlsf_realloc(pool.get(), aligned, 8, kPoolBytes * 2), nullptr);
    EXPECT_EQ(aligned[50], 50);
    // A null result therefore has two meanings: with size 0 the block is gone, while after a
    // failed request, as above, it is still live and still owned by the caller.
    EXPECT_EQ(tlsf_realloc(pool.get(), neighbour, 8, 0), nullptr); // size 0 frees
    EXPECT_EQ(tlsf_check(pool.get()), 0);
}

TEST(TLSF, RefusesZeroAndOversizedRequests)
{
    TlsfPool pool(kPoolBytes);
    EXPECT_EQ(tlsf_memalign(pool.get(), 8, 0), nullptr);
    EXPECT_EQ(tlsf_memalign(pool.get(), 8, size_t(1) << 32), nullptr);
    // The region also holds the allocator's own data and block headers, so no block can be as
    // large as the whole pool.
    EXPECT_EQ(tlsf_memalign(pool.get(), 8, kPoolBytes), nullptr);
    EXPECT_EQ(tlsf_block_size(nullptr), 0u);
    tlsf_free(pool.get(), nullptr);
    EXPECT_EQ(tlsf_check(pool.get()), 0);
}

// Runs random operations against a shadow map that records what each live block should contain. Of
// ten choices, 0 to 4 allocate, 5 to 7 free and 8 to 9 reallocate; an empty map forces an
// allocation.
TEST(TLSF, StaysConsistentThroughARandomSequence)
{
    TlsfPool pool(kPoolBytes);
    // The fixed seed makes a failing step number repeatable with the same build.
    std::mt19937 random(20240611);
    // Shadow of the live blocks: payload -> (requested size, fill byte).
    std::map<uint8_t*, std::pair<size_t, uint8_t>> live;
    const size_t alignments[] = {8, 16, 32, 64, 256};

    // Samples every seventh byte and the last one, where an overrun from the following block or a
    // short copy would show first.
    auto verify = [](uint8_t* ptr, size_t size, uint8_t fill)
    {
        for (size_t i = 0; i < size; i += 7)
            if (ptr[i] != fill)
                return false;
        return size == 0 || ptr[size - 1] == fill;
    };

    for (int step = 0; step < 100000; ++step)
    {
        const unsigned choice = random() % 10;
        // Sizes start at 1, so a null result below means a refused request and never the freeing
        // form of realloc. About one draw in eight may reach 8192 bytes, the others stop at 256.
        const size_t size = 1 + random() % (random() % 8 == 0 ? 8192 : 256);
        const size_t alignment = alignments[random() % 5];
        const uint8_t fill = static_cast<uint8_t>(random());
        if (choice < 5 || live.empty())
        {
            uint8_t* ptr = static_cast<uint8_t*>(tlsf_memalign(pool.get(), alignment, size));
            if (ptr == nullptr)
                continue;
            ASSERT_EQ(reinterpret_cast<uintptr_t>(ptr) % alignment, 0u);
            ASSERT_GE(tlsf_block_size(ptr), size);
            memset(ptr, fill, size);
            // emplace reports false for a key already present, so this also catches an address
            // handed out twice.
            ASSERT_TRUE(live.emplace(ptr, std::make_pair(size, fill)).second);
        }
        else
        {
            auto it = live.begin();
            std::advance(it, random() % live.size());
            uint8_t* ptr = it->first;
            const auto [oldSize, oldFill] = it->second;
            ASSERT_TRUE(verify(ptr, oldSize, oldFill)) << "step " << step;
            // Removed before the call because the block may move; a failed reallocation puts the
            // old entry back, as the old block is still live.
            live.erase(it);
            if (choice < 8)
            {
                tlsf_free(pool.get(), ptr);
                continue;
            }
            uint8_t* resized = static_cast<uint8_t*>(tlsf_realloc(pool.get(), ptr, alignment, size));
            if (resized == nullptr)
            {
                live.emplace(ptr, std::make_pair(oldSize, oldFill));
                continue;
            }
            // Just the part common to both sizes is preserved, so going from 200 to 50 bytes
            // checks 50.
            ASSERT_TRUE(verify(resized, std::min(oldSize, size), oldFill)) << "step " << step;
            memset(resized, fill, size);
            live.emplace(resized, std::make_pair(size, fill));
        }
        if (step % 4096 == 0)
        {
            ASSERT_EQ(tlsf_check(pool.get()), 0) << "step " << step;
        }
    }

    // No two live blocks overlap.
    uint8_t* previousEnd = nullptr;
    // The map is ordered by address, so comparing each block with the end of the one before it
    // covers all pairs.
    for (const auto& [ptr, entry] : live)
    {
        ASSERT_GE(ptr, previousEnd);
        previousEnd = ptr + tlsf_block_size(ptr);
    }
    EXPECT_EQ(tlsf_check(pool.get()), 0);
    for (const auto& [ptr, entry] : live)
        tlsf_free(pool.get(), ptr);
    EXPECT_EQ(pool.FreeBlockCount(), 1u);
    EXPECT_EQ(tlsf_check(pool.get()), 0);
}
