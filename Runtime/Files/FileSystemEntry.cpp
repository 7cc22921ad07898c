/*
 * Binds a path to its handler and forwards operations to it. Set stores the path, asks the
 * FileSystem for a handler and lets Attach fill in the handler fields; copying reuses the other
 * entry's handler without a new lookup. Whenever a binding is replaced or destroyed, Detach runs
 * while the handler pointer is still set. An open stream is never duplicated by a copy; Lock hands
 * it over explicitly.
 */
#include "Runtime/Files/FileSystemEntry.h"

#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemHandler.h"

#include <cstring>

bool CopyPathIfItFits(char (&destination)[kFileSystemPathSize], const char* text, size_t length)
{
    // A text of 1039 characters puts its terminator at index 1039, the last one; 1040 characters
    // would write past the end.
    if (length > kFileSystemMaxPathLength)
    {
        destination[0] = '\0';
        return false;
    }
    // The text may overlap the destination, which memcpy does not allow.
    memmove(destination, text, length);
    destination[length] = '\0';
    return true;
}

FileSystemEntry::FileSystemEntry()
{
    Reset();
}

FileSystemEntry::FileSystemEntry(const char* text)
{
    // Set detaches first and so reads the handler field, which must not be uninitialized.
    Reset();
    Set(text);
}

FileSystemEntry::FileSystemEntry(const FileSystemEntry& other)
{
    Reset();
    CopyFrom(other);
}

FileSystemEntry& FileSystemEntry::operator=(const FileSystemEntry& other)
{
    // Assigning an entry to itself would otherwise clear the path before copying it.
    if (this != &other)
    {
        DetachFromHandler();
        Reset();
        CopyFrom(other);
    }
    return *this;
}

FileSystemEntry::~FileSystemEntry()
{
    DetachFromHandler();
}

void FileSystemEntry::Reset()
{
    path[0] = '\0';
    handler = nullptr;
    accessorHandler = nullptr;
    data = nullptr;
    status = kFileStatusOk;
}

void FileSystemEntry::CopyFrom(const FileSystemEntry& other)
{
    // Both paths have the same capacity, so the copy always fits.
    CopyPathIfItFits(path, other.path, strlen(other.path));
    // An entry with only an accessor handler keeps it through this copy, as Attach is then not
    // called.
    handler = other.handler;
    accessorHandler = other.accessorHandler;
    if (handler != nullptr)
        handler->Attach(*this);
}

void FileSystemEntry::DetachFromHandler()
{
    if (handler != nullptr)
        handler->Detach(*this);
}

void FileSystemEntry::Set(const char* text)
{
    // The caller may hand us our own path; keep what it said before resetting.
    char given[kFileSystemPathSize];
    // Null counts as an empty path, which still goes through the handler lookup.
    const size_t length = text != nullptr ? strlen(text) : 0;
    const bool fits = CopyPathIfItFits(given, text != nullptr ? text : "", length);

    DetachFromHandler();
    Reset();
    if (!fits)
    {
        status = kFileStatusFailed;
        return;
    }
    // The extra byte carries the terminator.
    memcpy(path, given, length + 1);
    ConvertSeparatorsToForward(path);

    // The handler is chosen for the text as given, before the separators changed.
    FileSystem* fileSystem = GetFileSystem();
    FileSystemHandler* found = fileSystem != nullptr ? fileSystem->FindHandler(given) : nullptr;
    if (found != nullptr)
        found->Attach(*this);
}

const char* FileSystemEntry::LastPathComponent() const
{
    // A '/' wins even when a '\' follows it: "a/b\c" gives "b\c", and "a/" gives an empty name.
    if (const char* slash = strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool FileSystemEntry::Exists()
{
    return handler != nullptr && handler->Exists(*this);
}

bool FileSystemEntry::IsDirectory()
{
    return handler != nullptr && handler->IsDirectory(*this);
}

bool FileSystemEntry::IsDirectoryAndExists()
{
    return IsDirectory() && Exists();
}

bool FileSystemEntry::CreateAsDir()
{
    return handler != nullptr && handler->CreateAsDir(*this);
}

bool FileSystemEntry::SetFlags(uint32_t mask, uint32_t flags)
{
    return handler != nullptr && handler->SetFlags(*this, mask, flags);
}

bool FileSystemEntry::IsLocked()
{
    return handler != nullptr && handler->IsLocked(*this);
}

uint64_t FileSystemEntry::Size()
{
    // This asks the accessor handler, so it also works for entries without a path handler.
    return accessorHandler != nullptr ? accessorHandler->Size(*this) : 0;
}

bool FileSystemEntry::Lock(uint32_t mode, FileAccessor* accessor)
{
    if (handler == nullptr || !handler->Lock(*this, mode))
        return false;
    if (accessor != nullptr)
    {
        // The assignment leaves data null, so the stream is moved separately, and clearing it here
        // leaves one owner. If the lock opened no stream, the accessor is not marked open.
        accessor->entry = *this;
        accessor->entry.data = data;
        data = nullptr;
        // The accessor now owns the stream, so it must close it.
        accessor->isOpen = accessor->entry.data != nullptr;
    }
    return true;
}
