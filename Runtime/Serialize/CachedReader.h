// The read cursor of every transfer: it keeps one cache block of its source
// locked and serves every access inside that block with a compare and a
// copy; only accesses that reach past the block go out of line.
//
// Reads are confined to a permitted range [start, end) of absolute positions.
// The first access outside it (or past the source's end) reports the file as
// corrupted and sets the error flag for good; from then on every slow-path
// read delivers zeros, so a transfer over bad data runs to its end on zeros
// and its creator sees the error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/CacheReaderBase.h"

class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Binds to [position, position + size) of the source and locks the first
    // block (cut back to the range end when the range ends inside it).
    void InitRead(CacheReaderBase& source, size_t position, size_t size);
    // Checks the final position, unlocks and answers that position.
    size_t End();

    template <class T>
    void Read(T& data)
    {
        if (m_CacheEnd - m_Cache >= static_cast<ptrdiff_t>(sizeof(T)))
        {
            // A typed store into data: the compiler then knows it cannot
            // change the cursor and keeps it in a register across fields.
            T value;
            std::memcpy(&value, m_Cache, sizeof(T));
            m_Cache += sizeof(T);
            data = value;
        }
        else
        {
            UpdateReadCache(&data, sizeof(T));
        }
    }
    // Long reads go around the cache in whole blocks.
    void Read(void* destination, size_t size);
    // The out-of-line part of the inline reads (size up to one block).
    void UpdateReadCache(void* destination, size_t size);

    // Reads at an absolute position; the cursor ends right after the value.
    template <class T>
    void ReadAt(T& data, size_t position)
    {
        const int64_t offset = static_cast<int64_t>(position) - BlockStart();
        if (m_Cache != nullptr && offset >= 0 && m_CacheEnd - m_CacheStart >= offset + static_cast<int64_t>(sizeof(T)))
        {
            std::memcpy(&data, m_CacheStart + offset, sizeof(T));
            m_Cache = m_CacheStart + offset + sizeof(T);
        }
        else
        {
            ReadAtSlow(&data, sizeof(T), position);
        }
    }
    void ReadByteAt(uint8_t& data, size_t position) { ReadAt(data, position); }
    void ReadUInt16At(uint16_t& data, size_t position) { ReadAt(data, position); }
    void ReadSInt32At(int32_t& data, size_t position) { ReadAt(data, position); }
    void ReadUInt32At(uint32_t& data, size_t position) { ReadAt(data, position); }
    void ReadFloatAt(float& data, size_t position) { ReadAt(data, position); }
    void ReadUInt64At(uint64_t& data, size_t position) { ReadAt(data, position); }
    // Any number of bytes at an absolute position.
    void ReadBytesAt(void* destination, size_t size, size_t position);

    void Skip(size_t count);
    // Rounds the position up to a multiple of 4; the next access relocks.
    void Align4() { m_Cache = m_CacheStart + ((m_Cache - m_CacheStart + 3) & ~ptrdiff_t(3)); }
    // Moves the cursor to an absolute position (reported when outside).
    void SetPosition(size_t position) { LockBlockAt(position); }

    // True when count bytes from the position are inside the range; reports
    // and sets the error flag otherwise. Counts read from data are checked
    // with it before anything is allocated for them.
    bool CheckAvailable(size_t position, uint64_t count);
    bool CheckAvailable(uint64_t count) { return CheckAvailable(GetPosition(), count); }

    size_t GetPosition() const { return static_cast<size_t>(m_Cache - m_CacheStart) + static_cast<size_t>(BlockStart()); }
    size_t GetRangeStart() const { return m_RangeStart; }
    size_t GetRangeEnd() const { return m_RangeEnd; }
    bool HasError() const { return m_Error; }
    CacheReaderBase* GetSource() const { return m_Source; }

private:
    int64_t BlockStart() const { return m_Block < 0 ? 0 : m_Block * static_cast<int64_t>(m_CacheSize); }
    // Block sizes are usually powers of two; a shift spares the division.
    int64_t BlockOf(size_t position) const
    {
        return static_cast<int64_t>(m_BlockShift >= 0 ? position >> m_BlockShift : position / m_CacheSize);
    }
    bool IsInRange(size_t position, uint64_t size) const;
    void CheckRange(size_t position, uint64_t size);
    void LockBlockAt(size_t position);
    // LockBlockAt without the range check, for positions already checked;
    // answers the bytes the locked block holds from there.
    ptrdiff_t MoveTo(size_t position);
    void LockBlock(int64_t block, size_t offset);
    void UnlockBlock();
    void ReadAtSlow(void* destination, size_t size, size_t position);
    // Copies what the locked block holds of [position, position + size) to
    // the matching part of destination.
    void CopyFromLockedBlock(uint8_t* destination, size_t size, size_t position);
    void Fail(void* destination, size_t size);

    uint8_t* m_Cache = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    int64_t m_Block = -1;
    size_t m_CacheSize = 0;
    int m_BlockShift = -1;
    // The source's length, asked for once when the reader is bound.
    size_t m_SourceLength = 0;
    size_t m_RangeStart = 0;
    size_t m_RangeEnd = 0;
    bool m_Locked = false;
    bool m_Error = false;
};
