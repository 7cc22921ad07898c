// A small per-thread number that the heaps' counters use to pick the stripe
// only this thread writes. Up to kSlots threads hold a slot at once; a slot
// returns to the pool when its thread ends and the next thread to take it
// carries on from the values it left (only sums of stripes mean anything).
// Threads beyond kSlots, and a thread whose slot was already given back while
// it ends, share one stripe written with atomic read-modify-writes.
#pragma once

#include <cstdint>

class AllocatorThreadSlot
{
public:
    static constexpr int kSlots = 64;
    static constexpr int kShared = -1;

    // The calling thread's slot, or kShared.
    static int Current()
    {
        const int slot = t_Slot;
        if (__builtin_expect(slot != kUnassigned, 1))
            return slot;
        return Assign();
    }

private:
    static constexpr int kUnassigned = -2;

    static int Assign();

    static constinit thread_local int t_Slot;
};
