// The allocator behind the global operator new and delete ("IOS new_delete",
// label NewDelete). It keeps no statistics. Each block carries the
// allocation header and is recorded in an address bit map, so that the size
// of a block and whether a pointer is one of its own come from its own
// records rather than from the system allocator.
#pragma once

#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/RecordedSystemHeap.h"

class IphoneNewLabelAllocator : public RecordedSystemHeap<LowLevelAllocator, false>
{
public:
    explicit IphoneNewLabelAllocator(const char* name) : RecordedSystemHeap<LowLevelAllocator, false>(name) {}
};
