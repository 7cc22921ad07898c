/*
 * Supplies the cache base classes' fallbacks for direct memory access, which log an error and
 * return null, and a copy routine that gathers a byte range block by block. Each block is locked,
 * copied from and unlocked before the next.
 */
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/CacheWriterBase.h"

#include <cstring>

#include "Runtime/Core/Log/Log.h"

CacheReaderBase::~CacheReaderBase() = default;
CacheWriterBase::~CacheWriterBase() = default;

void* CacheReaderBase::GetAddressOfMemory()
{
    ReportDebugMessage("GetAddressOfMemory called on CacheReaderBase which does not support it", 0, "", __LINE__,
                       kLogError, 0);
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ReportDebugMessage("GetAddressOfMemory called on CacheWriterBase which does not support it", 0, "", __LINE__,
                       kLogError, 0);
    return nullptr;
}

bool ReadCacheBlocks(CacheReaderBase& source, void* destination, size_t position, size_t size)
{
    // Without this, position + size - 1 would wrap around at position 0.
    if (size == 0)
        return true;
    const size_t blockSize = source.GetCacheSize();
    uint8_t* out = static_cast<uint8_t*>(destination);
    const size_t first = position / blockSize;
    const size_t last = (position + size - 1) / blockSize;
    for (size_t block = first; block <= last; ++block)
    {
        uint8_t* begin = nullptr;
        uint8_t* end = nullptr;
        const bool locked = source.LockCacheBlock(block, &begin, &end);
        const size_t blockStart = block * blockSize;
        const size_t from = position > blockStart ? position - blockStart : 0;
        // Relative to this block and possibly beyond its end. With 100-byte blocks, position 250
        // and size 100, block 2 gives bytes 50 to 100 and block 3 gives 0 to 50, written at out +
        // 50.
        const size_t wantedEnd = position + size - blockStart;
        const size_t to = wantedEnd < blockSize ? wantedEnd : blockSize;
        if (!locked || begin == nullptr || static_cast<size_t>(end - begin) < to)
        {
            // The source ended early or failed: nothing half-copied is trusted.
            source.UnlockCacheBlock(block);
            // Blocks copied before the failure stay in destination.
            return false;
        }
        std::memcpy(out + (blockStart + from - position), begin + from, to - from);
        source.UnlockCacheBlock(block);
    }
    return true;
}
