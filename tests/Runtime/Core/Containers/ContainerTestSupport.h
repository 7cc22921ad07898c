// What the container tests ask of the memory manager about a block.
#pragma once

#include <ostream>
#include <string>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Strings/EngineString.h"

// Failure messages show engine strings as text.
template <MemLabel L>
void PrintTo(const BasicEngineString<L>& text, std::ostream* out)
{
    *out << '"' << text.view() << '"';
}

inline std::string OwnerOf(const void* ptr)
{
    BaseAllocator* owner = GetMemoryManager().FindAllocator(ptr);
    return owner != nullptr ? owner->GetName() : "none";
}

inline size_t BlockSizeOf(const void* ptr)
{
    BaseAllocator* owner = GetMemoryManager().FindAllocator(ptr);
    return owner != nullptr ? owner->GetPtrSize(ptr) : 0;
}
