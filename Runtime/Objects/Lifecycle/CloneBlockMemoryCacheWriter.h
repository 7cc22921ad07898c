// The in-memory sink object cloning serializes each source into: a list of
// fixed 256-byte blocks that grows as the writer asks for blocks and is cut
// back to the bytes written when writing completes. One writer serves every
// object of a clone operation, so its blocks are reused from one object to
// the next instead of being allocated again.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/CacheWriterBase.h"

class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    static constexpr size_t kBlockSize = 256;

    explicit BlockMemoryCacheWriter(MemLabel label);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    bool CompleteWriting(size_t size) override;
    bool LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return kBlockSize; }
    EngineString GetPathName() const override { return EngineString("MemoryStream"); }
    size_t GetFileLength() const override { return m_Size; }

    // The blocks as a reader over memory blocks takes them.
    uint8_t** GetBlocks() { return m_Blocks.data(); }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    size_t GetBlockCapacity() const { return m_Blocks.capacity(); }
    int GetLockCount() const { return m_LockCount; }

private:
    // Grows or cuts the list to count blocks; never shrinks its capacity.
    bool ResizeBlocks(size_t count);

    MemLabel m_Label;
    size_t m_Size = 0;
    int m_LockCount = 0;
    dynamic_array<uint8_t*> m_Blocks;
};
