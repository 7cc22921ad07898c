#include "Runtime/Files/Utilities/FileCopyMove.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/FileAccessor.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/Utilities/CopyThroughBuffer.h"

namespace
{
constexpr int kLogFileSystemError = 17;

bool SameHandlers(const FileSystemEntry& a, const FileSystemEntry& b)
{
    return a.handler == b.handler && a.accessorHandler == b.accessorHandler;
}

bool DeleteThroughFileSystem(FileSystemEntry& entry, bool recursive)
{
    FileSystem* fileSystem = GetFileSystem();
    return fileSystem != nullptr && fileSystem->Delete(entry, recursive);
}

void Report(const EngineString& message, int mode)
{
    ReportDebugMessage(message.c_str(), 0, "", __LINE__, mode, 0);
}

void ReportCleanupFailure(const FileSystemEntry& source, const FileSystemEntry& destination)
{
    Report(FormatString("Unable to cleanup copied data after failed file move operation from '%s' to '%s'.",
                        source.path, destination.path),
           kLogError);
}

void ReportRollbackFailure(const FileSystemEntry& source, const FileSystemEntry& destination, const char* backup)
{
    Report(FormatString("Error while rolling data back after failed file move operation from '%s' to '%s'. "
                        "Backup is located at '%s'",
                        source.path, destination.path, backup),
           kLogFileSystemError);
}

bool CopyFolder(FileSystemEntry& source, FileSystemEntry& destination)
{
    destination.handler->CreateAsDir(destination);
    dynamic_array<FileEntryInfo> items(MemLabel::DynamicArray);
    int userWord = 0;
    source.handler->Enumerate(source, items, false, &userWord, 0);
    for (const FileEntryInfo& item : items)
    {
        FileSystemEntry from(item.path);
        // Links to folders inside the copied folder are left out: following
        // them copies what lies elsewhere, and a link to the folder itself
        // nests copies without end.
        if (item.isDirectory && from.handler != nullptr && from.handler->IsSymLink(from))
            continue;
        EngineString target(destination.path);
        target += '/';
        target += from.LastPathComponent();
        // A target too long to name leaves `to` unbound, and its copy fails.
        FileSystemEntry to(target.c_str());
        if (!CopyFileOrDirectory(from, to, kCopyReplaceExisting))
            return false;
    }
    return true;
}

bool CopyBytes(FileSystemEntry& source, FileSystemEntry& destination)
{
    FileAccessor reader;
    FileAccessor writer;
    if (!reader.Open(source, kFileOpenRead, 0) || !writer.Open(destination, kFileOpenWrite, 0))
        return false;
    return CopyThroughBuffer(reader, writer, reader.Size());
}

bool MoveFolderSourceAway(FileSystemEntry& source, FileSystemEntry& destination)
{
    // Renaming the source aside first keeps its name free for a rollback
    // and makes the delete below work on a name nobody else uses.
    FileSystemEntry temporary(AppendPathNameExtension(EngineString(source.path), "tmp").c_str());
    FileSystemEntry* folderToDelete = &source;
    if (!SameHandlers(temporary, source))
    {
        source.status = kFileStatusCrossDevice;
    }
    else if (source.handler->Move(source, temporary))
    {
        folderToDelete = &temporary;
    }
    else if (source.status != kFileStatusCrossDevice && source.status != kFileStatusNotSupported)
    {
        if (!DeleteThroughFileSystem(destination, true))
            ReportCleanupFailure(source, destination);
        return false;
    }

    if (DeleteThroughFileSystem(*folderToDelete, true))
        return true;

    source.status = folderToDelete->status;
    if (!CopyFileOrDirectory(destination, source, 0))
        ReportRollbackFailure(source, destination, destination.path);
    return false;
}

bool MoveByCopying(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags)
{
    if (!CopyFileOrDirectory(source, destination, flags))
    {
        if (!DeleteThroughFileSystem(destination, true))
            ReportCleanupFailure(source, destination);
        return false;
    }
    if (!source.IsDirectory())
    {
        if (DeleteThroughFileSystem(source, false))
            return true;
        if (!DeleteThroughFileSystem(destination, false))
            ReportCleanupFailure(source, destination);
        return false;
    }
    return MoveFolderSourceAway(source, destination);
}
}

bool CopyFileOrDirectory(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags)
{
    if (source.handler == nullptr || destination.handler == nullptr)
        return false;
    if (flags & kCopyReplaceExisting)
        destination.handler->Delete(destination, true);
    if (source.IsDirectory())
        return CopyFolder(source, destination);
    if (SameHandlers(source, destination))
        return source.handler->Copy(source, destination);
    return CopyBytes(source, destination);
}

bool MoveFileOrDirectory(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags)
{
    // An unbound entry (a path too long to name) has nothing to move.
    if (source.handler == nullptr || destination.handler == nullptr)
        return false;

    if (SameHandlers(source, destination))
    {
        if (source.handler->Move(source, destination))
            return true;
        if (source.status != kFileStatusCrossDevice && source.status != kFileStatusNotSupported)
            return false;
    }
    else
    {
        source.status = kFileStatusCrossDevice;
    }

    FileSystemEntry backup;
    bool madeBackup = false;
    if ((flags & (kCopyReplaceExisting | kMoveBackupExisting)) == kMoveBackupExisting && destination.Exists())
    {
        backup.Set(AppendPathNameExtension(EngineString(destination.path), "bak").c_str());
        if (!SameHandlers(backup, destination))
        {
            destination.status = kFileStatusCrossDevice;
            return false;
        }
        if (!destination.handler->Move(destination, backup))
            return false;
        // Kept out of the device's backup while it exists.
        backup.SetFlags(11, 3);
        madeBackup = true;
    }

    if (MoveByCopying(source, destination, flags))
    {
        if (madeBackup && !DeleteThroughFileSystem(backup, true))
            Report(FormatString("Unable to delete backup after file move operation from '%s' to '%s'.", source.path,
                                destination.path),
                   kLogError);
        return true;
    }

    if (madeBackup)
    {
        bool restored = false;
        if (!SameHandlers(backup, destination))
            backup.status = kFileStatusCrossDevice;
        else
            restored = destination.handler->Move(backup, destination);
        if (!restored)
            ReportRollbackFailure(source, destination, backup.path);
    }
    return false;
}
