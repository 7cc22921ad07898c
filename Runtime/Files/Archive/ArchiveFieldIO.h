// Big-endian integers and NUL-terminated strings read from and written to an
// accessor, as the archive forms store them. A value is read whole or not at
// all: a partial read counts as a short read (result 1).
#pragma once

#include "Runtime/Core/Strings/EngineString.h"

#include <cstdint>

class FileAccessor;

// Returns a read's non-zero result from the calling function.
#define ARCHIVE_READ(call)                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        const int result_ = (call);                                                                                    \
        if (result_ != 0)                                                                                              \
            return result_;                                                                                            \
    } while (0)

int ReadArchiveU16(FileAccessor& file, uint16_t& value);
int ReadArchiveU32(FileAccessor& file, uint32_t& value);
int ReadArchiveU64(FileAccessor& file, uint64_t& value);
int ReadArchiveString(FileAccessor& file, EngineString& text);
// Reads and drops count bytes.
int SkipArchiveBytes(FileAccessor& file, uint64_t count);
// Bytes between the accessor's position and the end of what it holds.
uint64_t ArchiveBytesRemaining(FileAccessor& file);

bool WriteArchiveU16(FileAccessor& file, uint16_t value);
bool WriteArchiveU32(FileAccessor& file, uint32_t value);
bool WriteArchiveU64(FileAccessor& file, uint64_t value);
bool WriteArchiveString(FileAccessor& file, const EngineString& text);
bool WriteArchiveBytes(FileAccessor& file, const void* bytes, uint64_t size);

inline uint32_t LoadBigEndian32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
inline void StoreBigEndian32(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}
