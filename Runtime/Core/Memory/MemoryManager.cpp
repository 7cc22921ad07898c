/*
 * Routes labelled allocations, reallocations and frees through a per-label table, and searches the
 * allocators for the owner when a pointer is not where its label says. A manager starts with a
 * fallback heap behind its fixed labels and gets its built-in allocators in
 * InitializeDefaultAllocators. ShutDown sends the labels back to the fallback heap but keeps the
 * registered allocators on a retired list, so that their blocks can still be found and freed.
 * ThreadInitialize and ThreadCleanup give the calling thread its temporary stack and take it away.
 */
#include "Runtime/Core/Memory/MemoryManager.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/DynamicHeapAllocator.h"
#include "Runtime/Core/Memory/IphoneNewLabelAllocator.h"
#include "Runtime/Core/Memory/KovexDefaultAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryErrors.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Memory/MemoryPoisoning.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
typedef KovexDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef DynamicHeapAllocator<LowLevelAllocator> FallbackHeap;
typedef TLSAllocator<StackAllocator> TempAllocator;

// Room for each object and for aligning its start (the striped heaps ask for 64).
constexpr size_t ArenaSlot(size_t size)
{
    // Moving a start up to a multiple of 64 skips at most 63 bytes: with 65 bytes used, the next
    // object starts at 128.
    return size + 63;
}
// The four DefaultAllocator slots are the default, game object, graphics and profiler heaps of
// InitializeDefaultAllocators. An allocator added there needs its slot in this sum too, or the
// arena may run out at start-up, which aborts the process.
static_assert(ArenaSlot(sizeof(MemoryManager)) + ArenaSlot(sizeof(FallbackHeap)) +
                      4 * ArenaSlot(sizeof(DefaultAllocator)) + ArenaSlot(sizeof(TempAllocator)) +
                      ArenaSlot(sizeof(ThreadsafeLinearAllocator)) + ArenaSlot(sizeof(IphoneNewLabelAllocator)) <=
                  MemoryManager::kStaticArenaSize,
              "the built-in allocators must fit the static arena");
// The arena aligns offsets from its first byte, not addresses, so an object's address is aligned
// only as well as the arena itself is.
static_assert(alignof(MemoryManager::Arena) >= alignof(DefaultAllocator) &&
                  alignof(MemoryManager::Arena) >= alignof(IphoneNewLabelAllocator),
              "the arena's start must suit the most aligned allocator placed in it");

// Under AddressSanitizer the fallback heap takes every request straight from
// the system (pool size 0), so that the sanitizer sees each allocation.
constexpr uint32_t kFallbackHeapPoolSize = kAddressSanitizerEnabled ? 0 : MemoryManager::kFallbackPoolSize;

constexpr size_t kOutOfMemoryReportCapacity = 30720;

// The report allocates its text; a failure inside it must not report again.
thread_local bool t_ReportingOutOfMemory = false;

// constinit makes the compiler reject an initial value that needs code at start-up; the first
// allocation may come from a static initialiser that runs before this file's own.
constinit MemoryManager::Arena g_StaticArena;

// Appends one formatted piece of at most 511 characters. vsnprintf returns the length the whole
// text would have had, so a result of 600 must be cut to the 511 characters really in the buffer;
// a negative result, an error, appends nothing.
__attribute__((format(printf, 2, 3))) void AppendFormat(TempString& text, const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    if (length > 0)
        text.append(line, static_cast<size_t>(length) < sizeof(line) ? static_cast<size_t>(length) : sizeof(line) - 1);
}

}

std::atomic<MemoryManager*> MemoryManagerDetail::g_ProcessManager{nullptr};

// Not guarded against concurrent first calls: the first allocation happens
// during static initialisation, on the main thread.
MemoryManager& MemoryManagerDetail::CreateProcessManager()
{
    MemoryManager* manager = MemoryManager::CreateInArena(g_StaticArena);
    // Stored once the manager is fully built: a thread that loads the pointer with acquire also
    // sees the tables its constructor filled.
    g_ProcessManager.store(manager, std::memory_order_release);
    return *manager;
}

// The manager takes its own place first and then goes on placing its allocators in the same arena,
// so it needs no heap to come into being.
MemoryManager* MemoryManager::CreateInArena(Arena& arena)
{
    void* place = arena.Allocate(sizeof(MemoryManager), alignof(MemoryManager));
    return new (place) MemoryManager(arena);
}

MemoryManager::MemoryManager(Arena& arena)
    : m_RegisteredCount(0), m_DefaultsCreated(0), m_Initialized(0), m_TempAllocator(nullptr), m_FallbackHeap(nullptr),
      m_Registered(), m_Retired(), m_RetiredCount(0), m_FreeSlotHead(0), m_LabelTable(), m_DefaultKindHeaps(),
      m_Arena(&arena)
{
    // Done in the body because PlaceInArena reads m_Arena, which is set by the initialiser list.
    m_FallbackHeap = PlaceInArena<FallbackHeap>(kFallbackHeapPoolSize, size_t(0), true, "ALLOC_FALLBACK");
    // A slot without an allocator holds the index of the next free one: slot 0 holds 1, slot 1
    // holds 2, and slot 511 holds 512, which is no slot and so ends the list. Values up to 512 are
    // therefore links, and larger ones are allocator addresses.
    for (int i = 0; i < kMemLabelCustomSlotCount; ++i)
        m_CustomSlots[i] = static_cast<uintptr_t>(i + 1);
    for (BaseAllocator*& entry : m_LabelTable)
        entry = m_FallbackHeap;
}

MemoryManager::~MemoryManager()
{
    // ShutDown moves the registered allocators to the retired list, the one the loop below
    // destroys.
    if (IsInitialized())
        ShutDown();
    // Backwards, so that the default heap, registered first, outlives the job allocator that was
    // given it for overflow.
    for (int i = m_RetiredCount - 1; i >= 0; --i)
        m_Retired[i]->~BaseAllocator();
    m_RetiredCount = 0;
    m_FallbackHeap->~FallbackHeap();
}

// The object is built by placement new, so it must be ended by an explicit destructor call. Its
// bytes are not given back, because the arena has no way to free.
template <class T, class... Args>
T* MemoryManager::PlaceInArena(Args&&... args)
{
    void* place = m_Arena->Allocate(sizeof(T), alignof(T));
    return new (place) T(std::forward<Args>(args)...);
}

BaseAllocator* MemoryManager::GetFallbackHeap() const
{
    return m_FallbackHeap;
}

// The order of registration counts: FindAllocator asks the allocators in this order, and the
// destructor runs through it backwards.
void MemoryManager::RegisterAllocator(BaseAllocator* allocator)
{
    m_Registered[m_RegisteredCount++] = allocator;
}

// The default heap first fills the whole table, then the special allocators overwrite their own
// labels; the other way round they would be lost. A repeated call does nothing, even after
// ShutDown, which leaves m_DefaultsCreated set.
void MemoryManager::InitializeDefaultAllocators()
{
    if (AreDefaultAllocatorsCreated())
        return;
    DefaultAllocator* defaultAllocator = PlaceInArena<DefaultAllocator>("ALLOC_DEFAULT");
    RegisterAllocator(defaultAllocator);
    for (BaseAllocator*& entry : m_LabelTable)
        entry = defaultAllocator;

    // Left out of RegisterAllocator: ShutDown destroys this one, while registered allocators are
    // retired and kept. Loops over m_Registered therefore have to treat it apart.
    m_TempAllocator = PlaceInArena<TempAllocator>("ALLOC_TEMP_THREAD", this);
    m_LabelTable[MemLabelNumber(MemLabel::TempAlloc)] = m_TempAllocator;

    // Its overflow goes to the allocator of TempOverflow, the default one.
    ThreadsafeLinearAllocator* jobAllocator =
        PlaceInArena<ThreadsafeLinearAllocator>(kTempJobBlockSize, kTempJobMaxBlockCount, "ALLOC_TEMP_JOB",
                                                m_LabelTable[MemLabelNumber(MemLabel::TempOverflow)]);
    RegisterAllocator(jobAllocator);
    m_LabelTable[MemLabelNumber(MemLabel::TempJobAlloc)] = jobAllocator;

    IphoneNewLabelAllocator* newDelete = PlaceInArena<IphoneNewLabelAllocator>("IOS new_delete");
    RegisterAllocator(newDelete);
    m_LabelTable[MemLabelNumber(MemLabel::NewDelete)] = newDelete;

    DefaultAllocator* gameObjects = PlaceInArena<DefaultAllocator>("ALLOC_GAMEOBJECT");
    RegisterAllocator(gameObjects);
    m_LabelTable[MemLabelNumber(MemLabel::BaseObject)] = gameObjects;

    DefaultAllocator* graphics = PlaceInArena<DefaultAllocator>("ALLOC_GFX");
    RegisterAllocator(graphics);
    for (MemLabel label : {MemLabel::DynamicGeometry, MemLabel::VertexData, MemLabel::ImmediateGeometry,
                           MemLabel::Geometry, MemLabel::BatchedGeometry, MemLabel::Texture})
        m_LabelTable[MemLabelNumber(label)] = graphics;

    DefaultAllocator* profiler = PlaceInArena<DefaultAllocator>("ALLOC_PROFILER");
    RegisterAllocator(profiler);
    for (MemLabel label : {MemLabel::Profiler, MemLabel::MemoryProfiler, MemLabel::MemoryProfilerString})
        m_LabelTable[MemLabelNumber(label)] = profiler;

    // Built from the finished label table. Labels served by another kind of allocator, such as
    // TempAlloc or NewDelete, keep a null entry, which sends their requests past the short path of
    // the allocation entries to the manager's full one.
    for (int label = 0; label < kMemLabelCount; ++label)
        for (DefaultAllocator* heap : {defaultAllocator, gameObjects, graphics, profiler})
            if (m_LabelTable[label] == heap)
                m_DefaultKindHeaps[label] = heap;

    m_DefaultsCreated.store(1, std::memory_order_relaxed);
    // Set after the tables are filled, with release order, so that a thread that reads 1 with
    // acquire sees them complete.
    m_Initialized.store(1, std::memory_order_release);
    // Another manager leaves this process-wide value alone, or it would replace the generation of
    // the process's own temporary front.
    if (this == MemoryManagerDetail::g_ProcessManager.load(std::memory_order_acquire))
        TLSAllocatorDetail::g_ProcessFrontGeneration.store(m_TempAllocator->GetGeneration(), std::memory_order_release);
}

bool MemoryManager::RefuseAlignment(int alignment)
{
    char text[96];
    snprintf(text, sizeof(text), "Invalid alignment %d in memory allocator", alignment);
    KOVEX_REPORT(text, kLogInternalCheckError, 0);
    return false;
}

bool MemoryManager::RefuseOverflow()
{
    KOVEX_REPORT("Overflow in memory allocator", kLogInternalCheckError, 0);
    return false;
}

// Null means that the label is out of range or its custom slot holds no allocator. An allocation
// then returns null without an out-of-memory report, since this error is already logged; a free
// goes on to search for the owner.
BaseAllocator* MemoryManager::RoutedCustomAllocator(MemLabel label) const
{
    BaseAllocator* custom = GetAllocator(label);
    if (custom == nullptr)
    {
        char text[96];
        snprintf(text, sizeof(text), "No allocator serves memory label %d", MemLabelNumber(label));
        KOVEX_REPORT(text, kLogInternalCheckError, 0);
    }
    return custom;
}

BaseAllocator* MemoryManager::GetAllocator(MemLabel label) const
{
    const int32_t number = MemLabelNumber(label);
    if (number >= 0 && number < kMemLabelCount)
        return m_LabelTable[number];
    // Keeps negative numbers and those from 633 up from indexing m_CustomSlots.
    if (!IsCustomMemLabel(label))
        return nullptr;
    // Label 121 reads slot 0 and label 632 reads slot 511. A value of 512 or less is a free-list
    // link, so the label has no allocator.
    const uintptr_t slot = m_CustomSlots[number - kMemLabelFirstCustom];
    return slot > static_cast<uintptr_t>(kMemLabelCustomSlotCount) ? reinterpret_cast<BaseAllocator*>(slot) : nullptr;
}

void* MemoryManager::AllocateFully(size_t size, int alignment, MemLabel label, uint32_t options, const char* file,
                                   int line)
{
    if (!PrepareRequest(size, alignment))
        return nullptr;
    // Custom labels too are served by the fallback heap while the manager is not initialised.
    if (!IsInitialized())
        return m_FallbackHeap->Allocate(size, alignment);
    if (label == MemLabel::TempAlloc)
    {
        if (void* ptr = m_TempAllocator->Allocate(size, alignment))
            return ptr;
        // No stack allocator on this thread, or its overflow failed.
        label = MemLabel::TempJobAlloc;
    }
    // A temporary request that got here now counts as TempJobAlloc, and an out-of-memory report
    // names that label.
    BaseAllocator* allocator = RoutedAllocator(label);
    if (allocator == nullptr)
        return nullptr;
    if (void* ptr = allocator->Allocate(size, alignment))
        return ptr;
    return FailedAllocation(size, alignment, label, options, file, line);
}

void* MemoryManager::FailedAllocation(size_t size, int alignment, MemLabel label, uint32_t options, const char* file,
                                      int line)
{
    // The option silences the report but does not change the result, so callers can return this
    // call's value directly.
    if ((options & kAllocateOptionReturnNullIfOutOfMemory) == 0)
        ReportOutOfMemory(size, alignment, label, line, file);
    return nullptr;
}

void MemoryManager::DeallocateFully(void* ptr, MemLabel label)
{
    if (ptr == nullptr)
        return;
    if (!IsInitialized())
    {
        // The label is no guide to the owner here: the table leads to the fallback heap, while the
        // block may belong to a retired allocator. A mismatch is therefore not reported.
        FreeBySearchFor(ptr, label, false);
        return;
    }
    MemLabel serving = label;
    if (label == MemLabel::TempAlloc)
    {
        if (m_TempAllocator->TryDeallocate(ptr))
            return;
        // Mirrors AllocateFully, which takes temporary memory from TempJobAlloc when the thread's
        // stack gives none. Without this step such a block would be reported as freed under the
        // wrong label.
        serving = MemLabel::TempJobAlloc;
    }
    // Every label is checked against its allocator's records: a pointer it
    // does not own is found by search instead of corrupting it.
    BaseAllocator* allocator = RoutedAllocator(serving);
    if (allocator != nullptr && allocator->TryDeallocate(ptr))
        return;
    // Passes the caller's label rather than the serving one, so that an error names the label used
    // in the call.
    FreeBySearchFor(ptr, label, true);
}

// The label's allocator resizes a block it holds; a block held elsewhere is copied into a new one
// under the requested label. Where this method copies, it frees the old block last, so if no new
// block can be had the caller still owns the old one, contents intact.
void* MemoryManager::Reallocate(void* ptr, size_t size, int alignment, MemLabel label, uint32_t options,
                                const char* file, int line)
{
    if (ptr == nullptr)
        return Allocate(size, alignment, label, options, file, line);
    // Tested before the request is prepared: size 0 means a free here, not the 1-byte block that
    // an allocation of 0 gets.
    if (size == 0)
    {
        Deallocate(ptr, label);
        return nullptr;
    }
    if (!PrepareRequest(size, alignment))
        return nullptr;
    if (!IsInitialized())
    {
        BaseAllocator* retired = FindRetiredAllocator(ptr);
        if (retired == nullptr)
            return m_FallbackHeap->Reallocate(ptr, size, alignment);
        // A block from before shut-down moves to the fallback heap.
        void* fresh = m_FallbackHeap->Allocate(size, alignment);
        if (fresh == nullptr)
            return FailedAllocation(size, alignment, label, options, file, line);
        const size_t oldSize = retired->GetPtrSize(ptr);
        // Copies the smaller of the two sizes: from 100 to 200 bytes it copies 100, from 100 to 40
        // it copies 40. More would read past the old block or write past the new one.
        memcpy(fresh, ptr, oldSize < size ? oldSize : size);
        retired->Deallocate(ptr);
        return fresh;
    }

    // A thread without a stack allocator has its temporary memory in TempJobAlloc.
    if (label == MemLabel::TempAlloc && !m_TempAllocator->IsAssigned())
        label = MemLabel::TempJobAlloc;
    BaseAllocator* allocator = label == MemLabel::TempAlloc ? m_TempAllocator : RoutedAllocator(label);
    if (allocator == nullptr)
        return nullptr;
    // Ownership is settled before resizing, because the block may come from another label's
    // allocator or, if made before initialisation, from the fallback heap.
    if (allocator->Contains(ptr))
    {
        if (void* resized = allocator->Reallocate(ptr, size, alignment))
            return resized;
        return FailedAllocation(size, alignment, label, options, file, line);
    }

    // The memory moved between labels: a new block under the requested label.
    BaseAllocator* owner = FindAllocator(ptr);
    if (owner == nullptr)
    {
        ReportUnownedPointer(ptr, label);
        return nullptr;
    }
    const size_t oldSize = owner->GetPtrSize(ptr);
    void* fresh = Allocate(size, alignment, label, options, file, line);
    // Nothing to report here: Allocate has dealt with its own failure according to the options.
    if (fresh == nullptr)
        return nullptr;
    memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    owner->Deallocate(ptr);
    return fresh;
}

// The slow way to an owner, used when the label did not lead to it: registered allocators,
// fallback heap, custom slots, temporary allocator, then the retired ones. Returns null when none
// of them holds the pointer.
BaseAllocator* MemoryManager::FindAllocator(const void* ptr)
{
    for (int i = 0; i < m_RegisteredCount; ++i)
        if (m_Registered[i]->IsAssigned() && m_Registered[i]->Contains(ptr))
            return m_Registered[i];
    if (m_FallbackHeap->Contains(ptr))
        return m_FallbackHeap;
    {
        // Held just for the walk over the custom slots, so the custom allocators' Contains runs
        // under this lock.
        Mutex::AutoLock lock(m_Lock);
        for (uintptr_t slot : m_CustomSlots)
        {
            // A free-list link, which must not be used as an address.
            if (slot <= static_cast<uintptr_t>(kMemLabelCustomSlotCount))
                continue;
            BaseAllocator* custom = reinterpret_cast<BaseAllocator*>(slot);
            if (custom->Contains(ptr))
                return custom;
        }
    }
    // The member is null before InitializeDefaultAllocators and again after ShutDown.
    if (m_TempAllocator != nullptr && m_TempAllocator->Contains(ptr))
        return m_TempAllocator;
    return FindRetiredAllocator(ptr);
}

// Separate from FindAllocator because Reallocate must tell a retired owner from the fallback heap:
// a retired block is moved, not resized in place.
BaseAllocator* MemoryManager::FindRetiredAllocator(const void* ptr) const
{
    for (int i = 0; i < m_RetiredCount; ++i)
        if (m_Retired[i]->Contains(ptr))
            return m_Retired[i];
    return nullptr;
}

// Frees through whichever allocator holds the pointer. The label serves just to name the request
// if no owner is found.
void MemoryManager::FreeBySearch(void* ptr, MemLabel label)
{
    FreeBySearchFor(ptr, label, false);
}

void MemoryManager::FreeBySearchFor(void* ptr, MemLabel label, bool reportWrongLabel)
{
    if (BaseAllocator* owner = FindAllocator(ptr))
    {
        // Memory from the fallback heap was allocated before initialisation:
        // that it is freed through another label is expected.
        if (reportWrongLabel && owner != m_FallbackHeap)
            ReportWrongLabelFree(ptr, label, owner->GetName());
        // The owner frees the block even when the label was wrong, so the mistake costs a log
        // entry and not a leak.
        owner->Deallocate(ptr);
        return;
    }
    // Nothing owns it. Never hand such a pointer to the system: it may be
    // interior to a block, or not heap memory at all. After shut-down the
    // temporary stacks it came from are gone, which is not an error.
    if (IsInitialized() || !AreDefaultAllocatorsCreated())
        ReportUnownedPointer(ptr, label);
}

// On the main thread the first call also creates the built-in allocators, so it has to come before
// another thread can get a stack. A size of 0 picks the default for the thread; a thread that
// already has a stack keeps it.
void MemoryManager::ThreadInitialize(size_t size)
{
    size_t blockSize = kThreadTempAllocatorSize;
    if (Thread::IsMainThread() && !AreDefaultAllocatorsCreated())
    {
        InitializeDefaultAllocators();
        blockSize = kMainThreadTempAllocatorSize;
    }
    if (size != 0)
        blockSize = size;
    // Before initialisation or after shut-down there is no front to bind to.
    if (m_TempAllocator == nullptr || m_TempAllocator->IsAssigned())
        return;
    // The stack object comes from a heap and not from the arena, which could not take its bytes
    // back when the thread ends.
    void* place = Allocate(sizeof(StackAllocator), 16, MemLabel::Manager, kAllocateOptionNone, __FILE__, __LINE__);
    // The thread can go on without a stack: AllocateFully then serves its temporary requests from
    // TempJobAlloc.
    if (place == nullptr)
        return;
    StackAllocator* stack = new (place)
        StackAllocator(blockSize, "ALLOC_TEMP_THREAD", m_LabelTable[MemLabelNumber(MemLabel::TempJobAlloc)]);
    m_TempAllocator->ThreadInitialize(stack);
}

// On the main thread this ends the manager's normal service, so the other threads should have
// cleaned up before it.
void MemoryManager::ThreadCleanup()
{
    for (int i = 0; i < m_RegisteredCount; ++i)
        m_Registered[i]->ThreadCleanup();
    if (!Thread::IsMainThread())
    {
        if (m_TempAllocator != nullptr)
            m_TempAllocator->ThreadCleanup();
        return;
    }
    ShutDown();
}

// Takes no lock while it rewrites the tables, so no other thread may be using the manager. The
// temporary front is withdrawn and cleaned up first, while the label table still routes as it did
// when the thread's stack was allocated.
void MemoryManager::ShutDown()
{
    TempAllocator* temp = m_TempAllocator;
    // Compared first, so that shutting down another manager leaves the process's front in place.
    if (temp != nullptr && temp->GetGeneration() == TLSAllocatorDetail::g_ProcessFrontGeneration.load())
        TLSAllocatorDetail::g_ProcessFrontGeneration.store(TLSAllocatorDetail::kNoProcessFront,
                                                           std::memory_order_release);
    if (temp != nullptr)
        temp->ThreadCleanup();
    m_TempAllocator = nullptr;
    // Closes the short path of the allocation entries, which would otherwise go on taking blocks
    // from heaps about to be retired.
    for (DefaultAllocator*& heap : m_DefaultKindHeaps)
        heap = nullptr;
    m_Initialized.store(0, std::memory_order_release);
    // Not destroyed: objects that outlive the player (function statics, what
    // the process frees on its way out) still hold their blocks, and an
    // allocator destroyed with its records would leave them unfreeable.
    for (int i = 0; i < m_RegisteredCount; ++i)
    {
        // From here FindRetiredAllocator can find it, and the manager's destructor will destroy
        // it.
        m_Retired[m_RetiredCount++] = m_Registered[i];
        m_Registered[i] = nullptr;
    }
    m_RegisteredCount = 0;
    for (BaseAllocator*& entry : m_LabelTable)
        entry = m_FallbackHeap;
    // Destroyed last, when neither the member nor the label table leads to it.
    if (temp != nullptr)
        temp->~TempAllocator();
}

void MemoryManager::FrameMaintenance(bool cleanup)
{
    TempAllocatorFrameMaintenance(cleanup);
    for (int i = 0; i < m_RegisteredCount; ++i)
        m_Registered[i]->FrameMaintenance(cleanup);
}

void MemoryManager::TempAllocatorFrameMaintenance(bool cleanup)
{
    if (m_TempAllocator != nullptr)
        m_TempAllocator->FrameMaintenance(cleanup);
}

// Affects the calling thread's stack alone, and does nothing on a thread without one.
void MemoryManager::SetTempAllocatorSize(size_t size)
{
    if (m_TempAllocator == nullptr)
        return;
    if (StackAllocator* stack = m_TempAllocator->GetThreadAllocator())
        stack->Resize(size);
}

void MemoryManager::ReportOutOfMemory(size_t size, int alignment, MemLabel label, int line, const char* file)
{
    // A failed allocation made while the report is being written comes back here on the same
    // thread and is dropped. The flag is per thread, so another thread can still report its own
    // failure.
    if (t_ReportingOutOfMemory)
        return;
    t_ReportingOutOfMemory = true;
    TempString text;
    // Reserved in one go, so that the pieces appended below need no further blocks up to this
    // length.
    text.reserve(kOutOfMemoryReportCapacity);
    AppendFormat(text, "Could not allocate memory: System out of memory!\n");
    AppendFormat(text, "Trying to allocate: %zuB with %d alignment. MemoryLabel: %s\n", size, alignment,
                 GetMemLabelName(label));
    AppendFormat(text, "Allocation happend at: Line:%d in %s\n", line, file != nullptr ? file : "");
    // The lines above append text unconditionally, so an empty string shows that it could get no
    // storage.
    if (text.empty())
    {
        // No memory even for the report's text: at least the request itself.
        ConsolePrint("Could not allocate memory: System out of memory!\nTrying to allocate: %zuB with %d alignment. "
                     "MemoryLabel: %s\n",
                     size, alignment, GetMemLabelName(label));
    }
    else
    {
        PrintMemoryOverview(text);
        ConsolePrint("%s", text.c_str());
        // The file and line passed here are those of this call; the failed request's own are in
        // the text.
        ReportDebugMessage(text.c_str(), 0, __FILE__, __LINE__, kLogSeriousError, 0);
    }
    t_ReportingOutOfMemory = false;
}

// Lists the registered allocators in order of registration. The fallback heap and the temporary,
// custom and retired allocators do not appear, so before initialisation and after shut-down the
// heading stands alone.
void MemoryManager::PrintMemoryOverview(TempString& text)
{
    AppendFormat(text, "Memory overview\n\n");
    for (int i = 0; i < m_RegisteredCount; ++i)
    {
        BaseAllocator* allocator = m_Registered[i];
        AppendFormat(text, "[ %s ] used: %zuB | peak: %zuB | reserved: %zuB \n", allocator->GetName(),
                     allocator->GetAllocatedMemorySize(), allocator->GetPeakAllocatedMemorySize(),
                     allocator->GetReservedMemorySize());
    }
}
