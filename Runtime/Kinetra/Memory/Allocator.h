// The one allocation interface of the evaluation core. Every record the core
// creates (value arrays, clip caches, controller memories, workspaces) takes
// its memory from an Allocator passed in, so the same creation code serves
// the engine heap, chained arenas and a caller's fixed buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/MemLabel.h"

namespace kinetra::memory
{
class Allocator
{
public:
    // A block of `size` bytes at a multiple of `align` (a power of two), or
    // null when there is no room.
    virtual void* Allocate(size_t size, size_t align) = 0;
    // Gives a block back; null is ignored.
    virtual void Deallocate(void* pointer) = 0;

protected:
    ~Allocator() = default;
};

// Carves blocks front to back out of one buffer the caller owns; never grows
// and never reuses a block. Restoring a compacted record uses one.
class InPlaceAllocator final : public Allocator
{
public:
    InPlaceAllocator(void* buffer, size_t size);

    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void*) override {}

    size_t GetUsedSize() const { return size_t(m_Position - m_Start); }

private:
    uint64_t m_Position;
    uint64_t m_Start;
    uint64_t m_Size;
};

// Forwards to the engine heap under one memory label.
class KinetraAllocator final : public Allocator
{
public:
    explicit KinetraAllocator(MemLabel label = MemLabel::Animation) : m_Label(label) {}

    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void* pointer) override;

private:
    MemLabel m_Label;
};
}
