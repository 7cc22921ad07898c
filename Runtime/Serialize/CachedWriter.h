// The write cursor of the stream-write transfer: one block of its sink is
// locked at a time and every write that ends strictly before the block's end
// is a compare and a copy. A write that reaches the end moves on to the next
// block, so the writer only ever goes forward.
//
// A sink that cannot hand out the next block (out of memory) puts the
// writer in its error state: later writes are dropped and CompleteWriting
// answers false.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CacheWriterBase.h"

class CachedWriter
{
public:
    CachedWriter() = default;
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    void InitWrite(CacheWriterBase& sink);

    template <class T>
    void Write(const T& data)
    {
        if (m_CacheEnd - m_Cache > static_cast<ptrdiff_t>(sizeof(T)))
        {
            std::memcpy(m_Cache, &data, sizeof(T));
            m_Cache += sizeof(T);
        }
        else
        {
            UpdateWriteCache(&data, sizeof(T));
        }
    }
    void Write(const void* source, size_t size);
    void WriteByte(uint8_t value) { Write(value); }
    void Align4();

    size_t GetPosition() const;
    // Unlocks the block and hands the final size to the sink.
    bool CompleteWriting();
    bool HasError() const { return m_Error; }

private:
    // Size up to one block.
    void UpdateWriteCache(const void* source, size_t size);
    bool LockBlock(int64_t block);

    uint8_t* m_Cache = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    int64_t m_Block = -1;
    CacheWriterBase* m_Sink = nullptr;
    size_t m_CacheSize = 0;
    bool m_Error = false;
};
