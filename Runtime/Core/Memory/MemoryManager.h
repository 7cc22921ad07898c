// The single object behind the allocation entries. It exists before any
// other engine code runs (static initialisers allocate), routes each request
// by its label to one of a small set of allocators, gives every engine thread
// its own temporary stack allocator, and produces the out-of-memory report
// and the memory overview.
//
// Lifecycle: uninitialised (only the fallback heap serves) -> initialised
// (after the main thread's first ThreadInitialize) -> shut down (after the
// main thread's ThreadCleanup; the fallback heap serves again, and the
// allocators of the initialised state only take back the blocks they handed
// out). The manager itself is never destroyed.
//
// Nothing of the manager lives on the heap: it and its built-in allocators
// are placed in a static arena.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Core/Memory/MemoryArena.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Core/Threads/Mutex.h"

class BaseAllocator;
class StackAllocator;
template <class Inner>
class TLSAllocator;
template <class LowLevel>
class DynamicHeapAllocator;
template <class LowLevel>
class KovexDefaultAllocator;
struct LowLevelAllocator;

class MemoryManager
{
public:
    static constexpr size_t kStaticArenaSize = 57344;
    static constexpr int kMaxRegisteredAllocators = 16;
    static constexpr size_t kMainThreadTempAllocatorSize = 1048576;
    static constexpr size_t kThreadTempAllocatorSize = 65536;
    static constexpr uint32_t kFallbackPoolSize = 0x100000;
    static constexpr int kTempJobBlockSize = 0x40000;
    static constexpr int kTempJobMaxBlockCount = 64;
    // Headroom the overflow check keeps below the top of the address space.
    static constexpr size_t kOverflowMargin = 65536;
    static constexpr int kMaxAlignment = 1 << 30;

    typedef MemoryArena<kStaticArenaSize> Arena;

    // Builds a manager at the start of an empty arena; its built-in
    // allocators follow it there. The process's manager is GetMemoryManager.
    static MemoryManager* CreateInArena(Arena& arena);
    // Only for managers made with CreateInArena outside the process's one:
    // tears down the fallback heap (after ThreadCleanup on the main thread).
    ~MemoryManager();

    MemoryManager(const MemoryManager&) = delete;
    MemoryManager& operator=(const MemoryManager&) = delete;

    // Inline for the common request (see IsCommonRequest), which needs none
    // of the full path's checks.
    void* Allocate(size_t size, int alignment, MemLabel label, uint32_t options, const char* file, int line)
    {
        if (__builtin_expect(!IsCommonRequest(size, alignment, label), 0))
            return AllocateFully(size, alignment, label, options, file, line);
        if (void* ptr = m_LabelTable[MemLabelNumber(label)]->Allocate(size, 16))
            return ptr;
        return FailedAllocation(size, 16, label, options, file, line);
    }
    void* Reallocate(void* ptr, size_t size, int alignment, MemLabel label, uint32_t options, const char* file,
                     int line);
    void Deallocate(void* ptr, MemLabel label)
    {
        if (__builtin_expect(ptr == nullptr || !IsCommonLabel(label), 0))
            return DeallocateFully(ptr, label);
        if (!m_LabelTable[MemLabelNumber(label)]->TryDeallocate(ptr))
            FreeBySearchFor(ptr, label, true);
    }

    // The allocator serving a label: the table entry for 0-120, a custom
    // slot's allocator (or null) above.
    BaseAllocator* GetAllocator(MemLabel label) const;

    void InitializeDefaultAllocators();
    // Gives the calling thread its temporary stack allocator; size 0 is the
    // default (1 MiB on the main thread's first call, else 64 KiB).
    void ThreadInitialize(size_t size = 0);
    // Releases the calling thread's temporary allocator; on the main thread
    // it shuts the manager down.
    void ThreadCleanup();
    // Once per frame: the temp allocator, then every registered allocator.
    void FrameMaintenance(bool cleanup);
    // Only the calling thread's temp allocator (the loading thread's frames).
    void TempAllocatorFrameMaintenance(bool cleanup);
    void SetTempAllocatorSize(size_t size);

    void ReportOutOfMemory(size_t size, int alignment, MemLabel label, int line, const char* file);
    void PrintMemoryOverview(TempString& text);

    // The allocator that owns a pointer, asked in order: the registered
    // allocators assigned to this thread, the fallback heap, the custom slots,
    // the temp allocator. Null when none does.
    BaseAllocator* FindAllocator(const void* ptr);
    // Frees a pointer through whichever allocator owns it.
    void FreeBySearch(void* ptr, MemLabel label);

    bool IsInitialized() const { return m_Initialized.load(std::memory_order_relaxed) != 0; }
    bool AreDefaultAllocatorsCreated() const { return m_DefaultsCreated.load(std::memory_order_relaxed) != 0; }
    int GetRegisteredAllocatorCount() const { return m_RegisteredCount; }
    BaseAllocator* GetRegisteredAllocator(int index) const { return m_Registered[index]; }
    BaseAllocator* GetFallbackHeap() const;
    TLSAllocator<StackAllocator>* GetTempAllocator() const { return m_TempAllocator; }

    typedef KovexDefaultAllocator<LowLevelAllocator> DefaultKindHeap;
    // The heap serving a numbered label (0 to kMemLabelCount - 1) when it is
    // one of the default kind and the manager is initialised, else null: the
    // entries serve such a label's kept blocks without a call.
    DefaultKindHeap* GetDefaultKindHeap(MemLabel label) const
    {
        return IsInitialized() ? m_DefaultKindHeaps[MemLabelNumber(label)] : nullptr;
    }

private:
    explicit MemoryManager(Arena& arena);

    template <class T, class... Args>
    T* PlaceInArena(Args&&... args);
    void RegisterAllocator(BaseAllocator* allocator);
    // Validates and rounds the alignment and refuses overflowing sizes
    // (reported); false when the request cannot be served.
    static bool PrepareRequest(size_t& size, int& alignment)
    {
        if (size == 0)
            size = 1;
        if (__builtin_expect(alignment <= 0 || alignment > kMaxAlignment, 0))
            return RefuseAlignment(alignment);
        const int requested = alignment;
        alignment = ((alignment - 1) | 15) + 1;
        if (__builtin_expect((alignment & (alignment - 1)) != 0, 0))
            return RefuseAlignment(requested);
        if (__builtin_expect(static_cast<size_t>(alignment) + kOverflowMargin > SIZE_MAX - size, 0))
            return RefuseOverflow();
        return true;
    }
    // After initialisation, a numbered label other than TempAlloc (whose
    // requests may move to TempJobAlloc): its table entry serves it.
    bool IsCommonLabel(MemLabel label) const
    {
        return static_cast<uint32_t>(MemLabelNumber(label)) < static_cast<uint32_t>(kMemLabelCount) &&
               label != MemLabel::TempAlloc && IsInitialized();
    }
    // A common label, 1 byte to half the address space (no overflow) and an
    // alignment of 1 to 16 (served as 16).
    bool IsCommonRequest(size_t size, int alignment, MemLabel label) const
    {
        return size - 1 < SIZE_MAX / 2 && static_cast<uint32_t>(alignment - 1) < 16u && IsCommonLabel(label);
    }
    void* AllocateFully(size_t size, int alignment, MemLabel label, uint32_t options, const char* file, int line);
    void DeallocateFully(void* ptr, MemLabel label);
    static bool RefuseAlignment(int alignment);
    static bool RefuseOverflow();
    // The allocator a label selects after initialisation; null (reported)
    // for labels outside the numbering and empty custom slots.
    BaseAllocator* RoutedAllocator(MemLabel label) const
    {
        const int32_t number = MemLabelNumber(label);
        if (__builtin_expect(number >= 0 && number < kMemLabelCount, 1))
            return m_LabelTable[number];
        return RoutedCustomAllocator(label);
    }
    BaseAllocator* RoutedCustomAllocator(MemLabel label) const;
    void* FailedAllocation(size_t size, int alignment, MemLabel label, uint32_t options, const char* file, int line);
    void FreeBySearchFor(void* ptr, MemLabel label, bool reportWrongLabel);
    BaseAllocator* FindRetiredAllocator(const void* ptr) const;
    void ShutDown();

    int32_t m_RegisteredCount;
    std::atomic<uint8_t> m_DefaultsCreated;
    std::atomic<uint8_t> m_Initialized;
    TLSAllocator<StackAllocator>* m_TempAllocator;
    DynamicHeapAllocator<LowLevelAllocator>* m_FallbackHeap;
    BaseAllocator* m_Registered[kMaxRegisteredAllocators];
    // The registered allocators after shut-down: they serve no requests but
    // still own the blocks that outlive the player, so that a late free
    // returns such a block instead of losing it.
    BaseAllocator* m_Retired[kMaxRegisteredAllocators];
    int32_t m_RetiredCount;
    Mutex m_Lock;
    // Slot i serves label 121 + i: 512 or less is a free slot holding the
    // next free one, a larger value an allocator pointer.
    uintptr_t m_CustomSlots[kMemLabelCustomSlotCount];
    int32_t m_FreeSlotHead;
    BaseAllocator* m_LabelTable[kMemLabelCount];
    // Entry n is m_LabelTable[n] when that is a heap of the default kind,
    // else null; all null outside the initialised state.
    DefaultKindHeap* m_DefaultKindHeaps[kMemLabelCount];
    Arena* m_Arena;
};

namespace MemoryManagerDetail
{
extern std::atomic<MemoryManager*> g_ProcessManager;
MemoryManager& CreateProcessManager();
}

// The process's manager, made in its static arena on the first call (during
// static initialisation, on the main thread).
inline MemoryManager& GetMemoryManager()
{
    MemoryManager* manager = MemoryManagerDetail::g_ProcessManager.load(std::memory_order_acquire);
    return __builtin_expect(manager != nullptr, 1) ? *manager : MemoryManagerDetail::CreateProcessManager();
}
