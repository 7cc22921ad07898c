// The system layer under the default and pool allocators: the C runtime's
// malloc family. Allocators take it as a template parameter, so a test can
// put a refusing or counting layer in its place.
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
};
