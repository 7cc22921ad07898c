// The global operator new and delete of programs that are the engine: every
// C++ allocation goes through the memory manager under label NewDelete with
// 16-byte alignment. Every form is replaced, sized and aligned ones
// included, so that no block of ours ever reaches another runtime's delete.
#include <cstddef>
#include <new>

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
constexpr const char* kNewFile = "Overloaded New";
constexpr const char* kNewArrayFile = "Overloaded New[]";

int AlignmentOf(std::align_val_t alignment)
{
    const size_t value = static_cast<size_t>(alignment);
    return value < kDefaultMemoryAlignment ? kDefaultMemoryAlignment : static_cast<int>(value);
}

// The manager has reported the failure already. A throwing operator new may
// not return null (the compiler constructs through the result), so it throws.
void* Checked(void* ptr)
{
    if (ptr == nullptr)
        throw std::bad_alloc();
    return ptr;
}
}

// Anchor for programs that must be sure these operators are linked in.
extern "C" int KovexGlobalNewDeleteLinked()
{
    return 1;
}

void* operator new(size_t size)
{
    return Checked(MallocWithLabel(size == 0 ? 4 : size, kDefaultMemoryAlignment, MemLabel::NewDelete,
                                   kAllocateOptionNone, kNewFile, 0));
}

void* operator new[](size_t size)
{
    return Checked(MallocWithLabel(size == 0 ? 4 : size, kDefaultMemoryAlignment, MemLabel::NewDelete,
                                   kAllocateOptionNone, kNewArrayFile, 0));
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return MallocWithLabel(size, kDefaultMemoryAlignment, MemLabel::NewDelete, kAllocateOptionNone, kNewFile, 0);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return MallocWithLabel(size, kDefaultMemoryAlignment, MemLabel::NewDelete, kAllocateOptionNone, kNewArrayFile, 0);
}

void* operator new(size_t size, std::align_val_t alignment)
{
    return Checked(MallocWithLabel(size == 0 ? 4 : size, AlignmentOf(alignment), MemLabel::NewDelete,
                                   kAllocateOptionNone, kNewFile, 0));
}

void* operator new[](size_t size, std::align_val_t alignment)
{
    return Checked(MallocWithLabel(size == 0 ? 4 : size, AlignmentOf(alignment), MemLabel::NewDelete,
                                   kAllocateOptionNone, kNewArrayFile, 0));
}

void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return MallocWithLabel(size, AlignmentOf(alignment), MemLabel::NewDelete, kAllocateOptionNone, kNewFile, 0);
}

void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept
{
    return MallocWithLabel(size, AlignmentOf(alignment), MemLabel::NewDelete, kAllocateOptionNone, kNewArrayFile, 0);
}

void operator delete(void* ptr) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete[](void* ptr) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete(void* ptr, size_t) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete[](void* ptr, size_t) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete(void* ptr, std::align_val_t) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete[](void* ptr, std::align_val_t) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    FreeWithLabelNoThrow(ptr, MemLabel::NewDelete);
}
