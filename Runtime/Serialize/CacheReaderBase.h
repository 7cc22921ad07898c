// The block source under a CachedReader: the data seen as equal-sized cache
// blocks (the last one may be shorter), one of which the reader keeps locked
// at a time, plus a direct path for long reads that bypasses the blocks.
//
// A source that cannot deliver a block or a direct read (a failed file read)
// answers false; the reader then treats the data as unreadable instead of
// handing on whatever the buffer held.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Strings/EngineString.h"

class CacheReaderBase
{
public:
    virtual ~CacheReaderBase();

    // Copies size bytes at an absolute position.
    virtual bool DirectRead(void* destination, size_t position, size_t size) = 0;
    // Makes the block resident and answers its bytes; a block at or past the
    // end answers an empty range.
    virtual bool LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    // A name for messages.
    virtual EngineString GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // The whole source when it lies in one piece of memory; the base version
    // reports that it is unsupported and answers null.
    virtual void* GetAddressOfMemory();
};

// Copies [position, position + size) block by block through any source.
bool ReadCacheBlocks(CacheReaderBase& source, void* destination, size_t position, size_t size);
