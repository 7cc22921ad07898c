/*
 * Drives private memory managers through their life: before initialisation, in use and after
 * shut-down. The tests allocate under a label, ask FindAllocator which allocator holds the block,
 * then free or resize it and compare counts and byte totals. Log captures tell a silent success
 * from a reported misuse. Tests on the fixture start with an initialised manager, while the others
 * build theirs by hand to choose when ThreadInitialize and ShutDown run or to have two at once.
 */
#include "Runtime/Core/Memory/MemoryManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <future>
#include <string>
#include <thread>

#include "MemoryTestSupport.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/KovexDefaultAllocator.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"

namespace
{
// GoogleTest builds a new fixture object for each test, so no blocks or counts carry over from one
// test to the next.
class MemoryManagerTest : public ::testing::Test
{
protected:
    // The file name and line passed here show up in the out-of-memory report as "Line:42 in
    // test.cpp", so changing them breaks the test that compares that text.
    void* Allocate(size_t size, MemLabel label, int alignment = 16, uint32_t options = kAllocateOptionNone)
    {
        return m_Manager->Allocate(size, alignment, label, options, "test.cpp", 42);
    }
    // Asks the search, not the label, so it shows where a block really lies even when the request
    // was passed on to another allocator. A pointer without an owner gives "none" rather than a
    // null string.
    const char* OwnerName(const void* ptr)
    {
        BaseAllocator* owner = m_Manager->FindAllocator(ptr);
        return owner != nullptr ? owner->GetName() : "none";
    }
    // Counts for the whole allocator behind the label, not for the label alone: Default, Manager
    // and String share ALLOC_DEFAULT, so a block under one of them changes the count seen through
    // all three.
    int CountOf(MemLabel label) { return m_Manager->GetAllocator(label)->GetNumberOfAllocations(); }

    PrivateMemoryManager m_Manager;
};
}

TEST(MemoryManagerRouting, ServesEveryLabelFromTheFallbackHeapBeforeInitialisation)
{
    // With false the constructor leaves out ThreadInitialize, so the manager stays in the state
    // that serves early allocations.
    PrivateMemoryManager manager(false);
    EXPECT_FALSE(manager->IsInitialized());
    for (MemLabel label : {MemLabel::TempAlloc, MemLabel::NewDelete, MemLabel::BaseObject, MemLabel::EditorMetric})
        EXPECT_STREQ(manager->GetAllocator(label)->GetName(), "ALLOC_FALLBACK");
    void* ptr = manager->Allocate(64, 16, MemLabel::TempAlloc, 0, "", 0);
    EXPECT_EQ(manager->FindAllocator(ptr), manager->GetFallbackHeap());
    manager->Deallocate(ptr, MemLabel::TempAlloc);
    EXPECT_EQ(manager->GetFallbackHeap()->GetNumberOfAllocations(), 0);
}

TEST_F(MemoryManagerTest, RoutesEachLabelToItsAllocator)
{
    struct Case
    {
        MemLabel label;
        const char* allocator;
    };
    const Case cases[] = {
        {MemLabel::TempLabels, "ALLOC_DEFAULT"},
        {MemLabel::TempAlloc, "ALLOC_TEMP_THREAD"},
        {MemLabel::TempJobAlloc, "ALLOC_TEMP_JOB"},
        {MemLabel::TempOverflow, "ALLOC_DEFAULT"},
        {MemLabel::Default, "ALLOC_DEFAULT"},
        {MemLabel::NewDelete, "IOS new_delete"},
        {MemLabel::Manager, "ALLOC_DEFAULT"},
        {MemLabel::DynamicGeometry, "ALLOC_GFX"},
        {MemLabel::VertexData, "ALLOC_GFX"},
        {MemLabel::ImmediateGeometry, "ALLOC_GFX"},
        {MemLabel::Geometry, "ALLOC_GFX"},
        {MemLabel::BatchedGeometry, "ALLOC_GFX"},
        {MemLabel::Particles, "ALLOC_DEFAULT"},
        {MemLabel::Texture, "ALLOC_GFX"},
        {MemLabel::BaseObject, "ALLOC_GAMEOBJECT"},
        {MemLabel::Profiler, "ALLOC_PROFILER"},
        {MemLabel::MemoryProfiler, "ALLOC_PROFILER"},
        {MemLabel::MemoryProfilerString, "ALLOC_PROFILER"},
        {MemLabel::Culling, "ALLOC_DEFAULT"},
        {MemLabel::String, "ALLOC_DEFAULT"},
        {MemLabel::EditorMetric, "ALLOC_DEFAULT"},
    };
    // Checks both the allocator named for the label and the one in which a real block ends up. The
    // two can differ, for example when a temporary stack has no room and passes the request on.
    for (const Case& c : cases)
    {
        EXPECT_STREQ(m_Manager->GetAllocator(c.label)->GetName(), c.allocator) << GetMemLabelName(c.label);
        void* ptr = Allocate(32, c.label);
        EXPECT_STREQ(OwnerName(ptr), c.allocator) << GetMemLabelName(c.label);
        m_Manager->Deallocate(ptr, c.label);
    }
    EXPECT_EQ(m_Manager->GetAllocator(CustomMemLabel(0)), nullptr); // no custom allocator is registered
}

// The entries serve a label's kept blocks without a call only through the
// heap that serves the label, and only while the manager is initialised:
// after shut-down every label goes to the fallback heap again.
TEST(MemoryManagerLifecycle, NamesTheDefaultKindHeapOfALabelOnlyWhileInitialised)
{
    PrivateMemoryManager manager(false);
    for (int number = 0; number < kMemLabelCount; ++number)
        EXPECT_EQ(manager->GetDefaultKindHeap(static_cast<MemLabel>(number)), nullptr) << number;
    manager->ThreadInitialize();
    for (int number = 0; number < kMemLabelCount; ++number)
    {
        const MemLabel label = static_cast<MemLabel>(number);
        const std::string serving = manager->GetAllocator(label)->GetName();
        // The four heaps of the default kind are told by their names. Labels served by the
        // temporary allocators or by "IOS new_delete" must yield null.
        const bool defaultKind = serving == "ALLOC_DEFAULT" || serving == "ALLOC_GAMEOBJECT" ||
                                 serving == "ALLOC_GFX" || serving == "ALLOC_PROFILER";
        BaseAllocator* heap = manager->GetDefaultKindHeap(label);
        EXPECT_EQ(heap, defaultKind ? manager->GetAllocator(label) : nullptr) << GetMemLabelName(label);
    }
    manager.ShutDown();
    for (int number = 0; number < kMemLabelCount; ++number)
        EXPECT_EQ(manager->GetDefaultKindHeap(static_cast<MemLabel>(number)), nullptr) << number;
}

TEST_F(MemoryManagerTest, AppliesTheRequestContract)
{
    LogCapture capture;
    // A request for 0 bytes is served as 1, which is why two of them get different addresses and
    // are freed separately.
    void* a = Allocate(0, MemLabel::Default);
    void* b = Allocate(0, MemLabel::Default);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(m_Manager->GetAllocator(MemLabel::Default)->GetPtrSize(a), 1u);
    m_Manager->Deallocate(a, MemLabel::Default);
    m_Manager->Deallocate(b, MemLabel::Default);

    struct Case
    {
        int requested;
        uintptr_t guaranteed;
    };
    // Alignments below 16 are raised to 16. A request for 24 is met with 32, whereas 48 is refused
    // further down.
    for (const Case& c : {Case{1, 16}, Case{4, 16}, Case{8, 16}, Case{24, 32}, Case{64, 64}, Case{4096, 4096}})
    {
        for (MemLabel label : {MemLabel::Default, MemLabel::TempAlloc, MemLabel::TempJobAlloc, MemLabel::NewDelete})
        {
            void* ptr = Allocate(40, label, c.requested);
            ASSERT_NE(ptr, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(ptr) % c.guaranteed, 0u) << c.requested;
            m_Manager->Deallocate(ptr, label);
        }
    }

    // Baseline for the refused requests and for the resizes from null and to 0 below: none of them
    // may leave a block behind.
    const int before = CountOf(MemLabel::Default);
    EXPECT_EQ(Allocate(SIZE_MAX - 100, MemLabel::Default), nullptr);
    EXPECT_EQ(Allocate(SIZE_MAX - 65536, MemLabel::Default), nullptr);
    // Address 16 is no block. The size has to be refused before the pointer is looked up, or the
    // search would report a missing owner and upset the message totals.
    EXPECT_EQ(m_Manager->Reallocate(reinterpret_cast<void*>(16), SIZE_MAX, 16, MemLabel::Default, 0, "", 0), nullptr);
    EXPECT_EQ(capture.Count("Overflow in memory allocator"), 3u);
    EXPECT_EQ(CountOf(MemLabel::Default), before);

    for (int alignment : {0, -16, 48})
        EXPECT_EQ(Allocate(8, MemLabel::Default, alignment), nullptr);
    EXPECT_EQ(capture.Count("Invalid alignment"), 3u);

    // Null and zero sizes.
    m_Manager->Deallocate(nullptr, MemLabel::Default);
    // Resizing null allocates, and resizing to 0 frees and returns null, so the count is back at
    // its baseline after the pair.
    void* grown = m_Manager->Reallocate(nullptr, 24, 16, MemLabel::Default, 0, "", 0);
    EXPECT_NE(grown, nullptr);
    EXPECT_EQ(m_Manager->Reallocate(grown, 0, 16, MemLabel::Default, 0, "", 0), nullptr);
    EXPECT_EQ(CountOf(MemLabel::Default), before);
    // Three overflow and three alignment reports make six: freeing null and the two resizes logged
    // nothing.
    EXPECT_EQ(capture.Messages().size(), 6u);
}

TEST_F(MemoryManagerTest, ReportsOutOfMemoryUnlessFailureIsExpected)
{
    LogCapture capture;
    // Half of SIZE_MAX passes the overflow check, unlike the sizes close to SIZE_MAX, and fails
    // for lack of memory instead. The option turns that failure into a bare null, with no message
    // and no console line.
    EXPECT_EQ(Allocate(SIZE_MAX / 2, MemLabel::Default, 16, kAllocateOptionReturnNullIfOutOfMemory), nullptr);
    EXPECT_TRUE(capture.Empty());
    EXPECT_TRUE(capture.ConsoleLines().empty());

    EXPECT_EQ(Allocate(SIZE_MAX / 2, MemLabel::Texture, 64), nullptr);
    const std::vector<std::string> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    // SIZE_MAX / 2 is 9223372036854775807 where size_t has 64 bits, so the text fits such targets.
    // The comparison stops after "used: " because the figures that follow depend on the state of
    // the heaps.
    const std::string expectedStart =
        "Could not allocate memory: System out of memory!\n"
        "Trying to allocate: 9223372036854775807B with 64 alignment. MemoryLabel: Texture\n"
        "Allocation happend at: Line:42 in test.cpp\n"
        "Memory overview\n\n"
        "[ ALLOC_DEFAULT ] used: ";
    EXPECT_EQ(messages[0].substr(0, expectedStart.size()), expectedStart);
    // Printed whole, then reported (which prints it once more).
    ASSERT_EQ(capture.ConsoleLines().size(), 2u);
    EXPECT_EQ(capture.ConsoleLines()[0], messages[0]);
}

TEST_F(MemoryManagerTest, OverviewListsTheRegisteredAllocatorsInOrder)
{
    // One live block of known size gives the ALLOC_GAMEOBJECT row fixed figures: 1000 bytes used
    // and at peak, 1023 reserved. The other rows are compared with what their allocators report.
    void* held = Allocate(1000, MemLabel::BaseObject);
    TempString text;
    m_Manager->PrintMemoryOverview(text);
    const char* names[] = {"ALLOC_DEFAULT",    "ALLOC_TEMP_JOB", "IOS new_delete",
                           "ALLOC_GAMEOBJECT", "ALLOC_GFX",      "ALLOC_PROFILER"};
    // ALLOC_TEMP_THREAD serves TempAlloc but is not among the six registered allocators, so the
    // overview has no row for it.
    ASSERT_EQ(m_Manager->GetRegisteredAllocatorCount(), 6);
    std::string expected = "Memory overview\n\n";
    for (int i = 0; i < 6; ++i)
    {
        BaseAllocator* allocator = m_Manager->GetRegisteredAllocator(i);
        EXPECT_STREQ(allocator->GetName(), names[i]);
        expected += "[ " + std::string(names[i]) + " ] used: " + std::to_string(allocator->GetAllocatedMemorySize()) +
                    "B | peak: " + std::to_string(allocator->GetPeakAllocatedMemorySize()) +
                    "B | reserved: " + std::to_string(allocator->GetReservedMemorySize()) + "B \n";
    }
    EXPECT_EQ(std::string(text.c_str()), expected);
    EXPECT_NE(expected.find("[ ALLOC_GAMEOBJECT ] used: 1000B | peak: 1000B | reserved: 1023B"), std::string::npos);
    m_Manager->Deallocate(held, MemLabel::BaseObject);
}

TEST(MemoryManagerLifecycle, FreesEarlyMemoryThroughTheFallbackHeapAfterInitialisation)
{
    PrivateMemoryManager manager(false);
    // These three blocks come from the fallback heap. After initialisation their labels route
    // elsewhere, so a free under the same label has to find the heap that holds the block, without
    // reporting a wrong label.
    void* regular = manager->Allocate(100, 16, MemLabel::String, 0, "", 0);
    void* overflow = manager->Allocate(100, 16, MemLabel::TempOverflow, 0, "", 0);
    void* temporary = manager->Allocate(100, 16, MemLabel::TempAlloc, 0, "", 0);
    manager->ThreadInitialize();
    ASSERT_TRUE(manager->IsInitialized());
    LogCapture capture;
    manager->Deallocate(regular, MemLabel::String);
    manager->Deallocate(overflow, MemLabel::TempOverflow);
    manager->Deallocate(temporary, MemLabel::TempAlloc);
    EXPECT_EQ(manager->GetFallbackHeap()->GetNumberOfAllocations(), 0);
    EXPECT_TRUE(capture.Empty());

    manager.ShutDown();
    EXPECT_FALSE(manager->IsInitialized());
    EXPECT_EQ(manager->GetRegisteredAllocatorCount(), 0);
    void* late = manager->Allocate(64, 16, MemLabel::Default, 0, "", 0);
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(manager->FindAllocator(late), manager->GetFallbackHeap());
    EXPECT_STREQ(manager->GetAllocator(MemLabel::BaseObject)->GetName(), "ALLOC_FALLBACK");
    manager->Deallocate(late, MemLabel::Default);
    EXPECT_TRUE(capture.Empty());
}

// Blocks that outlive the main thread's clean-up (function statics, a device
// a test destroys afterwards) are still returned to their allocator: freed,
// or moved to the fallback heap when resized, never lost.
TEST(MemoryManagerLifecycle, TakesBackBlocksFreedOrResizedAfterShutDown)
{
    PrivateMemoryManager manager(false);
    manager->ThreadInitialize();
    void* freedLate = manager->Allocate(100, 16, MemLabel::String, 0, "", 0);
    void* resizedLate = manager->Allocate(40, 16, MemLabel::BaseObject, 0, "", 0);
    memset(resizedLate, 0x5a, 40);
    manager.ShutDown();
    ASSERT_FALSE(manager->IsInitialized());

    LogCapture capture;
    // The heap is no longer registered after shut-down but still answers the search while the
    // block is live. The owner pointer stays usable too, as its count is read after the free.
    BaseAllocator* owner = manager->FindAllocator(freedLate);
    ASSERT_NE(owner, nullptr);
    EXPECT_STREQ(owner->GetName(), "ALLOC_DEFAULT");
    manager->Deallocate(freedLate, MemLabel::String);
    EXPECT_EQ(owner->GetNumberOfAllocations(), 0);
    EXPECT_EQ(manager->FindAllocator(freedLate), nullptr);

    BaseAllocator* gameObjects = manager->FindAllocator(resizedLate);
    ASSERT_NE(gameObjects, nullptr);
    EXPECT_STREQ(gameObjects->GetName(), "ALLOC_GAMEOBJECT");
    // The label's own heap is out of service, so the resize copies the old 40 bytes to the
    // fallback heap and frees the original, which takes the ALLOC_GAMEOBJECT count to 0.
    auto* resized =
        static_cast<unsigned char*>(manager->Reallocate(resizedLate, 4000, 16, MemLabel::BaseObject, 0, "", 0));
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(manager->FindAllocator(resized), manager->GetFallbackHeap());
    EXPECT_EQ(gameObjects->GetNumberOfAllocations(), 0);
    for (int i = 0; i < 40; ++i)
        ASSERT_EQ(resized[i], 0x5a) << i;
    manager->Deallocate(resized, MemLabel::BaseObject);
    EXPECT_TRUE(capture.Empty());
}

TEST_F(MemoryManagerTest, ServesTempAllocFromTheJobAllocatorOnAThreadWithoutItsOwn)
{
    LogCapture capture;
    std::string owner;
    int jobAllocationsWhileHeld = 0;
    // This thread skips ThreadInitialize, so it has no stack for TempAlloc. Its findings go into
    // locals that the main thread reads after join, when no access can overlap.
    std::thread thread(
        [&]
        {
            void* ptr = Allocate(64, MemLabel::TempAlloc);
            owner = OwnerName(ptr);
            // Holds bytes, not a number of blocks. It is read while the block is live, since the
            // total is back at 0 once the thread has ended.
            jobAllocationsWhileHeld =
                static_cast<int>(m_Manager->GetAllocator(MemLabel::TempJobAlloc)->GetAllocatedMemorySize());
            // The resize and the free still name TempAlloc, and both must reach the job allocator
            // without a report.
            ptr = m_Manager->Reallocate(ptr, 128, 16, MemLabel::TempAlloc, 0, "", 0);
            m_Manager->Deallocate(ptr, MemLabel::TempAlloc);
        });
    thread.join();
    EXPECT_EQ(owner, "ALLOC_TEMP_JOB");
    EXPECT_GT(jobAllocationsWhileHeld, 0);
    EXPECT_EQ(m_Manager->GetAllocator(MemLabel::TempJobAlloc)->GetAllocatedMemorySize(), 0u);
    EXPECT_TRUE(capture.Empty());
}

TEST_F(MemoryManagerTest, GivesEachEngineThreadItsOwnStack)
{
    TLSAllocator<StackAllocator>* temp = m_Manager->GetTempAllocator();
    void* mine = Allocate(1000, MemLabel::TempAlloc);
    StackAllocator* mainStack = temp->GetThreadAllocator();
    ASSERT_NE(mainStack, nullptr);
    EXPECT_EQ(mainStack->GetBlockSize(), MemoryManager::kMainThreadTempAllocatorSize);
    const int managerAllocations = CountOf(MemLabel::Manager);

    // The two promises keep both threads' blocks alive at once: the thread signals after
    // allocating and waits, and the main thread compares the totals before letting it go on. Use
    // EXPECT, not ASSERT, until join: a failed ASSERT would return with the thread still joinable,
    // which ends the process.
    std::promise<void> allocated;
    std::promise<void> release;
    std::future<void> released = release.get_future();
    size_t threadBlockSize = 0;
    std::thread thread(
        [&]
        {
            m_Manager->ThreadInitialize();
            // Written before set_value and read after the wait on its future, which orders the two
            // accesses.
            threadBlockSize = temp->GetThreadAllocator()->GetBlockSize();
            void* ptr = Allocate(500, MemLabel::TempAlloc);
            allocated.set_value();
            released.wait();
            m_Manager->Deallocate(ptr, MemLabel::TempAlloc);
            m_Manager->ThreadCleanup();
        });
    allocated.get_future().wait();
    EXPECT_EQ(threadBlockSize, MemoryManager::kThreadTempAllocatorSize);
    EXPECT_EQ(temp->GetAllocatedMemorySize(), 1500u); // summed over both threads
    EXPECT_EQ(temp->GetBookKeepingMemorySize(), 2 * StackAllocator::kHeaderSize);
    EXPECT_EQ(temp->GetReservedMemorySize(),
              MemoryManager::kMainThreadTempAllocatorSize + MemoryManager::kThreadTempAllocatorSize);
    // The extra block is the thread's stack allocator. The count covers the whole heap behind
    // Manager, so any other block made there in between would break the comparison.
    EXPECT_EQ(CountOf(MemLabel::Manager), managerAllocations + 1);
    release.set_value();
    thread.join();
    EXPECT_EQ(CountOf(MemLabel::Manager), managerAllocations); // the thread's stack allocator was freed
    EXPECT_EQ(temp->GetAllocatedMemorySize(), 1000u);
    EXPECT_EQ(temp->GetBookKeepingMemorySize(), StackAllocator::kHeaderSize);
    // Clean-up on another thread gives back that thread's stack and leaves the manager running,
    // whereas on the main thread the same call shuts it down.
    EXPECT_TRUE(m_Manager->IsInitialized());
    m_Manager->Deallocate(mine, MemLabel::TempAlloc);
}

TEST_F(MemoryManagerTest, GrowsTheTemporaryStackAtFrameMaintenance)
{
    // A block of 65536 bytes cannot hold the 102400 requested next, so that request spills to the
    // job allocator.
    m_Manager->SetTempAllocatorSize(65536);
    StackAllocator* stack = m_Manager->GetTempAllocator()->GetThreadAllocator();
    ASSERT_EQ(stack->GetBlockSize(), 65536u);
    void* large = Allocate(100 * 1024, MemLabel::TempAlloc);
    EXPECT_STREQ(OwnerName(large), "ALLOC_TEMP_JOB");
    m_Manager->FrameMaintenance(false);
    EXPECT_EQ(stack->GetBlockSize(), 65536u); // still in use
    m_Manager->Deallocate(large, MemLabel::TempAlloc);
    // Growth waits until nothing is out. Block and spill come to 65536 + 102400 = 167936 bytes,
    // and the new block of 262144 has room for the same request. The StackAllocator object
    // survives the change, so the pointer taken above remains good.
    m_Manager->FrameMaintenance(false);
    EXPECT_EQ(stack->GetBlockSize(), 262144u);
    void* fits = Allocate(100 * 1024, MemLabel::TempAlloc);
    EXPECT_TRUE(stack->InBlock(fits));
    m_Manager->Deallocate(fits, MemLabel::TempAlloc);
}

TEST_F(MemoryManagerTest, MovesMemoryBetweenLabelsOnReallocation)
{
    // BaseObject and Texture are served by different heaps, so the resize below has to allocate in
    // the new one, copy the 100 bytes and free the old block.
    uint8_t* ptr = static_cast<uint8_t*>(Allocate(100, MemLabel::BaseObject));
    for (int i = 0; i < 100; ++i)
        ptr[i] = static_cast<uint8_t>(i);
    uint8_t* moved = static_cast<uint8_t*>(m_Manager->Reallocate(ptr, 300, 16, MemLabel::Texture, 0, "", 0));
    ASSERT_NE(moved, nullptr);
    EXPECT_STREQ(OwnerName(moved), "ALLOC_GFX");
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(moved[i], i);
    EXPECT_EQ(CountOf(MemLabel::BaseObject), 0);

    // Within its label a block is resized by its own allocator.
    uint8_t* resized = static_cast<uint8_t*>(m_Manager->Reallocate(moved, 50, 16, MemLabel::Texture, 0, "", 0));
    // Index 49 is the last byte that survives the cut from 300 bytes to 50.
    EXPECT_EQ(resized[49], 49);
    EXPECT_EQ(CountOf(MemLabel::Texture), 1);
    m_Manager->Deallocate(resized, MemLabel::Texture);
}

TEST_F(MemoryManagerTest, FindsTheOwnerOfAPointerBySearch)
{
    void* graphics = Allocate(64, MemLabel::Texture);
    void* temporary = Allocate(64, MemLabel::TempAlloc);
    void* job = Allocate(64, MemLabel::TempJobAlloc);
    EXPECT_STREQ(OwnerName(graphics), "ALLOC_GFX");
    EXPECT_STREQ(OwnerName(temporary), "ALLOC_TEMP_THREAD");
    EXPECT_STREQ(OwnerName(job), "ALLOC_TEMP_JOB");
    int onStack = 0;
    // The address of a local variable lies in no allocator, so the search has to end with null.
    EXPECT_EQ(m_Manager->FindAllocator(&onStack), nullptr);
    m_Manager->FreeBySearch(graphics, MemLabel::Texture);
    m_Manager->FreeBySearch(job, MemLabel::TempJobAlloc);
    EXPECT_EQ(CountOf(MemLabel::Texture), 0);
    EXPECT_EQ(m_Manager->GetAllocator(MemLabel::TempJobAlloc)->GetAllocatedMemorySize(), 0u);
    m_Manager->Deallocate(temporary, MemLabel::TempAlloc);
}

TEST_F(MemoryManagerTest, ReportsWrongLabelDoubleAndForeignFrees)
{
    LogCapture capture;
    struct Case
    {
        MemLabel allocatedUnder;
        MemLabel freedUnder;
        const char* owner;
    };
    // The pairs cover a heap block freed under another heap's label, heap blocks freed under both
    // temporary labels, and a job block freed as a heap block.
    for (const Case& c : {Case{MemLabel::Texture, MemLabel::BaseObject, "ALLOC_GFX"},
                          Case{MemLabel::Default, MemLabel::TempAlloc, "ALLOC_DEFAULT"},
                          Case{MemLabel::Default, MemLabel::TempJobAlloc, "ALLOC_DEFAULT"},
                          Case{MemLabel::TempJobAlloc, MemLabel::Default, "ALLOC_TEMP_JOB"},
                          Case{MemLabel::NewDelete, MemLabel::TempOverflow, "IOS new_delete"}})
    {
        capture.Clear();
        void* ptr = Allocate(64, c.allocatedUnder);
        // Taken before the free, because afterwards the address may have no owner left to ask.
        BaseAllocator* owner = m_Manager->FindAllocator(ptr);
        const size_t ownerBytes = owner->GetAllocatedMemorySize();
        m_Manager->Deallocate(ptr, c.freedUnder);
        const std::string expected =
            std::string("freed with label ") + GetMemLabelName(c.freedUnder) + " was allocated by " + c.owner;
        EXPECT_EQ(capture.Count(expected), 1u) << expected;
        // The wrong label is reported once, and the owner's own free adds no second message.
        EXPECT_EQ(capture.Messages().size(), 1u) << expected;
        // The owner freed it all the same.
        EXPECT_TRUE(m_Manager->FindAllocator(ptr) != owner || owner->GetAllocatedMemorySize() < ownerBytes) << expected;
    }

    capture.Clear();
    void* freed = Allocate(64, MemLabel::Texture);
    m_Manager->Deallocate(freed, MemLabel::Texture);
    // The second free finds no owner and gives the first of the three reports. The local variable,
    // freed under Default and then under TempAlloc, gives the other two.
    m_Manager->Deallocate(freed, MemLabel::Texture);
    int onStack = 0;
    m_Manager->Deallocate(&onStack, MemLabel::Default);
    m_Manager->Deallocate(&onStack, MemLabel::TempAlloc);
    EXPECT_EQ(capture.Count("no allocator owns it"), 3u);
    // Resizing a foreign pointer fails with null instead of starting a new block, and adds the
    // fourth report.
    EXPECT_EQ(m_Manager->Reallocate(&onStack, 64, 16, MemLabel::Default, 0, "", 0), nullptr);
    EXPECT_EQ(capture.Count("no allocator owns it"), 4u);
    EXPECT_EQ(capture.Messages().size(), 4u);
}

// The thread-local mirror of a thread's binding serves only the instance
// bound last; an earlier instance still finds its own stack through its key.
TEST(MemoryManagerTempBinding, KeepsEachManagersStackApartOnOneThread)
{
    // Declared before the managers, so that it catches the report raised while the second one is
    // set up.
    LogCapture capture;
    PrivateMemoryManager first;
    PrivateMemoryManager second;
    EXPECT_EQ(capture.Count("Only one instance of the TLS allocator is allowed"), 1u);
    StackAllocator* firstStack = first->GetTempAllocator()->GetThreadAllocator();
    StackAllocator* secondStack = second->GetTempAllocator()->GetThreadAllocator();
    ASSERT_NE(firstStack, nullptr);
    ASSERT_NE(secondStack, nullptr);
    EXPECT_NE(firstStack, secondStack);

    void* a = first->Allocate(100, 16, MemLabel::TempAlloc, 0, "", 0);
    void* b = second->Allocate(200, 16, MemLabel::TempAlloc, 0, "", 0);
    EXPECT_TRUE(firstStack->InBlock(a));
    EXPECT_TRUE(secondStack->InBlock(b));
    EXPECT_EQ(firstStack->GetAllocatedMemorySize(), 100u);
    EXPECT_EQ(secondStack->GetAllocatedMemorySize(), 200u);

    second->Deallocate(b, MemLabel::TempAlloc);
    // Shutting down the manager bound last must not take the first one's binding with it: the
    // first stack is still found and still takes back its block.
    second.ShutDown();
    EXPECT_EQ(first->GetTempAllocator()->GetThreadAllocator(), firstStack);
    first->Deallocate(a, MemLabel::TempAlloc);
    EXPECT_EQ(firstStack->GetAllocatedMemorySize(), 0u);
}
