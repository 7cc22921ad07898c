// An open file: an entry plus the open state its accessor handler keeps in
// it. Opened once and closed once; the destructor closes what is still open.
#pragma once

#include "Runtime/Files/FileSystemEntry.h"

#include <cstdint>

class FileAccessor
{
public:
    FileAccessor() = default;
    virtual ~FileAccessor();

    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;

    // isOpen is set even when the handler's open fails, so that Close asks
    // the handler to clean up.
    bool Open(const FileSystemEntry& fileEntry, uint32_t mode, uint32_t flags);
    bool Open(const char* path, uint32_t mode, uint32_t flags);

    bool Read(uint64_t length, void* buffer, uint64_t* count);
    bool ReadAt(uint64_t offset, uint64_t length, void* buffer, uint64_t* count);
    bool Write(uint64_t length, const void* source, uint64_t* count);
    bool WriteAt(uint64_t offset, uint64_t length, const void* source, uint64_t* count);
    bool Seek(int64_t offset, uint32_t origin);
    uint64_t Position();
    bool Truncate(uint64_t length);
    uint64_t Size();

    // True when never opened; otherwise the handler's answer. isOpen stays
    // set: a later close finds nothing open.
    bool Close();

    FileSystemEntry entry;
    bool isOpen = false;
};
