// The thread's temporary memory of an evaluation: records carved inside
// nested scopes, given back when the scope closes, and the kept block
// growing to what an evaluation needed.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Animation/EvaluationScratch.h"

TEST(EvaluationScratch, NestedRecordsDoNotOverlapKeepTheirAlignmentAndAreGivenBack)
{
    EvaluationScratch scratch;
    struct Request
    {
        size_t size, align;
    };
    const Request requests[] = {{24, 8}, {100, 16}, {3, 1}, {64, 64}, {840, 4}};
    // Twice: the first evaluation takes everything from the heap and the
    // block grows to it; the second carves everything out of the block.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        EvaluationScratch::Scope outer(scratch);
        std::vector<std::byte*> blocks;
        for (const Request& r : requests)
        {
            EvaluationScratch::Scope inner(scratch);
            auto* p = static_cast<std::byte*>(scratch.Allocate(r.size, r.align));
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % r.align, 0u);
            EXPECT_EQ(scratch.Holds(p), round == 1);
            std::memset(p, int(blocks.size() + 1), r.size);
            blocks.push_back(p);
            // Still open: the next request nests inside this scope.
            auto* q = static_cast<std::byte*>(scratch.Allocate(r.size, r.align));
            ASSERT_NE(q, nullptr);
            EXPECT_TRUE(q >= p + r.size || q + r.size <= p);
            EXPECT_EQ(scratch.Holds(q), round == 1);
            scratch.Deallocate(q);
            scratch.Deallocate(p);
        }
        if (round == 1)
        {
            // Each inner scope gave its memory back: every request started
            // at the start of the block.
            for (std::byte* p : blocks)
                EXPECT_EQ(p, blocks[0]);
        }
    }
    EXPECT_GE(scratch.GetCapacity(), size_t(840 * 2));
}

TEST(EvaluationScratch, WhatDoesNotFitComesFromTheHeapUntilTheOutermostScopeCloses)
{
    EvaluationScratch scratch;
    {
        EvaluationScratch::Scope outer(scratch);
        void* a = scratch.Allocate(4000, 16);
        EXPECT_FALSE(scratch.Holds(a));
        {
            EvaluationScratch::Scope inner(scratch);
            void* b = scratch.Allocate(4000, 16);
            ASSERT_NE(b, nullptr);
            scratch.Deallocate(b);
        }
        // The block does not move while a scope holds records in it.
        EXPECT_EQ(scratch.GetCapacity(), 0u);
        scratch.Deallocate(a);
    }
    EXPECT_GE(scratch.GetCapacity(), 8000u);
    // Refused: an alignment that is not a power of two or wider than the
    // block's.
    EvaluationScratch::Scope scope(scratch);
    EXPECT_EQ(scratch.Allocate(16, 3), nullptr);
    EXPECT_EQ(scratch.Allocate(16, 128), nullptr);
    EXPECT_EQ(scratch.Allocate(16, 0), nullptr);
}

TEST(EvaluationScratch, ARecordLargerThanTheKeptBlockStaysOnTheHeap)
{
    EvaluationScratch scratch;
    const size_t huge = size_t(8) << 20;
    {
        EvaluationScratch::Scope scope(scratch);
        void* p = scratch.Allocate(huge, 16);
        ASSERT_NE(p, nullptr);
        EXPECT_FALSE(scratch.Holds(p));
        scratch.Deallocate(p);
    }
    EXPECT_LT(scratch.GetCapacity(), huge);
}
