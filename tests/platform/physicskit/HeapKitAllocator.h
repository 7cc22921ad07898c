// A kit allocator over the C heap, for tests that start the kit's objects
// with a foundation of their own.
#pragma once

#include <cstdlib>

#include "platform/physicskit/Foundation.h"

class HeapKitAllocator : public physicskit::AllocatorCallback {
public:
    void* Allocate(size_t size, const char*, const char*, int) override {
        return std::aligned_alloc(16, (size + 15) & ~size_t(15));
    }
    void Deallocate(void* ptr) override { std::free(ptr); }
};
