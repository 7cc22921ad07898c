/*
 * Tests the reference-counted records shared between threads. An object starts with one reference
 * held by its creator, and the Release that drops the last one destroys it and frees its memory.
 * The test types count destructions, so a test sees exactly when that happens. Objects are made
 * with KOVEX_NEW under the same label that is later given to Release.
 */
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Pools/ThreadSharedObject.h"
#include "Runtime/Core/Pools/WeakPtrSharedData.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
int g_Destroyed = 0;

struct SharedThing : ThreadSharedObject
{
    ~SharedThing() override { ++g_Destroyed; }
};

// The virtual destructor and the member give this base a size of its own, which pushes the base
// after it away from the start of the object.
struct OtherBase
{
    virtual ~OtherBase() = default;
    int padding = 0;
};

// A second base first, so the shared base is not where the block starts.
struct SharedWithTwoBases : OtherBase, ThreadSharedObject
{
    ~SharedWithTwoBases() override { ++g_Destroyed; }
};

TEST(ThreadSharedObject, LastReleaseDestroysAndFrees)
{
    g_Destroyed = 0;
    SharedThing* thing = KOVEX_NEW(SharedThing, MemLabel::VertexData)();
    EXPECT_EQ(thing->GetRefCount(), 1);
    thing->AddRef();
    EXPECT_EQ(thing->GetRefCount(), 2);
    thing->Release(MemLabel::VertexData);
    EXPECT_EQ(g_Destroyed, 0);
    thing->Release(MemLabel::VertexData);
    EXPECT_EQ(g_Destroyed, 1);

    // This pointer does not hold the address of the allocated block, yet Release must destroy the
    // whole object and free the block from its true start.
    ThreadSharedObject* base = KOVEX_NEW(SharedWithTwoBases, MemLabel::Texture)();
    base->Release(MemLabel::Texture);
    EXPECT_EQ(g_Destroyed, 2);
}

TEST(ThreadSharedObject, ConcurrentReferencesBalanceOut)
{
    g_Destroyed = 0;
    SharedThing* thing = KOVEX_NEW(SharedThing, MemLabel::Shader)();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [thing]
            {
                // The creator's reference is held throughout, so the count never drops to zero
                // here. After the join, 40000 balanced pairs must leave it at 1.
                for (int i = 0; i < 10000; ++i)
                {
                    thing->AddRef();
                    thing->Release(MemLabel::Shader);
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(thing->GetRefCount(), 1);
    EXPECT_EQ(g_Destroyed, 0);
    thing->Release(MemLabel::Shader);
    EXPECT_EQ(g_Destroyed, 1);
}

TEST(WeakPtrSharedData, KeepsItsLabelAndTarget)
{
    // The label goes in twice: to the allocation, and to the record itself, because its Release
    // takes no label.
    WeakPtrSharedData* data = KOVEX_NEW(WeakPtrSharedData, MemLabel::Audio)(MemLabel::Audio);
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(data->GetMemLabel(), MemLabel::Audio);
    EXPECT_EQ(data->GetTarget(), nullptr);
    int target = 0;
    // The target is a local variable, so the record may point at it but must not free it.
    data->SetTarget(&target);
    EXPECT_EQ(data->GetTarget(), &target);
    data->AddRef();
    data->Release();
    EXPECT_EQ(data->GetTarget(), &target);
    data->Release();
}
}
