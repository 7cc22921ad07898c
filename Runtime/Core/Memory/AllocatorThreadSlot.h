// A small per-thread number that the heaps' counters use to pick the stripe
// only this thread writes. Up to kSlots threads hold a slot at once; a slot
// returns to the pool when its thread ends and the next thread to take it
// carries on from the values it left (only sums of stripes mean anything).
// Threads beyond kSlots, and a thread whose slot was already given back while
// it ends, share one stripe written with atomic read-modify-writes.
//
// What a heap keeps for a slot's thread must go back when that thread ends,
// whether or not it cleaned up (threads that the engine did not start never
// do): a heap that keeps per-slot state watches the slots' ends
// (SlotEndWatcher), and an ending thread tells every watcher before its slot
// goes back to the pool.
#pragma once

#include <cstdint>

class SlotEndWatcher
{
public:
    // Called on the ending thread, which still holds the slot: the watcher
    // gives back what it keeps for the slot.
    virtual void SlotEnds(int slot) = 0;

protected:
    ~SlotEndWatcher() = default;

private:
    friend class AllocatorThreadSlot;
    SlotEndWatcher* m_PreviousWatcher = nullptr;
    SlotEndWatcher* m_NextWatcher = nullptr;
};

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

    // The calling thread's slot without taking one: negative when it has
    // none yet, or only the shared stripe. For paths that must not call.
    static int CurrentIfAssigned() { return t_Slot; }

    // A watcher is told of every slot's end from Watch until Unwatch: a
    // heap watches once it is whole and stops before it is taken apart.
    static void Watch(SlotEndWatcher* watcher);
    static void Unwatch(SlotEndWatcher* watcher);

private:
    static constexpr int kUnassigned = -2;

    // Gives the slot back when its thread ends.
    struct SlotReturn;

    static int Assign();
    static void TellSlotEnds(int slot);

    static constinit thread_local int t_Slot;
};
