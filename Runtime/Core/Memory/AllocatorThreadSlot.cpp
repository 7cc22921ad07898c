#include "Runtime/Core/Memory/AllocatorThreadSlot.h"

#include <atomic>

#include "Runtime/Core/Memory/HeapLock.h"

static_assert(AllocatorThreadSlot::kSlots == 64, "the pool is one 64-bit word");

constinit thread_local int AllocatorThreadSlot::t_Slot = AllocatorThreadSlot::kUnassigned;

namespace
{
// Bit n set: slot n belongs to a live thread.
std::atomic<uint64_t> g_TakenSlots{0};

// The watchers of the slots' ends, a list linked through them. The lock is
// held while an ending thread tells them, so that none goes away meanwhile.
constinit HeapLock g_WatchersLock;
constinit SlotEndWatcher* g_FirstWatcher = nullptr;
}

// Release ordering hands the stripe's plain values, and what the watchers
// keep for the slot, to the slot's next owner.
struct AllocatorThreadSlot::SlotReturn
{
    int slot = AllocatorThreadSlot::kShared;
    int* threadSlot = nullptr;
    ~SlotReturn()
    {
        if (slot < 0)
            return;
        TellSlotEnds(slot);
        // Frees made by later thread-exit code count on the shared stripe.
        *threadSlot = AllocatorThreadSlot::kShared;
        g_TakenSlots.fetch_and(~(uint64_t(1) << slot), std::memory_order_release);
    }
};

int AllocatorThreadSlot::Assign()
{
    uint64_t taken = g_TakenSlots.load(std::memory_order_relaxed);
    for (;;)
    {
        if (taken == ~uint64_t(0))
        {
            t_Slot = kShared;
            return kShared;
        }
        const int slot = __builtin_ctzll(~taken);
        if (g_TakenSlots.compare_exchange_weak(taken, taken | (uint64_t(1) << slot), std::memory_order_acquire,
                                               std::memory_order_relaxed))
        {
            static thread_local SlotReturn slotReturn;
            slotReturn.slot = slot;
            slotReturn.threadSlot = &t_Slot;
            t_Slot = slot;
            return slot;
        }
    }
}

void AllocatorThreadSlot::Watch(SlotEndWatcher* watcher)
{
    HeapLock::AutoLock lock(g_WatchersLock);
    watcher->m_PreviousWatcher = nullptr;
    watcher->m_NextWatcher = g_FirstWatcher;
    if (g_FirstWatcher != nullptr)
        g_FirstWatcher->m_PreviousWatcher = watcher;
    g_FirstWatcher = watcher;
}

void AllocatorThreadSlot::Unwatch(SlotEndWatcher* watcher)
{
    HeapLock::AutoLock lock(g_WatchersLock);
    if (watcher->m_PreviousWatcher != nullptr)
        watcher->m_PreviousWatcher->m_NextWatcher = watcher->m_NextWatcher;
    else if (g_FirstWatcher == watcher)
        g_FirstWatcher = watcher->m_NextWatcher;
    if (watcher->m_NextWatcher != nullptr)
        watcher->m_NextWatcher->m_PreviousWatcher = watcher->m_PreviousWatcher;
    watcher->m_PreviousWatcher = nullptr;
    watcher->m_NextWatcher = nullptr;
}

void AllocatorThreadSlot::TellSlotEnds(int slot)
{
    HeapLock::AutoLock lock(g_WatchersLock);
    for (SlotEndWatcher* watcher = g_FirstWatcher; watcher != nullptr; watcher = watcher->m_NextWatcher)
        watcher->SlotEnds(slot);
}
