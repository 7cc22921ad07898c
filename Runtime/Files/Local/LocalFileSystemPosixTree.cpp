// The local handler's operations on whole files and folders: deleting,
// listing, copying, renaming, locking and links.
#include "Runtime/Files/Local/LocalFileSystemPosix.h"

#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Local/SystemErrorStatus.h"
#include "Runtime/Files/Utilities/CopyThroughBuffer.h"
#include "Runtime/Files/Utilities/FileUtilities.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
constexpr size_t kSymLinkTargetSize = 1024;

// flock on a descriptor without waiting; an interrupted call is repeated.
bool TryFlock(int descriptor, int operation)
{
    // LOCK_NB makes a lock held elsewhere fail at once with an errno other than EINTR, so the loop
    // ends and the result is false.
    int result;
    do
        result = flock(descriptor, operation | LOCK_NB);
    while (result != 0 && errno == EINTR);
    return result == 0;
}

// The hidden state picks which flag applies. A folder named .git is tested against the
// hidden-directory flag and the dot-name flag, but not against kEnumerateSkipDirectories.
bool IsDroppedByFlags(uint32_t flags, const char* name, bool isDirectory, bool isHidden)
{
    if (flags == 0)
        return false;
    if (isDirectory && isHidden && (flags & kEnumerateSkipHiddenDirectories))
        return true;
    if (isDirectory && !isHidden && (flags & kEnumerateSkipDirectories))
        return true;
    if (!isDirectory && isHidden && (flags & kEnumerateSkipHiddenFiles))
        return true;
    if (!isDirectory && !isHidden && (flags & kEnumerateSkipFiles))
        return true;
    return (flags & kEnumerateSkipDotNames) && name[0] == '.';
}
}

// Results of deleting the children are not collected. A child that remains makes the final rmdir
// fail, and that is how the caller learns of it.
bool LocalFileSystemPosix::Delete(FileSystemEntry& entry, bool recursive)
{
    // A link to a folder counts as a folder, but is never descended into.
    if (IsDirectory(entry))
    {
        const bool isLink = IsSymLink(entry);
        if (recursive && !isLink)
        {
            dynamic_array<FileEntryInfo> items(MemLabel::DynamicArray);
            int userWord = 0;
            // One level is enough, because deleting each child folder lists that folder in turn.
            // The list is complete before the first deletion, so no folder is read while its items
            // disappear.
            Enumerate(entry, items, false, &userWord, 0);
            FileSystem* fileSystem = GetFileSystem();
            for (const FileEntryInfo& item : items)
            {
                // Children go through the global file system when there is one. Otherwise a fresh
                // entry is attached to this handler, which recurses directly.
                if (fileSystem != nullptr)
                {
                    fileSystem->Delete(item.path, true);
                    continue;
                }
                FileSystemEntry child;
                CopyPathIfItFits(child.path, item.path, strlen(item.path));
                Attach(child);
                Delete(child, true);
            }
        }
        // rmdir refuses a link even when it points to a folder, so links fall through to unlink,
        // which removes the link and leaves its target alone.
        if (!isLink)
            return rmdir(entry.path) == 0;
    }
    return unlink(entry.path) == 0;
}

bool LocalFileSystemPosix::ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target)
{
    if (!IsSymLink(entry))
    {
        target.Set(entry.path);
        return true;
    }
    char buffer[kSymLinkTargetSize];
    const ssize_t length = readlink(entry.path, buffer, sizeof(buffer));
    // readlink adds no terminator and cuts long targets silently, so a full buffer counts as a cut
    // one. A length of 1023 is accepted and leaves the last byte for the terminator; 1024 is
    // refused.
    if (length < 0 || static_cast<size_t>(length) >= sizeof(buffer))
        return false;
    buffer[length] = '\0';
    target.Set(buffer);
    return true;
}

bool LocalFileSystemPosix::Lock(FileSystemEntry& entry, uint32_t mode)
{
    if (mode == kFileLockUnlock)
    {
        FILE* stream = static_cast<FILE*>(entry.data);
        // If the unlock fails, the stream stays open in the entry and Close is not reached.
        if (stream == nullptr || !TryFlock(fileno(stream), LOCK_UN))
            return false;
        return Close(entry);
    }

    // A stream that is already open is reused. A new one is opened for reading and writing, even
    // for a shared lock.
    if (entry.data == nullptr && !Open(entry, kFileOpenReadWrite, 1))
        return false;
    FILE* stream = static_cast<FILE*>(entry.data);
    // An unknown mode becomes -1, which skips flock and ends in the Close below with a false
    // result.
    const int operation = mode == kFileLockShared ? LOCK_SH : mode == kFileLockExclusive ? LOCK_EX : -1;
    // The lock lasts as long as the stream stays open in the entry.
    if (operation >= 0 && TryFlock(fileno(stream), operation))
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::IsLocked(FileSystemEntry& entry)
{
    if (IsDirectoryCreated(entry.path))
    {
        // A link to a folder is not descended into: a folder holding links
        // to itself would be walked without end.
        if (IsSymLink(entry))
            return false;
        // The first locked item settles the answer, so the remaining items are not probed.
        FolderContents contents;
        GetFolderContentsAtPath(entry.path, contents);
        for (const EngineString& item : contents)
        {
            if (IsFileLocked(item.c_str()))
                return true;
        }
        return false;
    }
    if (!IsFileCreated(entry.path))
        return false;

    FILE* stream = fopen(entry.path, "rb");
    // The file exists but cannot be opened, so it is reported as locked.
    if (stream == nullptr)
        return true;
    // An exclusive request conflicts with shared and exclusive locks alike, so one probe finds
    // both. flock locks belong to the open stream, so a lock this process holds through another
    // stream is found too.
    const bool unlocked = TryFlock(fileno(stream), LOCK_EX);
    if (unlocked)
        TryFlock(fileno(stream), LOCK_UN);
    fclose(stream);
    return !unlocked;
}

bool LocalFileSystemPosix::Copy(FileSystemEntry& source, FileSystemEntry& destination)
{
    FileAccessor reader;
    FileAccessor writer;
    // The source is opened first, so a source that cannot be opened leaves the destination
    // untouched.
    if (!reader.Open(source.path, kFileOpenRead, 0) || !writer.Open(destination.path, kFileOpenWrite, 0))
        return false;
    return CopyThroughBuffer(reader, writer, reader.Size());
}

bool LocalFileSystemPosix::Move(FileSystemEntry& source, FileSystemEntry& destination)
{
    const EngineString from = ToAbsolute(source.path);
    const EngineString to = ToAbsolute(destination.path);
    // rename does not cross file systems: it fails with EXDEV, which becomes
    // kFileStatusCrossDevice, and nothing is copied instead. errno is read straight after the
    // failure, before another call can change it.
    source.status = rename(from.c_str(), to.c_str()) == 0 ? kFileStatusOk : FileStatusFromSystemError(errno);
    return source.status == kFileStatusOk;
}

bool LocalFileSystemPosix::Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive,
                                     int* userWord, uint32_t flags)
{
    DIR* folder = opendir(entry.path);
    if (folder == nullptr)
        return false;

    char prefix[kFileSystemPathSize];
    size_t prefixLength = strlen(entry.path);
    memcpy(prefix, entry.path, prefixLength + 1);
    // Gives the prefix exactly one closing slash: "/a" becomes "/a/", while "/" stays as it is, so
    // item paths get no double slash.
    if (prefixLength == 0 || prefix[prefixLength - 1] != '/')
    {
        if (prefixLength >= kFileSystemMaxPathLength)
        {
            closedir(folder);
            return false;
        }
        prefix[prefixLength++] = '/';
        prefix[prefixLength] = '\0';
    }

    bool listed = true;
    while (dirent* item = readdir(folder))
    {
        const char* name = item->d_name;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0)
            continue;

        // An item whose path does not fit is not listed under a cut name:
        // the listing stops and reports failure instead.
        const size_t nameLength = strlen(name);
        // The slot is added before the length check, so each path that rejects the item must pop
        // it again.
        FileEntryInfo* info = out.emplace_back();
        if (info == nullptr || prefixLength + nameLength > kFileSystemMaxPathLength)
        {
            if (info != nullptr)
                out.pop_back();
            listed = false;
            break;
        }
        memcpy(info->path, prefix, prefixLength);
        memcpy(info->path + prefixLength, name, nameLength + 1);

        struct stat status;
        // stat follows links, so a link to a folder is marked as a directory. A link whose target
        // is gone fails here and is listed as a file with a default time.
        const bool known = stat(info->path, &status) == 0;
        info->isDirectory = known && S_ISDIR(status.st_mode);
        info->isSymLink = false;
        info->isHidden = name[0] == '.';
        info->modificationTime = known ? DateTimeFromSeconds(static_cast<uint64_t>(status.st_mtime)) : DateTime();

        if (IsDroppedByFlags(flags, name, info->isDirectory, info->isHidden))
        {
            // Leaving here also skips the descent below, so nothing under a dropped folder is
            // listed.
            out.pop_back();
            continue;
        }
        // Links to folders are listed but not descended into, for the same reason.
        struct stat linkStatus;
        const bool isLink = lstat(info->path, &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        if (recursive && info->isDirectory && !isLink)
        {
            FileSystemEntry child;
            // The path is copied out first because the nested call appends to out and may move its
            // storage. info must not be used after that call.
            CopyPathIfItFits(child.path, info->path, strlen(info->path));
            Attach(child);
            if (!Enumerate(child, out, recursive, userWord, flags))
            {
                // A subfolder that cannot be listed stops the whole listing; the break still
                // reaches closedir.
                listed = false;
                break;
            }
        }
    }
    closedir(folder);
    return listed;
}
