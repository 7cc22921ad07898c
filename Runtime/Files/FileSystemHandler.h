// The interface every file-system handler implements. A path finds its
// handler through the FileSystem; the handler is then called with the entry
// that binds the path, and keeps whatever it needs for an open file in the
// entry's data.
//
// FileAccessorHandler has the operations on an open file; FileSystemHandler
// adds the path operations. The order of the operations is part of the
// interface. An out count, when given, receives the number of bytes moved.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Files/FileSystemTypes.h"

#include <cstdint>
#include <utility>

struct FileSystemEntry;

class FileAccessorHandler
{
public:
    FileAccessorHandler() = default;
    virtual ~FileAccessorHandler() = default;

    FileAccessorHandler(const FileAccessorHandler&) = delete;
    FileAccessorHandler& operator=(const FileAccessorHandler&) = delete;

    // On success binds the entry's handlers to itself and keeps its open
    // state in the entry's data.
    virtual bool Open(FileSystemEntry& entry, uint32_t mode, uint32_t flags) = 0;
    virtual bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t* count) = 0;
    virtual bool Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t* count) = 0;
    virtual bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* source,
                         uint64_t* count) = 0;
    virtual bool Write(FileSystemEntry& entry, uint64_t length, const void* source, uint64_t* count) = 0;
    // Ends the open state; the entry's data becomes null.
    virtual bool Close(FileSystemEntry& entry) = 0;
    // origin: kFileSeekBegin, kFileSeekCurrent or kFileSeekEnd.
    virtual bool Seek(FileSystemEntry& entry, int64_t offset, uint32_t origin) = 0;
    virtual uint64_t Position(FileSystemEntry& entry) = 0;
    virtual bool Truncate(FileSystemEntry& entry, uint64_t length) = 0;
    // 0 when unknown.
    virtual uint64_t Size(FileSystemEntry& entry) = 0;
};

class FileSystemHandler : public FileAccessorHandler
{
public:
    // Whether this handler answers for the path.
    virtual bool IsOwner(const char* path) = 0;
    virtual EngineString ToAbsolute(const char* path) = 0;
    virtual bool IsAbsolute(const char* path) = 0;
    // Binds the entry: sets its handler and accessor handler.
    virtual void Attach(FileSystemEntry& entry) = 0;
    // Called when a bound entry is destroyed.
    virtual void Detach(FileSystemEntry& entry) = 0;
    virtual const char* GetName() = 0;
    virtual bool GetParent(const char* path, EngineString& parent) = 0;
    // Points into the path at its last component.
    virtual const char* LastPathComponent(const char* path) = 0;
    virtual bool IsDirectory(FileSystemEntry& entry) = 0;
    virtual bool ReservedEntryQuery(FileSystemEntry& entry) = 0;
    virtual bool IsSymLink(FileSystemEntry& entry) = 0;
    // Zero when unknown.
    virtual DateTime GetModificationTime(FileSystemEntry& entry) = 0;
    // Whether another holder keeps the file locked.
    virtual bool IsLocked(FileSystemEntry& entry) = 0;
    virtual bool ReservedEntryQueryWithArgument(FileSystemEntry& entry, uint64_t argument) = 0;
    virtual bool SetFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags) = 0;
    // An empty file.
    virtual bool CreateAsFile(FileSystemEntry& entry) = 0;
    // A folder whose parent exists.
    virtual bool CreateAsDir(FileSystemEntry& entry) = 0;
    virtual bool Delete(FileSystemEntry& entry, bool recursive) = 0;
    virtual bool DeleteRecursive(FileSystemEntry& entry) = 0;
    virtual bool ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target) = 0;
    // mode: kFileLockShared, kFileLockExclusive or kFileLockUnlock.
    virtual bool Lock(FileSystemEntry& entry, uint32_t mode) = 0;
    // Within this handler.
    virtual bool Copy(FileSystemEntry& source, FileSystemEntry& destination) = 0;
    // A rename within this handler; sets the source's status.
    virtual bool Move(FileSystemEntry& source, FileSystemEntry& destination) = 0;
    virtual std::pair<uint64_t, uint64_t> ReservedEntryPairQuery(FileSystemEntry& entry) = 0;
    virtual bool ExistsUnlessFlagged(FileSystemEntry& entry, bool flag) = 0;
    // Appends the folder's items. The user word is passed on to recursive
    // calls and read by nobody.
    virtual bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, int* userWord,
                           uint32_t flags) = 0;
    virtual bool ReservedEntryCheck(FileSystemEntry& entry) = 0;
    virtual bool Exists(FileSystemEntry& entry) = 0;
};
