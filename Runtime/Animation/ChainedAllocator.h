// The memory a clip's compiled muscle clip lives in: a chain of blocks
// handed out front to back and freed only all together. Reading a clip
// reserves one block of the stored size first, so a clip whose size is
// right lands in one block.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Kinetra/Memory/Allocator.h"

namespace kinetra::memory
{
class ChainedAllocator final : public Allocator
{
public:
    static constexpr size_t kDefaultBlockSize = 4096;
    explicit ChainedAllocator(size_t blockSize = kDefaultBlockSize) : m_BlockSize(blockSize) {}
    ~ChainedAllocator() { Release(); }
    ChainedAllocator(const ChainedAllocator&) = delete;
    ChainedAllocator& operator=(const ChainedAllocator&) = delete;

    // Null when a block cannot be had; the chain is then as it was.
    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void*) override {}
    // Opens a block of n bytes as the current one (nothing for 0).
    void Reserve(size_t n);
    // Frees every block.
    void Release();

    size_t GetBlockCount() const;

private:
    struct BlockHeader
    {
        BlockHeader* next;
        uint8_t* dataStart;
        size_t capacity;
    };
    BlockHeader* NewBlock(size_t capacity);

    BlockHeader* m_First = nullptr;
    BlockHeader* m_Current = nullptr;
    uint8_t* m_Cursor = nullptr;
    size_t m_BlockSize;
};
}
