// Mounting the player data archive in front of the data folder: a chain of
// the local disk and the archive becomes the file system's root.
#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/HandlerChain.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Local/LocalFileSystemiPhone.h"

#include <mutex>

void FileSystem::MountPlayerDataArchive(const char* archiveRoot, const char* archivePath)
{
    // A missing archive is an ordinary case, so this returns without a message, unlike the
    // failures below.
    FileSystemEntry archive(archivePath);
    if (archive.handler == nullptr || !archive.Exists())
        return;
    {
        // Shared access is enough to test the pointer, and the scope ends it before the archive is
        // mounted, so that work is not done under m_Lock.
        std::shared_lock<std::shared_mutex> lock(m_Lock);
        if (m_PlayerDataArchive != nullptr)
        {
            ConsolePrint("Player data archive is already mounted!");
            return;
        }
    }
    ArchiveFileSystem* archives = KOVEX_NEW(ArchiveFileSystem, MemLabel::File)(archiveRoot);
    if (!archives->MountArchive(archivePath, nullptr))
    {
        ConsolePrint("Failed to install Player data archive: %s!", archivePath);
        // Nothing has been published yet, so the failed archive system is still this function's to
        // delete.
        KOVEX_DELETE(archives, MemLabel::File);
        return;
    }
    HandlerChain* chain = KOVEX_NEW(HandlerChain, MemLabel::File)();
    chain->PushHandler(m_Local);
    chain->PushHandler(archives);

    // The chain is complete before the exclusive lock is taken, and the three members change under
    // it together, so a reader holding the shared lock sees all of them or none.
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    m_PlayerDataArchive = archives;
    m_Chain = chain;
    m_Root = chain;
}
