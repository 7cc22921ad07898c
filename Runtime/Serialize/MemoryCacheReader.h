// Block sources and sinks over memory: a growable byte array read or written
// in 256-byte blocks, and a list of equal blocks (what a block writer filled).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CacheWriterBase.h"

constexpr size_t kMemoryCacheBlockSize = 256;

class MemoryCacheReader : public CacheReaderBase
{
public:
    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data) : m_Data(data) {}

    bool DirectRead(void* destination, size_t position, size_t size) override;
    bool LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return kMemoryCacheBlockSize; }
    EngineString GetPathName() const override { return EngineString("MemoryStream"); }
    size_t GetFileLength() const override { return m_Data.size(); }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Data.data()); }

    int GetLockCount() const { return m_LockCount; }

private:
    const dynamic_array<uint8_t>& m_Data;
    int m_LockCount = 0;
};

// While writing, the array is a whole number of blocks long; CompleteWriting
// cuts it to exactly the bytes written.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data) : m_Data(data) {}

    bool CompleteWriting(size_t size) override;
    bool LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return kMemoryCacheBlockSize; }
    EngineString GetPathName() const override { return EngineString("MemoryStream"); }
    size_t GetFileLength() const override { return m_Data.size(); }

    int GetLockCount() const { return m_LockCount; }

private:
    dynamic_array<uint8_t>& m_Data;
    int m_LockCount = 0;
};

// Equal blocks of blockSize bytes holding totalLength bytes in all.
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    MemoryCacherReadBlocks(uint8_t** blocks, size_t totalLength, size_t blockSize)
        : m_Blocks(blocks), m_Length(totalLength), m_BlockSize(blockSize)
    {
    }

    bool DirectRead(void* destination, size_t position, size_t size) override;
    bool LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    EngineString GetPathName() const override { return EngineString("none"); }
    size_t GetFileLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks != nullptr ? m_Blocks[0] : nullptr; }

private:
    uint8_t** m_Blocks;
    size_t m_Length;
    size_t m_BlockSize;
};
