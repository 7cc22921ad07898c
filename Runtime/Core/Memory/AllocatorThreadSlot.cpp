#include "Runtime/Core/Memory/AllocatorThreadSlot.h"

#include <atomic>

static_assert(AllocatorThreadSlot::kSlots == 64, "the pool is one 64-bit word");

constinit thread_local int AllocatorThreadSlot::t_Slot = AllocatorThreadSlot::kUnassigned;

namespace
{
// Bit n set: slot n belongs to a live thread.
std::atomic<uint64_t> g_TakenSlots{0};

// Gives the slot back when its thread ends. Release ordering hands the
// stripe's plain values to the slot's next owner.
struct SlotReturn
{
    int slot = AllocatorThreadSlot::kShared;
    int* threadSlot = nullptr;
    ~SlotReturn()
    {
        if (slot < 0)
            return;
        // Frees made by later thread-exit code count on the shared stripe.
        *threadSlot = AllocatorThreadSlot::kShared;
        g_TakenSlots.fetch_and(~(uint64_t(1) << slot), std::memory_order_release);
    }
};
}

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
