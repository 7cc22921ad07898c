// The file operations of a handler whose open files are IFile objects kept in
// the entry's data: each goes to the entry's file, and answers false or 0
// when nothing is open.
#pragma once

#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Memory/IFile.h"

#include <cstdint>

// Reads the open file out of an entry's untyped data pointer, and the Forward functions build on
// it to pass their call to that file. The cast is unchecked, so these functions fit only entries
// whose data is null or was stored as an IFile pointer. No lock is taken here and the entry is not
// changed.
inline IFile* OpenFileOf(const FileSystemEntry& entry)
{
    return static_cast<IFile*>(entry.data);
}

// When nothing is open, the call is skipped and count is left as the caller set it.
inline bool ForwardReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t* count)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->ReadAt(offset, length, buffer, count);
}

inline bool ForwardRead(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t* count)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Read(length, buffer, count);
}

inline bool ForwardWriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* source,
                           uint64_t* count)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->WriteAt(offset, length, source, count);
}

inline bool ForwardWrite(FileSystemEntry& entry, uint64_t length, const void* source, uint64_t* count)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Write(length, source, count);
}

inline bool ForwardSeek(FileSystemEntry& entry, int64_t offset, uint32_t origin)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->Seek(offset, origin);
}

// A result of 0 can mean the start of the file or no file.
inline uint64_t ForwardPosition(FileSystemEntry& entry)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr ? file->GetPosition() : 0;
}

inline bool ForwardTruncate(FileSystemEntry& entry, uint64_t length)
{
    IFile* file = OpenFileOf(entry);
    return file != nullptr && file->SetSize(length);
}
