// The allocation entries through which all engine code allocates and frees.
// Every request names its memory label; the memory manager routes it to the
// allocator serving that label. The caller frees with the label it allocated
// under.
//
// Contract the manager applies to every request:
//   - a size of 0 is served as 1 byte;
//   - the alignment is rounded up to a multiple of 16;
//   - a size so large that size + alignment + 64 KiB would overflow is refused
//     with "Overflow in memory allocator" and null;
//   - a failed allocation is reported with the out-of-memory report unless
//     kAllocateOptionReturnNullIfOutOfMemory is set; null is returned either way;
//   - FreeWithLabel(nullptr, ...) does nothing; ReallocWithLabel of null
//     allocates, and to size 0 frees and returns null.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"

// Allocation options (bit flags).
enum : uint32_t
{
    kAllocateOptionNone = 0,
    // Failure is expected: return null without the out-of-memory report.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

constexpr int kDefaultMemoryAlignment = 16;

namespace MemoryEntryDetail
{
// The full paths through the memory manager.
void* AllocateThroughManager(size_t size, int alignment, MemLabel label, uint32_t options, const char* file, int line);
void DeallocateThroughManager(void* ptr, MemLabel label);

// A TempAlloc request that the calling thread's stack allocator can serve in
// its block, and a TempAlloc free of its top allocation, are served inline:
// they are what the manager would do, and temporary memory is meant to cost
// a pointer bump. Everything else (no stack allocator on this thread, a size
// of 0, an alignment above 16, overflow, a free out of order) takes the full
// path.
inline void* TryTempInBlock(size_t size, int alignment, MemLabel label)
{
    if (label != MemLabel::TempAlloc || alignment <= 0 || alignment > 16)
        return nullptr;
    StackAllocator* stack = static_cast<StackAllocator*>(TLSAllocatorDetail::ProcessThreadAllocator());
    return stack != nullptr ? stack->AllocateInBlock(size, 16) : nullptr;
}

inline bool TryTempFreeTop(void* ptr, MemLabel label)
{
    if (label != MemLabel::TempAlloc)
        return false;
    StackAllocator* stack = static_cast<StackAllocator*>(TLSAllocatorDetail::ProcessThreadAllocator());
    return stack != nullptr && stack->TryDeallocateTop(ptr);
}
}

inline void* MallocWithLabel(size_t size, int alignment, MemLabel label, uint32_t options, const char* file, int line)
{
    if (void* ptr = MemoryEntryDetail::TryTempInBlock(size, alignment, label))
        return ptr;
    return MemoryEntryDetail::AllocateThroughManager(size, alignment, label, options, file, line);
}

inline void* MallocWithLabelAligned(size_t size, MemLabel label, int alignment, const char* file, int line)
{
    if (void* ptr = MemoryEntryDetail::TryTempInBlock(size, alignment, label))
        return ptr;
    return MemoryEntryDetail::AllocateThroughManager(size, alignment, label, kAllocateOptionNone, file, line);
}

void* ReallocWithLabel(void* ptr, size_t size, int alignment, MemLabel label, uint32_t options, const char* file,
                       int line);

inline void FreeWithLabel(void* ptr, MemLabel label)
{
    if (MemoryEntryDetail::TryTempFreeTop(ptr, label))
        return;
    MemoryEntryDetail::DeallocateThroughManager(ptr, label);
}

// The same as FreeWithLabel, for clean-up that runs while a constructor's
// exception propagates.
inline void FreeWithLabelNoThrow(void* ptr, MemLabel label) noexcept
{
    FreeWithLabel(ptr, label);
}

#define KOVEX_MALLOC(label, size)                                                                                      \
    MallocWithLabel((size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define KOVEX_MALLOC_ALIGNED(label, size, alignment)                                                                   \
    MallocWithLabelAligned((size), (label), (alignment), __FILE__, __LINE__)
// For requests that may fail without it being an error.
#define KOVEX_MALLOC_NULL(label, size)                                                                                 \
    MallocWithLabel((size), kDefaultMemoryAlignment, (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__,        \
                    __LINE__)
#define KOVEX_REALLOC(label, ptr, size)                                                                                \
    ReallocWithLabel((ptr), (size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define KOVEX_REALLOC_ALIGNED(label, ptr, size, alignment)                                                             \
    ReallocWithLabel((ptr), (size), (alignment), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define KOVEX_FREE(label, ptr) FreeWithLabel((ptr), (label))

// Construct and destroy objects under a label:
//   Foo* foo = KOVEX_NEW(Foo, MemLabel::Default)(1, 2);
//   KOVEX_DELETE(foo, MemLabel::Default);
// A failed allocation yields null and constructs nothing. A type name with
// commas needs an alias first.
struct KovexNewArgs
{
    MemLabel label;
    int alignment;
    const char* file;
    int line;
};

// Non-throwing, so a null result skips the constructor and the expression is null.
inline void* operator new(std::size_t size, const KovexNewArgs& args) noexcept
{
    return MallocWithLabelAligned(size, args.label, args.alignment, args.file, args.line);
}
// Runs only when the constructor throws.
inline void operator delete(void* ptr, const KovexNewArgs& args) noexcept
{
    FreeWithLabelNoThrow(ptr, args.label);
}

#define KOVEX_NEW(T, label) new (KovexNewArgs{(label), static_cast<int>(alignof(T)), __FILE__, __LINE__}) T
#define KOVEX_NEW_ALIGNED(T, label, alignment) new (KovexNewArgs{(label), (alignment), __FILE__, __LINE__}) T

template <class T>
void DeleteWithLabel(T* ptr, MemLabel label)
{
    if (ptr == nullptr)
        return;
    // A base pointer of a polymorphic object need not be where its block starts.
    void* block;
    if constexpr (std::is_polymorphic_v<T>)
        block = const_cast<void*>(dynamic_cast<const volatile void*>(ptr));
    else
        block = const_cast<void*>(static_cast<const volatile void*>(ptr));
    ptr->~T();
    FreeWithLabel(block, label);
}

#define KOVEX_DELETE(ptr, label) DeleteWithLabel((ptr), (label))
