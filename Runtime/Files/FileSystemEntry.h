// A path bound to the handler that answers for it. A plain record copied by
// value: it lives on the stack or inside the object that uses it and never
// allocates. While a file is open through it, the handler keeps its open
// state in `data`.
//
// A path longer than 1039 characters is refused: the entry stays unbound
// (no handler, so every operation answers false) with status
// kFileStatusFailed. Cutting it would bind another, shorter path, and a
// delete or a write would then act on a file nobody named.
#pragma once

#include "Runtime/Files/FileSystemTypes.h"

#include <cstdint>

class FileAccessor;
class FileAccessorHandler;
class FileSystemHandler;

struct FileSystemEntry
{
    char path[kFileSystemPathSize];
    FileSystemHandler* handler;
    // The same object as `handler`, except for entries of an open file
    // object (IFileAdapter), which have no path handler.
    FileAccessorHandler* accessorHandler;
    void* data;
    uint32_t status;

    FileSystemEntry();
    explicit FileSystemEntry(const char* path);
    // A copy has the path and handlers but no open state, and status 0.
    FileSystemEntry(const FileSystemEntry& other);
    FileSystemEntry& operator=(const FileSystemEntry& other);
    ~FileSystemEntry();

    // Resets the entry and binds it to the path (see the note above).
    void Set(const char* path);

    // The text after the last '/', else after the last '\', else the path.
    const char* LastPathComponent() const;

    // Forwarders; false or 0 when the entry has no handler.
    bool Exists();
    bool IsDirectory();
    bool IsDirectoryAndExists();
    bool CreateAsDir();
    bool SetFlags(uint32_t mask, uint32_t flags);
    bool IsLocked();
    uint64_t Size();

    // The handler's Lock. On success an accessor, when given, takes over the
    // stream the lock opened (its entry becomes a copy of this one).
    bool Lock(uint32_t mode, FileAccessor* accessor);

private:
    void Reset();
    void CopyFrom(const FileSystemEntry& other);
    void DetachFromHandler();
};
