// A standard-library allocator that allocates under a fixed memory label, so
// the engine's maps, sets and tables count under their owners' labels.
#pragma once

#include <cstddef>
#include <new>

#include "Runtime/Core/Memory/MemoryMacros.h"

// Holds no state: the label is part of the type, so containers with different labels are different
// types.
template <class T, MemLabel kLabel>
struct LabelAllocator
{
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;

    // Must be spelled out, because the standard's default rebind handles only templates whose
    // parameters are all types, and kLabel is a value.
    template <class U>
    struct rebind
    {
        typedef LabelAllocator<U, kLabel> other;
    };

    LabelAllocator() noexcept = default;
    template <class U>
    LabelAllocator(const LabelAllocator<U, kLabel>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        // Alignment is at least 16: a type aligned to 8 gets 16, one aligned to 32 gets 32.
        void* memory = MallocWithLabel(count * sizeof(T), alignof(T) > 16 ? alignof(T) : 16, kLabel,
                                       kAllocateOptionNone, __FILE__, __LINE__);
        // Containers use the result unchecked, so failure has to be thrown.
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }
    void deallocate(T* pointer, size_t) noexcept { FreeWithLabelNoThrow(pointer, kLabel); }
    size_t max_size() const noexcept { return size_t(-1) / sizeof(T); }

    template <class U, class... Args>
    void construct(U* pointer, Args&&... args)
    {
        ::new (static_cast<void*>(pointer)) U(std::forward<Args>(args)...);
    }
    template <class U>
    void destroy(U* pointer)
    {
        pointer->~U();
    }

    // Always equal, so a container may free or take over memory obtained through another instance
    // with the same label.
    template <class U>
    bool operator==(const LabelAllocator<U, kLabel>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const LabelAllocator<U, kLabel>&) const noexcept
    {
        return false;
    }
};
