/*
 * Serves reads from a block source by keeping one block locked and turning absolute positions into
 * a block number and an offset. The inline reads come here when their bytes are not all in the
 * locked block; the range is then checked, the block exchanged and the copy finished across the
 * boundary. InitRead or BindNext must come first, and End or Release gives the last block back.
 * The paths share the cursor and block start, which together make the position, and the error
 * flag, which turns later slow reads into zeros.
 */
#include "Runtime/Serialize/CachedReader.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Serialize/ShortCopy.h"

namespace
{
void ReportCorruptedSource(CacheReaderBase& source)
{
    const EngineString message = EngineString("The file '") + source.GetPathName() +
                                 "' is corrupted! Remove it and launch kovex again!\n[Position out of bounds!]";
    ReportDebugMessage(message.c_str(), 0, "", __LINE__, kLogSeriousError, 0);
}

}

// Inlined into the callers: a block is locked on every bind and every
// block end.
inline __attribute__((always_inline)) void CachedReader::LockBlock(int64_t block, size_t offset)
{
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    m_Block = block;
    m_BlockStart = static_cast<size_t>(block) * m_CacheSize;
    m_Locked = m_Source->LockCacheBlock(static_cast<size_t>(block), &begin, &end);
    // A block past the end can lock with no bytes. That is no error, and m_Locked stays true so
    // that the block is still unlocked later.
    if (!m_Locked || begin == nullptr)
    {
        // A failed read leaves no bytes to trust (the source has said why).
        if (!m_Locked)
            m_Error = true;
        begin = end = nullptr;
        offset = 0;
    }
    // Kept uncut so that BindNext can widen the readable part again when the next range starts in
    // the same block.
    m_BlockEnd = end;
    // Every block, not only the first, ends where the range does: the
    // inline reads check only the block's end.
    const size_t inRange = m_RangeEnd > m_BlockStart ? m_RangeEnd - m_BlockStart : 0;
    if (begin != nullptr && inRange < static_cast<size_t>(end - begin))
        end = begin + inRange;
    m_CacheStart = begin;
    m_CacheEnd = end;
    m_Cache = begin + offset;
}

// Does nothing when no lock is held, so a failed lock is not given back. m_Block is left as it is,
// because MoveToNextBlock counts on from it.
inline __attribute__((always_inline)) void CachedReader::UnlockBlock()
{
    if (m_Locked)
        m_Source->UnlockCacheBlock(static_cast<size_t>(m_Block));
    m_Locked = false;
}

void CachedReader::InitRead(CacheReaderBase& source, size_t position, size_t size)
{
    m_Source = &source;
    const size_t cacheSize = source.GetCacheSize();
    if (cacheSize == 0)
    {
        // A source without blocks cannot be read at all.
        m_Source = nullptr;
        m_Error = true;
        return;
    }
    if (cacheSize != m_CacheSize)
    {
        m_CacheSize = cacheSize;
        // A size of 4096 gives a shift of 12; 3000 gives -1, and BlockOf then divides.
        m_BlockShift = (cacheSize & (cacheSize - 1)) == 0 ? __builtin_ctzll(cacheSize) : -1;
    }
    m_SourceLength = source.GetFileLength();
    m_RangeStart = position;
    m_RangeEnd = position + size;
    m_ReadLimit = m_RangeEnd < m_SourceLength ? m_RangeEnd : m_SourceLength;
    const int64_t block = BlockOf(position);
    const size_t blockStart = static_cast<size_t>(block) * m_CacheSize;
    LockBlock(block, position - blockStart);
}

size_t CachedReader::End()
{
    // Taken before Release, which resets the cursor and block start and so would make the position
    // 0.
    const size_t position = CheckEnd();
    Release();
    return position;
}

size_t CachedReader::CheckEnd()
{
    const size_t position = GetPosition();
    // The inline Align4 moves the cursor unchecked, so it can have passed the range end without
    // any read noticing. Checking zero bytes allows a position exactly at the end.
    if (m_Source != nullptr && !IsInRange(position, 0))
        CheckRange(position, 0);
    return position;
}

void CachedReader::Release()
{
    if (m_Source != nullptr)
        UnlockBlock();
    // No block has the number -1, so the next MoveTo has to lock afresh.
    m_Block = -1;
    m_BlockStart = 0;
    m_Cache = m_CacheStart = m_CacheEnd = m_BlockEnd = nullptr;
}

void CachedReader::BindNext(CacheReaderBase& source, size_t position, size_t size)
{
    // Measured to the block's own end: the last range may have cut m_CacheEnd short of bytes the
    // next range needs.
    const size_t held = m_CacheStart != nullptr ? static_cast<size_t>(m_BlockEnd - m_CacheStart) : 0;
    if (m_Source != &source || !m_Locked || m_Error || position < m_BlockStart || position - m_BlockStart >= held ||
        size > SIZE_MAX - position)
    {
        Release();
        // InitRead does not clear the flag, so an error in the last range would otherwise carry
        // over.
        m_Error = false;
        InitRead(source, position, size);
        return;
    }
    m_RangeStart = position;
    m_RangeEnd = position + size;
    m_ReadLimit = m_RangeEnd < m_SourceLength ? m_RangeEnd : m_SourceLength;
    const size_t inRange = m_RangeEnd - m_BlockStart;
    // For a block starting at 4096 and a range of 200 bytes at 5000, inRange is 1104: the end is
    // cut to there and the cursor goes to offset 904.
    m_CacheEnd = inRange < held ? m_CacheStart + inRange : m_BlockEnd;
    m_Cache = m_CacheStart + (position - m_BlockStart);
}

void CachedReader::CheckRange(size_t position, uint64_t size)
{
    if (m_Source == nullptr)
    {
        m_Error = true; // never bound: nothing can be read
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

bool CachedReader::CheckAvailableSlow(size_t position, uint64_t count)
{
    if (m_Source == nullptr)
        return false;
    CheckRange(position, count);
    return !m_Error;
}

void CachedReader::LockBlockAt(size_t position)
{
    // Zero bytes are checked, so the very end of the range is allowed; a position outside leaves
    // the cursor where it was.
    CheckRange(position, 0);
    if (!m_Error)
        MoveTo(position);
}

// Inlined into the read across blocks too, which mostly moves on by one.
inline __attribute__((always_inline)) bool CachedReader::MoveToNextBlock(size_t minimum)
{
    UnlockBlock();
    LockBlock(m_Block + 1, 0);
    // Only bytes inside the range count, so a block cut below minimum answers false although it is
    // now the locked one.
    return m_CacheStart != nullptr && static_cast<size_t>(m_CacheEnd - m_CacheStart) >= minimum;
}

bool CachedReader::LockNextBlock(size_t minimum)
{
    return MoveToNextBlock(minimum);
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
    if (m_Source == nullptr || m_Error || !IsInRange(position, size))
    {
        if (m_Source != nullptr)
            CheckRange(position, size);
        Fail(destination, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    // Eight bytes at 4092 in 4096-byte blocks take two passes: four from block 0, then four from
    // block 1 after MoveTo(4096).
    for (;;)
    {
        // The whole range was checked: only the block changes.
        const ptrdiff_t available = MoveTo(position);
        if (m_Error || available <= 0)
        {
            // The source holds less than it claims.
            if (!m_Error)
                ReportCorruptedSource(*m_Source);
            m_Error = true;
            // Bytes already copied stay; only the rest becomes zeros.
            Fail(out, size);
            return;
        }
        if (size <= static_cast<size_t>(available))
        {
            CopyShortBytes(out, m_Cache, size);
            m_Cache += size;
            return;
        }
        CopyShortBytes(out, m_Cache, static_cast<size_t>(available));
        m_Cache += available;
        out += available;
        position += static_cast<size_t>(available);
        size -= static_cast<size_t>(available);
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

void CachedReader::ReadAcrossBlocks(void* destination, size_t size)
{
    if (size == 0)
        return;
    if (m_Source == nullptr)
    {
        Fail(destination, size);
        return;
    }
    // Taken before the block changes, since the fallback below needs the old position.
    size_t position = GetPosition();
    // Mostly the bytes run from a whole block into the next one: two
    // copies, the head from this block and the rest from the next.
    const ptrdiff_t head = m_CacheEnd - m_Cache;
    // Read comes here with more bytes than a non-negative head, so size - head cannot wrap. The
    // block must be full and uncut, or its readable end would not be where the next block begins.
    if (m_CacheStart != nullptr && head >= 0 && size - static_cast<size_t>(head) <= m_CacheSize &&
        static_cast<size_t>(m_CacheEnd - m_CacheStart) == m_CacheSize && !m_Error && IsInRange(position, size))
    {
        uint8_t* out = static_cast<uint8_t*>(destination);
        const size_t rest = size - static_cast<size_t>(head);
        CopyShortBytes(out, m_Cache, static_cast<size_t>(head));
        if (MoveToNextBlock(rest))
        {
            CopyShortBytes(out + head, m_CacheStart, rest);
            m_Cache = m_CacheStart + rest;
        }
        else
        {
            // The next block came up short or failed. The head is delivered already, so only the
            // rest is read, or reported and zeroed.
            ReadAtSlow(out + head, rest, position + static_cast<size_t>(head));
        }
        return;
    }
    // The whole length is checked before any piece is copied, so a read that overruns the range
    // gives only zeros, not a valid start.
    CheckRange(position, size);
    if (m_Error)
    {
        Fail(destination, size);
        return;
    }
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t remaining = size;
    // The head brings the position to a block boundary. For 10000 bytes at 4000 with 4096-byte
    // blocks it is 96 bytes; then two whole blocks (8192 bytes) go direct and 1712 bytes are left.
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
    // Less than a block is left here unless the head failed; the loop then fills the rest with
    // zeros, so the destination is set in full.
    while (remaining > 0)
    {
        const size_t piece = remaining < m_CacheSize ? remaining : m_CacheSize;
        ReadAtSlow(out, piece, position);
        out += piece;
        position += piece;
        remaining -= piece;
    }
}

void CachedReader::SkipAcrossBlocks(size_t count)
{
    if (m_Source == nullptr)
        return;
    // The bytes skipped are checked, not just where the skip lands: a count
    // near the top of size_t would wrap round to a position inside the range.
    const size_t position = GetPosition();
    CheckRange(position, count);
    if (!m_Error)
        MoveTo(position + count);
}
