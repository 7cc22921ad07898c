// A fixed byte arena handed out by a bump pointer: where the memory manager
// and its built-in allocators live, so that none of them is a heap object.
// Constant-initialised, so it is usable before any static initialiser runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

template <size_t kBytes>
class MemoryArena
{
public:
    constexpr MemoryArena() : m_Bytes{}, m_Used(0) {}

    MemoryArena(const MemoryArena&) = delete;
    MemoryArena& operator=(const MemoryArena&) = delete;

    // Overrunning the arena is a fatal trap: the set of built-in allocators
    // is fixed, so it means the arena was sized wrongly.
    void* Allocate(size_t size, size_t alignment)
    {
        const size_t start = (m_Used + alignment - 1) & ~(alignment - 1);
        if (start + size > kBytes)
        {
            fprintf(stderr, "Memory manager arena overrun: %zu of %zu bytes\n", start + size, kBytes);
            abort();
        }
        m_Used = start + size;
        return m_Bytes + start;
    }

    size_t Used() const { return m_Used; }
    static constexpr size_t Capacity() { return kBytes; }

private:
    // Cache-line aligned: the heaps placed here align their per-thread
    // stripes and shards to lines.
    alignas(64) uint8_t m_Bytes[kBytes];
    size_t m_Used;
};
