// The default heap front ("ALLOC_DEFAULT", "ALLOC_GAMEOBJECT", "ALLOC_GFX",
// "ALLOC_PROFILER"): system blocks with the allocation header, counted, and
// recorded in the address bit map so that ownership is known exactly.
//
// Counters per allocation: allocated += size, reserved += size + 23,
// bookkeeping += 23, plus the bit map's tables as they are made and freed
// and the lists of the threads that keep freed small blocks.
//
// A freed small block is kept by the freeing thread for its next request
// instead of going straight back to the system (see RecordedSystemHeap):
// the records' lock and the system allocator on every call cost several
// times the system allocator alone.
#pragma once

#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/RecordedSystemHeap.h"

template <class LowLevel>
class KovexDefaultAllocator : public RecordedSystemHeap<LowLevel, true>
{
public:
    explicit KovexDefaultAllocator(
        const char* name, bool keepsFreedBlocks = RecordedSystemHeap<LowLevel, true>::kKeepsFreedBlocksByDefault)
        : RecordedSystemHeap<LowLevel, true>(name, keepsFreedBlocks)
    {
    }
};
