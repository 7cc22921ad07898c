/*
 * Copies a stream of writes into consecutive sink blocks, keeping one locked. A write that reaches
 * the block's end fills it, unlocks it and goes on in the next. InitWrite has to come first and
 * CompleteWriting last; the final size is the block number times the block size plus the cursor's
 * offset.
 */
#include "Runtime/Serialize/CachedWriter.h"

void CachedWriter::InitWrite(CacheWriterBase& sink)
{
    m_Sink = &sink;
    m_CacheSize = sink.GetCacheSize();
    // Cleared before LockBlock, which may set it again.
    m_Error = false;
    LockBlock(0);
}

bool CachedWriter::LockBlock(int64_t block)
{
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    m_Block = block;
    if (!m_Sink->LockCacheBlock(static_cast<size_t>(block), &begin, &end) || begin == nullptr)
    {
        m_Error = true;
        m_Cache = m_CacheStart = m_CacheEnd = nullptr;
        return false;
    }
    m_Cache = m_CacheStart = begin;
    m_CacheEnd = end;
    return true;
}

size_t CachedWriter::GetPosition() const
{
    return static_cast<size_t>(m_Cache - m_CacheStart) + static_cast<size_t>(m_Block < 0 ? 0 : m_Block) * m_CacheSize;
}

void CachedWriter::UpdateWriteCache(const void* source, size_t size)
{
    if (m_Error || m_Sink == nullptr)
        return;
    const uint8_t* in = static_cast<const uint8_t*>(source);
    const size_t position = GetPosition();
    const size_t room = static_cast<size_t>(m_CacheEnd - m_Cache);
    const size_t first = size < room ? size : room;
    if (first != 0)
        std::memcpy(m_Cache, in, first);
    // With 4096-byte blocks, 10 bytes at 4090 give target 1: 6 go here and 4 into block 1. Exactly
    // 6 bytes also give target 1 with no rest, so the cursor does not wait at the block's end.
    const int64_t target = static_cast<int64_t>((position + size) / m_CacheSize);
    if (target == m_Block)
    {
        m_Cache += size;
        return;
    }
    if (target != m_Block + 1)
        return; // larger than a block: Write splits those
    m_Sink->UnlockCacheBlock(static_cast<size_t>(m_Block));
    if (!LockBlock(target))
        return;
    const size_t rest = size - first;
    if (rest != 0)
        std::memcpy(m_CacheStart, in + first, rest);
    m_Cache = m_CacheStart + rest;
}

void CachedWriter::Write(const void* source, size_t size)
{
    if (size == 0)
        return;
    if (m_CacheEnd - m_Cache > static_cast<ptrdiff_t>(size))
    {
        std::memcpy(m_Cache, source, size);
        m_Cache += size;
        return;
    }
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (size > 0 && !m_Error)
    {
        // A piece of at most one block crosses at most one block end, which UpdateWriteCache
        // relies on.
        const size_t piece = size < m_CacheSize ? size : m_CacheSize;
        UpdateWriteCache(in, piece);
        in += piece;
        size -= piece;
    }
}

void CachedWriter::Align4()
{
    // At offset 5 this writes three zeros; if they fill the block, the next one starts at offset 0
    // and the loop ends.
    while (!m_Error && m_Sink != nullptr && ((m_Cache - m_CacheStart) & 3) != 0)
        WriteByte(0);
}

bool CachedWriter::CompleteWriting()
{
    if (m_Sink == nullptr)
        return false;
    const size_t position = GetPosition();
    // After a failed lock there is no block to give back, yet the sink still gets its final call.
    if (!m_Error)
        m_Sink->UnlockCacheBlock(static_cast<size_t>(m_Block));
    const bool completed = m_Sink->CompleteWriting(position);
    m_Block = -1;
    m_Cache = m_CacheStart = m_CacheEnd = nullptr;
    return completed && !m_Error;
}
