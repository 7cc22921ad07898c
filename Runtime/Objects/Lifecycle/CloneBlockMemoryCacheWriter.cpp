#include "Runtime/Objects/Lifecycle/CloneBlockMemoryCacheWriter.h"

#include "Runtime/Core/Memory/MemoryMacros.h"

namespace
{
constexpr size_t kInitialBlockSlots = 256;
constexpr int kBlockAlignment = 16;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabel label) : m_Label(label), m_Blocks(label)
{
    m_Blocks.reserve(kInitialBlockSlots);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    ResizeBlocks(0);
}

bool BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    while (m_Blocks.size() > count)
    {
        KOVEX_FREE(m_Label, m_Blocks.back());
        m_Blocks.pop_back();
    }
    if (count > m_Blocks.capacity())
    {
        const size_t doubled = m_Blocks.capacity() * 2;
        if (!m_Blocks.reserve(doubled > count ? doubled : count))
            return false;
    }
    while (m_Blocks.size() < count)
    {
        uint8_t* block = static_cast<uint8_t*>(
            MallocWithLabel(kBlockSize, kBlockAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (block == nullptr)
            return false;
        m_Blocks.push_back(block);
    }
    return true;
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Size = size;
    return ResizeBlocks(size / kBlockSize + 1);
}

bool BlockMemoryCacheWriter::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    if (block >= m_Blocks.size() && !ResizeBlocks(block + 1))
    {
        *begin = *end = nullptr;
        return false;
    }
    *begin = m_Blocks[block];
    *end = *begin + kBlockSize;
    ++m_LockCount;
    return true;
}

void BlockMemoryCacheWriter::UnlockCacheBlock(size_t)
{
    --m_LockCount;
}
