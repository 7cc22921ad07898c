/*
 * Tests the pool that hands out 32-bit handles with a version in the top 8 bits and an index in
 * the low 24. Freeing an entry makes its old handles stale, and the index is later reused under
 * the next version. Index 0 is not handed out, so a handle of 0 is invalid.
 */
#include "Runtime/Core/Pools/VersionedHandlePool.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
TEST(VersionedHandlePool, HandlesCarryIndexAndVersionAndGoStaleWhenFreed)
{
    VersionedHandlePool pool(MemLabel::Resource);
    EXPECT_FALSE(pool.IsValid(0));

    const uint32_t first = pool.Allocate();
    // Version 1 in the top byte, index 1 below it.
    EXPECT_EQ(first, 0x01000001u);
    EXPECT_TRUE(pool.IsValid(first));
    EXPECT_EQ(pool.Allocate(), 0x01000002u);

    pool.Free(first);
    EXPECT_FALSE(pool.IsValid(first));
    const uint32_t again = pool.Allocate();
    EXPECT_EQ(again, 0x02000001u);
    EXPECT_TRUE(pool.IsValid(again));
    EXPECT_FALSE(pool.IsValid(first));
    // AllocateIndex returns the bare index without a version. Indices 1 and 2 are in use, so it
    // gives 3.
    EXPECT_EQ(pool.AllocateIndex(), 3u);
}

TEST(VersionedHandlePool, VersionWrapsFrom255ToZero)
{
    VersionedHandlePool pool(MemLabel::Resource);
    uint32_t handle = 0;
    // Each turn reuses index 1 one version higher, from 0x01000001 on the first turn to 0xFF000001
    // on the 255th.
    for (int i = 0; i < 255; ++i)
    {
        handle = pool.Allocate();
        pool.Free(handle);
    }
    EXPECT_EQ(handle, 0xFF000001u);
    const uint32_t wrapped = pool.Allocate();
    // The version goes from 255 to 0 without touching the index bits. The handle is still valid,
    // since its index is not 0.
    EXPECT_EQ(wrapped, 0x00000001u);
    EXPECT_TRUE(pool.IsValid(wrapped));
    EXPECT_FALSE(pool.IsValid(handle));
}

TEST(VersionedHandlePool, FreeAllPutsTheHighestIndexFirstAndKeepsVersions)
{
    VersionedHandlePool pool(MemLabel::Resource);
    std::vector<uint32_t> handles;
    for (int i = 0; i < 4; ++i)
        handles.push_back(pool.Allocate());
    pool.Free(handles[1]);
    pool.FreeAll();
    for (uint32_t handle : handles)
        EXPECT_FALSE(pool.IsValid(handle));
    // Index 2 was already free, so it lies beneath the entries that FreeAll adds and comes out
    // last, after 4, 3 and 1. Its version rose once, not twice. Index 5 is new and so starts at
    // version 1.
    EXPECT_EQ(pool.Allocate(), 0x02000004u);
    EXPECT_EQ(pool.Allocate(), 0x02000003u);
    EXPECT_EQ(pool.Allocate(), 0x02000001u);
    EXPECT_EQ(pool.Allocate(), 0x02000002u);
    EXPECT_EQ(pool.Allocate(), 0x01000005u);
}

TEST(VersionedHandlePool, StaleForeignAndOutOfRangeHandlesAreIgnored)
{
    VersionedHandlePool pool(MemLabel::Resource);
    const uint32_t a = pool.Allocate();
    pool.Free(a);
    const uint32_t b = pool.Allocate(); // same index, newer version

    // Neither a second Free of a nor a handle past the table frees b's entry.
    pool.Free(a);
    // Version 1 with the largest index that 24 bits can hold.
    pool.Free(0x01FFFFFF);
    pool.Free(0);
    pool.FreeIndex(0);
    pool.FreeIndex(500);
    EXPECT_FALSE(pool.IsValid(0x01FFFFFF));
    EXPECT_TRUE(pool.IsValid(b));

    // A double free does not hand the same index out twice.
    pool.Free(b);
    pool.Free(b);
    const uint32_t c = pool.Allocate();
    const uint32_t d = pool.Allocate();
    EXPECT_NE(VersionedHandlePool::IndexOf(c), VersionedHandlePool::IndexOf(d));

    // FreeIndex is given no version to compare, yet it must make the current handle stale too.
    pool.FreeIndex(VersionedHandlePool::IndexOf(c));
    EXPECT_FALSE(pool.IsValid(c));
}
}
