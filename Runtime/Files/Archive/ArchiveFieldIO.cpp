/*
 * Moves fixed-width big-endian integers, strings and raw bytes through a FileAccessor at its
 * current position. The integer readers share one template over ReadExact and LoadBigEndian, while
 * the writers build the bytes in WriteBigEndian and send them through WriteArchiveBytes. Readers
 * return 0 or 1 to suit ARCHIVE_READ, but writers return true on success, so the two kinds of
 * result must not be mixed.
 */
#include "Runtime/Files/Archive/ArchiveFieldIO.h"

#include "Runtime/Files/FileAccessor.h"

namespace
{
// A failed read and a short one both give 1. The accessor may have moved on a short read, and the
// position is not restored.
int ReadExact(FileAccessor& file, void* bytes, uint64_t size)
{
    uint64_t count = 0;
    if (!file.Read(size, bytes, &count) || count != size)
        return 1;
    return 0;
}

// Each step shifts the earlier bytes up by eight bits: 0x12 then 0x34 gives 0x1234.
uint64_t LoadBigEndian(const uint8_t* bytes, int width)
{
    uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// Fills from the last byte back, taking the lowest eight bits each time: 0x1234 at width 2 stores
// 0x34 in bytes[1], then 0x12 in bytes[0]. The width must not exceed 8, the size of the local
// buffer.
bool WriteBigEndian(FileAccessor& file, uint64_t value, int width)
{
    uint8_t bytes[8];
    for (int i = width - 1; i >= 0; --i)
    {
        bytes[i] = static_cast<uint8_t>(value);
        value >>= 8;
    }
    return WriteArchiveBytes(file, bytes, static_cast<uint64_t>(width));
}
}

// The stored width is sizeof(T), and `value` is left unchanged when the read fails.
template <class T>
int ReadBigEndianValue(FileAccessor& file, T& value)
{
    uint8_t bytes[sizeof(T)];
    if (ReadExact(file, bytes, sizeof(bytes)) != 0)
        return 1;
    value = static_cast<T>(LoadBigEndian(bytes, sizeof(T)));
    return 0;
}

int ReadArchiveU16(FileAccessor& file, uint16_t& value)
{
    return ReadBigEndianValue(file, value);
}

int ReadArchiveU32(FileAccessor& file, uint32_t& value)
{
    return ReadBigEndianValue(file, value);
}

int ReadArchiveU64(FileAccessor& file, uint64_t& value)
{
    return ReadBigEndianValue(file, value);
}

int ReadArchiveString(FileAccessor& file, EngineString& text)
{
    text.clear();
    // Read in small runs and give back what follows the NUL, so that a long
    // directory costs a few calls per path rather than one per byte.
    char run[64];
    for (;;)
    {
        const uint64_t start = file.Position();
        uint64_t count = 0;
        // A run shorter than 64 bytes is accepted, since the last string may lie near the end of
        // the data. Only a read that yields nothing before a NUL is found counts as short.
        if (!file.Read(sizeof(run), run, &count) || count == 0)
            return 1;
        for (uint64_t i = 0; i < count; ++i)
        {
            if (run[i] == '\0')
            {
                text.append(run, static_cast<size_t>(i));
                // With start 100 and "abc" stored, the NUL is at i = 3 and the next field begins
                // at 104.
                return file.Seek(static_cast<int64_t>(start + i + 1), 1) ? 0 : 1;
            }
        }
        text.append(run, static_cast<size_t>(count));
    }
}

// Skips by reading, so that running out of data is reported as a short read. A count of 150 goes
// in pieces of 64, 64 and 22; a count of 0 reads nothing.
int SkipArchiveBytes(FileAccessor& file, uint64_t count)
{
    uint8_t scratch[64];
    while (count > 0)
    {
        const uint64_t piece = count < sizeof(scratch) ? count : sizeof(scratch);
        if (ReadExact(file, scratch, piece) != 0)
            return 1;
        count -= piece;
    }
    return 0;
}

uint64_t ArchiveBytesRemaining(FileAccessor& file)
{
    const uint64_t size = file.Size();
    const uint64_t position = file.Position();
    // The comparison keeps the unsigned subtraction from wrapping to a huge value when the
    // position is at or past the end.
    return size > position ? size - position : 0;
}

bool WriteArchiveU16(FileAccessor& file, uint16_t value)
{
    return WriteBigEndian(file, value, 2);
}

bool WriteArchiveU32(FileAccessor& file, uint32_t value)
{
    return WriteBigEndian(file, value, 4);
}

bool WriteArchiveU64(FileAccessor& file, uint64_t value)
{
    return WriteBigEndian(file, value, 8);
}

bool WriteArchiveString(FileAccessor& file, const EngineString& text)
{
    // The extra byte is the terminating NUL that ReadArchiveString looks for. A NUL inside the
    // text would end it early when read back.
    return WriteArchiveBytes(file, text.c_str(), text.size() + 1);
}

// A partial write returns false, though the bytes already accepted are not taken back.
bool WriteArchiveBytes(FileAccessor& file, const void* bytes, uint64_t size)
{
    uint64_t count = 0;
    return file.Write(size, bytes, &count) && count == size;
}
