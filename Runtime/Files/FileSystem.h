// The engine's one virtual file system. A path is answered by the most
// recently mounted handler that owns it, else by `root` (the local disk, or
// the chain of the player data archive and the local disk once that is
// mounted).
//
// Loading threads bind paths while the main thread mounts and unmounts
// handlers, so the mounted list, `root` and the current directory are read
// under a shared lock and changed under an exclusive one. Only the
// handlers' IsOwner and IsAbsolute are called under it (they must not call
// back into the file system); every other handler call is made outside it.
// A handler's owner must not delete it while entries bound to it are still
// in use.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Files/FileSystemTypes.h"

#include <shared_mutex>

struct FileSystemEntry;
class FileSystemHandler;
class LocalFileSystemiPhone;
class MemoryFileSystem;

class FileSystem
{
public:
    FileSystem();
    ~FileSystem();

    FileSystem(const FileSystem&) = delete;
    FileSystem& operator=(const FileSystem&) = delete;

    FileSystemHandler* FindHandler(const char* path);

    // Appends the handler (again, when it is already there); null is ignored.
    void MountHandler(FileSystemHandler* handler);
    // Removes every occurrence, keeping the others' order. Neither call
    // deletes the handler: its owner does.
    void UnmountHandler(FileSystemHandler* handler);
    // Mounts the memory handler unless it is mounted already.
    MemoryFileSystem* MountMemoryFileSystem();

    // Afterwards the memory handler is unmounted when it holds nothing but
    // its root folder.
    bool Delete(FileSystemEntry& entry, bool recursive);
    bool Delete(const char* path, bool recursive);
    bool Enumerate(const char* path, dynamic_array<FileEntryInfo>& out, bool recursive, uint32_t flags);

    // A path some mounted handler calls absolute is kept; any other is made
    // absolute by the local handler.
    EngineString ToAbsolute(const char* path);
    bool IsAbsolute(const char* path);

    EngineString GetCurrentDirectory();
    // Stores the path and returns the previous one. A path longer than 1039
    // characters is refused: the current directory stays as it was.
    EngineString SetCurrentDirectory(const char* path);

    // Serves the data folder from the archive first, then from the disk,
    // when the archive file exists and opens; otherwise changes nothing.
    void MountPlayerDataArchive(const char* archiveRoot, const char* archivePath);
    FileSystemHandler* GetPlayerDataArchive() { return m_PlayerDataArchive; }

    LocalFileSystemiPhone* GetLocalHandler() { return m_Local; }
    MemoryFileSystem* GetMemoryHandler() { return m_Memory; }
    EngineString GetApplicationContentsPath();
    EngineString GetLastErrorText();

private:
    bool IsMountedLocked(const FileSystemHandler* handler) const;
    bool IsAbsoluteForMounted(const char* path);
    void UnmountLocked(FileSystemHandler* handler);

    std::shared_mutex m_Lock;
    FileSystemHandler* m_Root;
    LocalFileSystemiPhone* m_Local;
    // The player data archive's handler; null until it is mounted.
    FileSystemHandler* m_PlayerDataArchive;
    // The chain of the local disk and that archive, which is then `m_Root`.
    FileSystemHandler* m_Chain;
    MemoryFileSystem* m_Memory;
    dynamic_array<FileSystemHandler*> m_Mounted;
    char m_CurrentDirectory[kFileSystemPathSize];
};

// Created once at the runtime's start (after the memory manager, before the
// start-up callbacks) and destroyed at the player's final clean-up.
void CreateFileSystem();
void DestroyFileSystem();
// Null before CreateFileSystem and after DestroyFileSystem.
FileSystem* GetFileSystem();
