// The block sink under a CachedWriter: equal-sized blocks handed out one at a
// time, in order, and a final call with the size actually written.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Strings/EngineString.h"

class CacheWriterBase
{
public:
    virtual ~CacheWriterBase();

    // Called once at the end with the number of bytes written.
    virtual bool CompleteWriting(size_t size) = 0;
    // False when the sink cannot provide the block (out of memory).
    virtual bool LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    virtual size_t GetCacheSize() const = 0;
    virtual EngineString GetPathName() const = 0;
    virtual size_t GetFileLength() const = 0;
    // The base version reports that it is unsupported and answers null.
    virtual void* GetAddressOfMemory();
};
