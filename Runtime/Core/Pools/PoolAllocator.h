// Fixed-size blocks carved from chunks of a multiple of 4 KiB. A free block's
// first word links to the next free block, so the pool needs no bookkeeping
// beside its chunk list. Not thread-safe: one thread, or the owner's lock.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Memory/MemLabel.h"

#include <cstddef>
#include <cstdint>

class PoolAllocator
{
public:
    // The block size is at least 8 (a free block holds a link); the chunk
    // size is rounded up to a multiple of 4096. The name, kept as given
    // (a literal), says whose blocks these are.
    PoolAllocator(uint32_t blockSize, uint32_t chunkSize, MemLabel label, int alignment = 16, const char* name = "");
    // Frees every chunk: all blocks become invalid at once.
    ~PoolAllocator();

    PoolAllocator(const PoolAllocator&) = delete;
    PoolAllocator& operator=(const PoolAllocator&) = delete;

    // A block, or null (reported) when size exceeds the block size or no
    // chunk could be had.
    void* Allocate(size_t size);
    void* Allocate() { return Allocate(m_BlockSize); }
    // Gives a block back; null is ignored. The block must come from this pool.
    void Deallocate(void* block);

    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetChunkSize() const { return m_ChunkSize; }
    uint32_t GetBlocksPerChunk() const { return m_BlocksPerChunk; }
    size_t GetChunkCount() const { return m_Chunks.size(); }
    MemLabel GetMemLabel() const { return m_Label; }
    const char* GetName() const { return m_Name; }

private:
    bool AddChunk();

    uint32_t m_BlockSize;
    uint32_t m_ChunkSize;
    uint32_t m_BlocksPerChunk;
    int m_Alignment;
    MemLabel m_Label;
    const char* m_Name;
    void* m_FreeHead = nullptr;    // first free block; each links to the next
    dynamic_array<void*> m_Chunks; // on the pool's label
};

// Enters a pool in the engine's pool list: the registry's cleanup pass then
// destroys it and frees it under PoolAlloc, so it must have been made with
// KOVEX_NEW(PoolAllocator, MemLabel::PoolAlloc).
void RegisterPoolAllocator(PoolAllocator* pool);
