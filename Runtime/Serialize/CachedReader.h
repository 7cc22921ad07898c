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

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "block ends are stitched as little-endian numbers");

class CachedReader
{
public:
    CachedReader() = default;
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Binds to [position, position + size) of the source and locks the first
    // block. Every block locked is cut back to the range end when the range
    // ends inside it.
    void InitRead(CacheReaderBase& source, size_t position, size_t size);
    // Checks the final position, unlocks and answers that position.
    size_t End();
    // For readers of many ranges in turn (a batch of objects in stored
    // order): binds to the next range as InitRead does, but keeps the block
    // locked for the last range when the next one starts in it, and starts
    // with a clear error flag.
    void BindNext(CacheReaderBase& source, size_t position, size_t size);
    // Checks the final position as End does and answers it; the block
    // stays locked for BindNext.
    size_t CheckEnd();
    // Unlocks without checking, so that another reader may lock blocks of
    // the same source.
    void Release();

    template <class T>
    void Read(T& data)
    {
        // Compared as addresses: one add and one compare, and no pointer
        // arithmetic past the block (or on null, before binding).
        if (__builtin_expect(
                reinterpret_cast<uintptr_t>(m_Cache) + sizeof(T) <= reinterpret_cast<uintptr_t>(m_CacheEnd), 1))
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
            // The cursor comes back in a register: the reads after a
            // block end need not wait for it to pass through memory.
            m_Cache = UpdateReadCache<sizeof(T)>(&data);
        }
    }
    // Runs of bytes (strings, arrays of plain values) in one copy while they
    // lie in the locked block; long reads go around the cache in whole blocks.
    void Read(void* destination, size_t size)
    {
        const ptrdiff_t available = m_CacheEnd - m_Cache;
        if (__builtin_expect(available >= 0 && size <= static_cast<size_t>(available), 1))
        {
            if (size != 0)
                std::memcpy(destination, m_Cache, size);
            m_Cache += size;
        }
        else
        {
            ReadAcrossBlocks(destination, size);
        }
    }
    // The out-of-line part of the inline reads.
    void UpdateReadCache(void* destination, size_t size);
    // The same for a value of kSize bytes; answers the cursor after it.
    // Most such reads cross from one whole block into the next: the last
    // bytes of the one and the first of the other are loaded as two 16-byte
    // numbers and the value is shifted out of them, so that where the block
    // end cuts the value costs neither a branch nor a copy through memory.
    template <size_t kSize>
    __attribute__((noinline)) uint8_t* UpdateReadCache(void* destination)
    {
        if constexpr (kSize <= kStitchBytes)
        {
            const ptrdiff_t head = m_CacheEnd - m_Cache;
            const size_t position = GetPosition();
            if (m_CacheStart != nullptr && head >= 0 && static_cast<size_t>(head) < kSize &&
                static_cast<size_t>(m_CacheEnd - m_CacheStart) == m_CacheSize && m_CacheSize >= kStitchBytes &&
                !m_Error && IsInRange(position, kSize))
            {
                unsigned __int128 tail;
                std::memcpy(&tail, m_CacheEnd - kStitchBytes, kStitchBytes);
                if (LockNextBlock(kStitchBytes))
                {
                    unsigned __int128 next;
                    std::memcpy(&next, m_CacheStart, kStitchBytes);
                    // Little-endian: the first stream byte is the lowest.
                    // With no head the tail is masked out (its shift is 0).
                    const unsigned shift = 8 * static_cast<unsigned>(head);
                    const unsigned __int128 keepTail = -static_cast<unsigned __int128>(head != 0);
                    const unsigned __int128 value = ((tail >> ((128 - shift) & 127)) & keepTail) | (next << shift);
                    std::memcpy(destination, &value, kSize);
                    m_Cache = m_CacheStart + (kSize - static_cast<size_t>(head));
                    return m_Cache;
                }
                ReadAtSlow(destination, kSize, position);
                return m_Cache;
            }
        }
        UpdateReadCache(destination, kSize);
        return m_Cache;
    }

    // Reads at an absolute position; the cursor ends right after the value.
    template <class T>
    void ReadAt(T& data, size_t position)
    {
        const int64_t offset = static_cast<int64_t>(position) - static_cast<int64_t>(m_BlockStart);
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

    // The next size bytes where they lie in the current block, without
    // moving past them; null when they reach beyond it (or no block is
    // locked): then Read copies them across the blocks. Valid until the
    // next read, skip or move.
    const char* PeekInBlock(size_t size) const
    {
        const ptrdiff_t available = m_CacheEnd - m_Cache;
        if (m_Cache != nullptr && available >= 0 && size <= static_cast<size_t>(available))
            return reinterpret_cast<const char*>(m_Cache);
        return nullptr;
    }

    // Runs read(bytes) on the next size bytes when they all lie in the
    // locked block, and (when aligned is asked) the cursor stands where
    // Align4 leaves it; read answers how many it took, and the cursor moves
    // past them. False, with the cursor unmoved, when the bytes are not all
    // there or read took more than size.
    template <class Read>
    bool ReadInBlock(size_t size, bool aligned, Read&& read)
    {
        uint8_t* const cursor = m_Cache;
        const ptrdiff_t available = m_CacheEnd - cursor;
        if (available < 0 || size > static_cast<size_t>(available) || (aligned && ((cursor - m_CacheStart) & 3) != 0))
            return false;
        const size_t taken = read(static_cast<const uint8_t*>(cursor));
        if (taken > size)
            return false;
        m_Cache = cursor + taken;
        return true;
    }

    // For a reader of many fields in a row: the cursor and the readable
    // bytes of the locked block, taken once and kept in registers (stores
    // into the fields read cannot be taken for changes of the cursor). The
    // cursor goes back with GiveBack before any other call on the reader.
    struct Window
    {
        uint8_t* cursor;
        const uint8_t* start; // the block's first byte: Align4 counts from it
        const uint8_t* end;

        // The next size bytes lie in the block.
        bool Holds(size_t size) const
        {
            const ptrdiff_t available = end - cursor;
            return available >= 0 && size <= static_cast<size_t>(available);
        }
        // As the reader's own Align4.
        void Align4()
        {
            const ptrdiff_t misalignment = (cursor - start) & 3;
            if (misalignment != 0)
                cursor += 4 - misalignment;
        }
    };
    Window TakeWindow() const { return Window{m_Cache, m_CacheStart, m_CacheEnd}; }
    void GiveBack(const Window& window) { m_Cache = window.cursor; }
    // The absolute position of a window's cursor.
    size_t PositionAt(const Window& window) const
    {
        return static_cast<size_t>(window.cursor - m_CacheStart) + m_BlockStart;
    }

    void Skip(size_t count)
    {
        const ptrdiff_t available = m_CacheEnd - m_Cache;
        if (m_Cache != nullptr && available >= 0 && count <= static_cast<size_t>(available))
            m_Cache += count;
        else
            SkipAcrossBlocks(count);
    }
    // Rounds the position up to a multiple of 4; the next access relocks.
    // Mostly the position is aligned already: testing first keeps the
    // rounding off the chain of cursor updates that every read waits on.
    void Align4()
    {
        const ptrdiff_t misalignment = (m_Cache - m_CacheStart) & 3;
        if (misalignment != 0)
            m_Cache += 4 - misalignment;
    }
    // Moves the cursor to an absolute position (reported when outside).
    void SetPosition(size_t position) { LockBlockAt(position); }

    // True when count bytes from the position are inside the range; reports
    // and sets the error flag otherwise. Counts read from data are checked
    // with it before anything is allocated for them.
    bool CheckAvailable(size_t position, uint64_t count)
    {
        if (m_Source != nullptr && !m_Error && IsInRange(position, count))
            return true;
        return CheckAvailableSlow(position, count);
    }
    bool CheckAvailable(uint64_t count) { return CheckAvailable(GetPosition(), count); }

    size_t GetPosition() const { return static_cast<size_t>(m_Cache - m_CacheStart) + m_BlockStart; }
    size_t GetRangeStart() const { return m_RangeStart; }
    size_t GetRangeEnd() const { return m_RangeEnd; }
    bool HasError() const { return m_Error; }
    CacheReaderBase* GetSource() const { return m_Source; }

private:
    // Block sizes are usually powers of two; a shift spares the division.
    int64_t BlockOf(size_t position) const
    {
        return static_cast<int64_t>(m_BlockShift >= 0 ? position >> m_BlockShift : position / m_CacheSize);
    }
    bool IsInRange(size_t position, uint64_t size) const
    {
        // Overflow-safe forms of "position + size > limit" against the
        // source's length and the range end, and the range start.
        return position <= m_ReadLimit && size <= m_ReadLimit - position && position >= m_RangeStart;
    }
    bool CheckAvailableSlow(size_t position, uint64_t count);
    void CheckRange(size_t position, uint64_t size);
    void LockBlockAt(size_t position);
    // LockBlockAt without the range check, for positions already checked;
    // answers the bytes the locked block holds from there.
    ptrdiff_t MoveTo(size_t position);
    void LockBlock(int64_t block, size_t offset);
    void UnlockBlock();
    void ReadAtSlow(void* destination, size_t size, size_t position);
    // Moves on to the block after the locked one; true when that block
    // holds at least minimum bytes.
    bool LockNextBlock(size_t minimum);
    bool MoveToNextBlock(size_t minimum);
    static constexpr size_t kStitchBytes = 16;
    void ReadAcrossBlocks(void* destination, size_t size);
    void SkipAcrossBlocks(size_t count);
    void Fail(void* destination, size_t size);

    uint8_t* m_Cache = nullptr;
    uint8_t* m_CacheStart = nullptr;
    uint8_t* m_CacheEnd = nullptr;
    // The locked block's own end, before it was cut to the range.
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Source = nullptr;
    int64_t m_Block = -1;
    // m_Block x m_CacheSize; 0 before the first block and after End.
    size_t m_BlockStart = 0;
    size_t m_CacheSize = 0;
    int m_BlockShift = -1;
    // The source's length, asked for once when the reader is bound.
    size_t m_SourceLength = 0;
    size_t m_RangeStart = 0;
    size_t m_RangeEnd = 0;
    // The lesser of the source's length and the range end: no read ends
    // past it.
    size_t m_ReadLimit = 0;
    bool m_Locked = false;
    bool m_Error = false;
};
