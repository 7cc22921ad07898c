/*
 * Forwards open-file operations to the accessor handler held in the accessor's own copy of an
 * entry, which carries the open state from one call to the next. Open has to come first, since it
 * fills that copy; the other calls then hand the same entry back to the handler. Without a handler
 * they answer false or 0, except Close, which answers true.
 */
#include "Runtime/Files/FileAccessor.h"

#include "Runtime/Files/FileSystemHandler.h"

FileAccessor::~FileAccessor()
{
    // After an explicit Close the handler finds nothing open.
    if (isOpen && entry.accessorHandler != nullptr)
        entry.accessorHandler->Close(entry);
}

bool FileAccessor::Open(const FileSystemEntry& fileEntry, uint32_t mode, uint32_t flags)
{
    entry = fileEntry;
    // The stream belongs to this copy alone: the handler's Open stores it here, and a failure
    // status also lands here, not in the caller's entry.
    entry.data = nullptr;
    isOpen = true;
    return entry.accessorHandler != nullptr && entry.accessorHandler->Open(entry, mode, flags);
}

bool FileAccessor::Open(const char* path, uint32_t mode, uint32_t flags)
{
    // Binding picks the handler; a path that is too long gets none, so the Open below answers
    // false.
    FileSystemEntry bound(path);
    return Open(bound, mode, flags);
}

bool FileAccessor::Read(uint64_t length, void* buffer, uint64_t* count)
{
    // False need not mean an error: the local handler answers false with status 0 at the end of
    // the file.
    return entry.accessorHandler != nullptr && entry.accessorHandler->Read(entry, length, buffer, count);
}

bool FileAccessor::ReadAt(uint64_t offset, uint64_t length, void* buffer, uint64_t* count)
{
    return entry.accessorHandler != nullptr && entry.accessorHandler->ReadAt(entry, offset, length, buffer, count);
}

bool FileAccessor::Write(uint64_t length, const void* source, uint64_t* count)
{
    return entry.accessorHandler != nullptr && entry.accessorHandler->Write(entry, length, source, count);
}

bool FileAccessor::WriteAt(uint64_t offset, uint64_t length, const void* source, uint64_t* count)
{
    return entry.accessorHandler != nullptr && entry.accessorHandler->WriteAt(entry, offset, length, source, count);
}

bool FileAccessor::Seek(int64_t offset, uint32_t origin)
{
    return entry.accessorHandler != nullptr && entry.accessorHandler->Seek(entry, offset, origin);
}

uint64_t FileAccessor::Position()
{
    return entry.accessorHandler != nullptr ? entry.accessorHandler->Position(entry) : 0;
}

bool FileAccessor::Truncate(uint64_t length)
{
    return entry.accessorHandler != nullptr && entry.accessorHandler->Truncate(entry, length);
}

uint64_t FileAccessor::Size()
{
    return entry.accessorHandler != nullptr ? entry.accessorHandler->Size(entry) : 0;
}

bool FileAccessor::Close()
{
    if (!isOpen)
        return true;
    // An entry that found no handler has nothing to close.
    if (entry.accessorHandler == nullptr)
        return true;
    return entry.accessorHandler->Close(entry);
}
