#include "Runtime/Serialize/CachedReader.h"

#include "Runtime/Core/Log/Log.h"

namespace
{
void ReportCorruptedSource(CacheReaderBase& source)
{
    const EngineString message = EngineString("The file '") + source.GetPathName() +
                                 "' is corrupted! Remove it and launch kovex again!\n[Position out of bounds!]";
    ReportDebugMessage(message.c_str(), 0, "", __LINE__, kLogSeriousError, 0);
}
}

void CachedReader::InitRead(CacheReaderBase& source, size_t position, size_t size)
{
    m_Source = &source;
    m_CacheSize = source.GetCacheSize();
    if (m_CacheSize == 0)
    {
        // A source without blocks cannot be read at all.
        m_Source = nullptr;
        m_Error = true;
        return;
    }
    m_BlockShift = (m_CacheSize & (m_CacheSize - 1)) == 0 ? __builtin_ctzll(m_CacheSize) : -1;
    m_SourceLength = source.GetFileLength();
    m_RangeStart = position;
    m_RangeEnd = position + size;
    const int64_t block = BlockOf(position);
    const size_t blockStart = static_cast<size_t>(block) * m_CacheSize;
    LockBlock(block, position - blockStart);
    if (m_CacheStart != nullptr && m_RangeEnd - blockStart < static_cast<size_t>(m_CacheEnd - m_CacheStart))
        m_CacheEnd = m_CacheStart + (m_RangeEnd - blockStart);
}

size_t CachedReader::End()
{
    const size_t position = GetPosition();
    if (m_Source != nullptr)
        CheckRange(position, 0);
    if (m_Source != nullptr)
        UnlockBlock();
    m_Block = -1;
    m_Cache = m_CacheStart = m_CacheEnd = nullptr;
    return position;
}

bool CachedReader::IsInRange(size_t position, uint64_t size) const
{
    // Overflow-safe forms of "position + size > limit".
    return position <= m_SourceLength && size <= m_SourceLength - position && position <= m_RangeEnd &&
           size <= m_RangeEnd - position && position >= m_RangeStart;
}

void CachedReader::CheckRange(size_t position, uint64_t size)
{
    if (m_Source == nullptr)
    {
        m_Error = true;  // never bound: nothing can be read
        return;
    }
    if (m_Error || IsInRange(position, size))
        return;
    // Each failed test reports.
    if (position > m_SourceLength || size > m_SourceLength - position)
        ReportCorruptedSource(*m_Source);
    if (position > m_RangeEnd || size > m_RangeEnd - position)
        ReportCorruptedSource(*m_Source);
    if (position < m_RangeStart)
        ReportCorruptedSource(*m_Source);
    m_Error = true;
}

bool CachedReader::CheckAvailable(size_t position, uint64_t count)
{
    if (m_Source == nullptr)
        return false;
    CheckRange(position, count);
    return !m_Error;
}

void CachedReader::LockBlock(int64_t block, size_t offset)
{
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    m_Block = block;
    m_Locked = m_Source->LockCacheBlock(static_cast<size_t>(block), &begin, &end);
    if (!m_Locked || begin == nullptr)
    {
        // A failed read leaves no bytes to trust (the source has said why).
        if (!m_Locked)
            m_Error = true;
        begin = end = nullptr;
        offset = 0;
    }
    m_CacheStart = begin;
    m_CacheEnd = end;
    m_Cache = begin + offset;
}

void CachedReader::UnlockBlock()
{
    if (m_Locked)
        m_Source->UnlockCacheBlock(static_cast<size_t>(m_Block));
    m_Locked = false;
}

void CachedReader::LockBlockAt(size_t position)
{
    CheckRange(position, 0);
    if (!m_Error)
        MoveTo(position);
}

ptrdiff_t CachedReader::MoveTo(size_t position)
{
    const int64_t block = BlockOf(position);
    const size_t offset = position - static_cast<size_t>(block) * m_CacheSize;
    if (block != m_Block)
    {
        UnlockBlock();
        LockBlock(block, offset);
    }
    else if (m_CacheStart != nullptr)
    {
        m_Cache = m_CacheStart + offset;
    }
    return m_CacheStart != nullptr ? m_CacheEnd - m_Cache : 0;
}

void CachedReader::Fail(void* destination, size_t size)
{
    if (size != 0)
        std::memset(destination, 0, size);
}

void CachedReader::ReadAtSlow(void* destination, size_t size, size_t position)
{
    if (m_Source == nullptr)
    {
        Fail(destination, size);
        return;
    }
    CheckRange(position, size);
    if (m_Error)
    {
        Fail(destination, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t done = 0;
    while (done < size)
    {
        // The whole range was checked: only the block changes.
        const ptrdiff_t available = MoveTo(position + done);
        if (m_Error || available <= 0)
        {
            // The source holds less than it claims.
            if (!m_Error)
                ReportCorruptedSource(*m_Source);
            m_Error = true;
            Fail(out + done, size - done);
            return;
        }
        const size_t count = size - done < static_cast<size_t>(available) ? size - done : static_cast<size_t>(available);
        // Most pieces are the few bytes of a scalar crossing a block end.
        if (count <= 8)
            for (size_t i = 0; i < count; ++i)
                out[done + i] = m_Cache[i];
        else
            std::memcpy(out + done, m_Cache, count);
        m_Cache += count;
        done += count;
    }
}

void CachedReader::UpdateReadCache(void* destination, size_t size)
{
    ReadAtSlow(destination, size, GetPosition());
}

void CachedReader::ReadBytesAt(void* destination, size_t size, size_t position)
{
    if (size == 0)
        return;
    SetPosition(position);
    if (m_Error)
    {
        Fail(destination, size);
        return;
    }
    Read(destination, size);
}

void CachedReader::Read(void* destination, size_t size)
{
    if (size == 0)
        return;
    if (m_CacheEnd - m_Cache >= static_cast<ptrdiff_t>(size))
    {
        std::memcpy(destination, m_Cache, size);
        m_Cache += size;
        return;
    }
    if (m_Source == nullptr)
    {
        Fail(destination, size);
        return;
    }
    size_t position = GetPosition();
    CheckRange(position, size);
    if (m_Error)
    {
        Fail(destination, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t remaining = size;
    const size_t inBlock = position - static_cast<size_t>(BlockOf(position)) * m_CacheSize;
    if (inBlock != 0)
    {
        const size_t head = remaining < m_CacheSize - inBlock ? remaining : m_CacheSize - inBlock;
        ReadAtSlow(out, head, position);
        out += head;
        position += head;
        remaining -= head;
    }
    const size_t length = m_SourceLength;
    const size_t limit = position + remaining < length ? position + remaining : length;
    const size_t wholeBlocks = limit > position ? (limit - position) / m_CacheSize : 0;
    if (wholeBlocks > 0 && !m_Error)
    {
        const size_t bytes = wholeBlocks * m_CacheSize;
        if (!m_Source->DirectRead(out, position, bytes))
        {
            m_Error = true;
            Fail(out, remaining);
            return;
        }
        out += bytes;
        position += bytes;
        remaining -= bytes;
        // The locked block stays; the next access relocks from the position.
        if (m_CacheStart != nullptr)
            m_Cache += bytes;
        else
            LockBlockAt(position);
    }
    while (remaining > 0)
    {
        const size_t piece = remaining < m_CacheSize ? remaining : m_CacheSize;
        ReadAtSlow(out, piece, position);
        out += piece;
        position += piece;
        remaining -= piece;
    }
}

void CachedReader::Skip(size_t count)
{
    if (m_Cache != nullptr && m_CacheEnd - m_Cache >= static_cast<ptrdiff_t>(count))
    {
        m_Cache += count;
        return;
    }
    if (m_Source != nullptr)
        LockBlockAt(GetPosition() + count);
}
