// A standard-library allocator that takes its memory from the engine's
// allocation entries under a fixed label, so that the ordered maps and sets
// of the file system count where the rest of its memory counts.
#pragma once

#include "Runtime/Core/Memory/MemoryMacros.h"

#include <cstddef>
#include <new>

template <class T, MemLabel kLabel>
class LabelledAllocator
{
public:
    typedef T value_type;

    template <class U>
    struct rebind
    {
        typedef LabelledAllocator<U, kLabel> other;
    };

    LabelledAllocator() noexcept = default;
    template <class U>
    LabelledAllocator(const LabelledAllocator<U, kLabel>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        void* memory = MallocWithLabel(count * sizeof(T), static_cast<int>(alignof(T)), kLabel, kAllocateOptionNone,
                                       __FILE__, __LINE__);
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) noexcept { FreeWithLabelNoThrow(pointer, kLabel); }

    template <class U>
    bool operator==(const LabelledAllocator<U, kLabel>&) const noexcept
    {
        return true;
    }
};
