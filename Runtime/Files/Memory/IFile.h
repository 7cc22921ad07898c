// An open random-access file that is not a file on disk: a node inside an
// archive or a file in memory. Handlers that serve such files keep the IFile
// in the entry they open and forward the entry's operations to it. An out
// count, when given, receives the number of bytes moved.
#pragma once

#include <cstdint>

class IFile
{
public:
    IFile() = default;
    virtual ~IFile() = default;

    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;

    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* count) = 0;
    // At the current position.
    virtual bool Read(uint64_t size, void* destination, uint64_t* count) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t* count) = 0;
    // At the current position.
    virtual bool Write(uint64_t size, const void* source, uint64_t* count) = 0;
    // Origin 1 from the start, 2 from the current position, 3 back from the
    // end (the target is size - offset).
    virtual bool Seek(int64_t offset, uint32_t origin) = 0;
    virtual uint64_t GetPosition() = 0;
    virtual bool SetSize(uint64_t size) = 0;
    virtual uint64_t GetSize() = 0;
    virtual bool Flush() = 0;
};
