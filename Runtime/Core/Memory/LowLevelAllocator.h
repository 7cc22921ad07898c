// The system layer under the default and pool allocators. Allocators take it
// as a template parameter, so a test can put a refusing or counting layer in
// its place.
//
// On this platform the layer sits on mimalloc, loaded privately when first
// used (its malloc does not replace the process's, so everything else, peers
// in the benchmarks included, keeps the C runtime's). The C runtime's malloc
// family serves instead when mimalloc cannot be loaded, under the sanitizers
// (which must see every block), and when the engine is built with
// KOVEX_LOW_LEVEL_SYSTEM_MALLOC. The choice is made once, before the first
// block, so every block is freed by the heap that made it.
#pragma once

#include <cstddef>

struct LowLevelAllocator
{
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    // Zeroed storage for count elements; an overflowing count * size is
    // refused with "Size overflow in allocator." and null.
    static void* Calloc(size_t count, size_t size);
    // The pause between attempts at a large block the system refused.
    static void WaitBeforeRetry(double seconds);
    // "mimalloc" or "malloc": which system heap serves the layer.
    static const char* GetSystemHeapName();
};
