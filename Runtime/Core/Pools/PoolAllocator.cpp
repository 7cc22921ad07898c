#include "Runtime/Core/Pools/PoolAllocator.h"
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"

#include <cstring>

namespace
{
const uint32_t kMinimumBlockSize = 8;
const uint32_t kChunkGranularity = 4096;

const uint64_t kLargestChunkSize = uint64_t(UINT32_MAX) / kChunkGranularity * kChunkGranularity;

// A multiple of 4096, at least one page, and still a 32-bit size.
uint32_t RoundUpChunkSize(uint64_t size)
{
    uint64_t rounded = (size + kChunkGranularity - 1) / kChunkGranularity * kChunkGranularity;
    if (rounded == 0)
        rounded = kChunkGranularity;
    return uint32_t(rounded < kLargestChunkSize ? rounded : kLargestChunkSize);
}

// Block sizes need not be multiples of the pointer size, so links are
// copied bytewise rather than stored through a possibly misaligned pointer.
void* ReadLink(const void* block)
{
    void* next;
    std::memcpy(&next, block, sizeof(next));
    return next;
}

void WriteLink(void* block, void* next)
{
    std::memcpy(block, &next, sizeof(next));
}
}

PoolAllocator::PoolAllocator(uint32_t blockSize, uint32_t chunkSize, MemLabel label, int alignment, const char* name)
    : m_BlockSize(blockSize < kMinimumBlockSize ? kMinimumBlockSize : blockSize),
      m_ChunkSize(RoundUpChunkSize(chunkSize)), m_BlocksPerChunk(0), m_Alignment(alignment), m_Label(label),
      m_Name(name != nullptr ? name : ""), m_Chunks(label)
{
    // A block bigger than the chunk would give chunks of no blocks.
    if (m_ChunkSize < m_BlockSize)
        m_ChunkSize = RoundUpChunkSize(m_BlockSize);
    m_BlocksPerChunk = m_ChunkSize / m_BlockSize;
}

PoolAllocator::~PoolAllocator()
{
    for (void* chunk : m_Chunks)
        FreeWithLabel(chunk, m_Label);
}

void* PoolAllocator::Allocate(size_t size)
{
    if (size > m_BlockSize)
    {
        ReportDebugMessage(FormatString("requested larger amount than block size! requested: %d, "
                                        "blocksize: %d",
                                        int(size), int(m_BlockSize))
                               .c_str(),
                           0, __FILE__, __LINE__, kLogError, 0);
        return nullptr;
    }
    if (m_FreeHead == nullptr && !AddChunk())
        return nullptr;
    void* block = m_FreeHead;
    m_FreeHead = ReadLink(block);
    return block;
}

void PoolAllocator::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    WriteLink(block, m_FreeHead);
    m_FreeHead = block;
}

bool PoolAllocator::AddChunk()
{
    char* chunk = static_cast<char*>(MallocWithLabelAligned(m_ChunkSize, m_Label, m_Alignment, __FILE__, __LINE__));
    if (chunk == nullptr || m_Chunks.emplace_back(chunk) == nullptr)
    {
        FreeWithLabel(chunk, m_Label);
        ReportDebugMessage("out of memory!", 0, __FILE__, __LINE__, kLogError, 0);
        return false;
    }

    // Blocks link in address order; the last one links to what was free
    // before, and the chunk's first block becomes the head.
    for (uint32_t i = 0; i + 1 < m_BlocksPerChunk; ++i)
        WriteLink(chunk + size_t(i) * m_BlockSize, chunk + size_t(i + 1) * m_BlockSize);
    WriteLink(chunk + size_t(m_BlocksPerChunk - 1) * m_BlockSize, m_FreeHead);
    m_FreeHead = chunk;
    return true;
}
