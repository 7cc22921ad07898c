// The engine's open-file object: one entry and one accessor (memory label
// Resource) between Open and Close, and the position after the last read or
// write made through it. Used by one thread at a time.
#pragma once

#include <cstdint>

struct FileSystemEntry;
class FileAccessor;

class File
{
public:
    File() = default;
    ~File();

    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // With kFileOpenRetry in flags a failed open is tried again every 0.2
    // seconds, five attempts in all. A failed open leaves the object closed.
    bool Open(const FileSystemEntry& entry, uint32_t mode, uint32_t flags);
    bool Open(const char* path, uint32_t mode, uint32_t flags);
    // False (after reporting "Closing file <path>") when the handler's close
    // failed. Close, and an Open over an open file, release a lock the object
    // still holds.
    bool Close();

    // Reads at a position; answers the count read.
    uint64_t Read(uint64_t position, void* buffer, uint64_t length);
    // Reads at the accessor's position; answers the count read.
    uint64_t Read(void* buffer, uint64_t length);
    // True only when all bytes were written.
    bool Write(const void* source, uint64_t length);
    // The entry's lock; the stream it opens stays with the entry until
    // unlocked or closed.
    bool Lock(uint32_t mode);
    uint64_t GetFileLength();
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }

    uint64_t GetPosition() const { return m_Position; }

private:
    void Release();

    FileSystemEntry* m_Entry = nullptr;
    FileAccessor* m_Accessor = nullptr;
    uint64_t m_Position = 0;
};
