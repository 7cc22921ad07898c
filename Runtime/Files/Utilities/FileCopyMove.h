// Copies and moves of files and folders that work across handlers: within
// one handler a move is its rename, between handlers (or when the system
// calls a rename cross-device) the data is copied and the source removed.
// A failed move leaves the destination as it was, restoring it from its
// backup when one was made, and every path that leaves data behind is
// reported.
#pragma once

#include <cstdint>

struct FileSystemEntry;

enum FileCopyMoveFlags : uint32_t
{
    // Delete the destination (recursively) before copying.
    kCopyReplaceExisting = 1,
    // Without kCopyReplaceExisting: move an existing destination aside to
    // "<destination>.bak" first, and drop that backup once the move succeeded.
    kMoveBackupExisting = 2,
};

bool CopyFileOrDirectory(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags);
// On failure the source's status tells why.
bool MoveFileOrDirectory(FileSystemEntry& source, FileSystemEntry& destination, uint32_t flags);
