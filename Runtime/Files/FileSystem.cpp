/*
 * Routes paths to a list of mounted handlers, searched from the newest to the oldest, with a root
 * handler as the fallback. Methods ending in Locked expect the caller to hold m_Lock already,
 * because a shared_mutex cannot be taken twice by one thread. The global instance is created and
 * destroyed without a lock, so no other thread may be using it at those moments. The memory
 * handler lives as long as the file system, but is mounted on demand and unmounted once a delete
 * leaves it empty.
 */
#include "Runtime/Files/FileSystem.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandler.h"
#include "Runtime/Files/Local/LocalFileSystemiPhone.h"
#include "Runtime/Files/MemoryFileSystem/MemoryFileSystem.h"

#include <cstring>
#include <mutex>

namespace
{
FileSystem* g_FileSystem = nullptr;
}

void CreateFileSystem()
{
    if (g_FileSystem == nullptr)
        g_FileSystem = KOVEX_NEW(FileSystem, MemLabel::File)();
}

void DestroyFileSystem()
{
    KOVEX_DELETE(g_FileSystem, MemLabel::File);
    // Entries set from now on find no file system and stay unbound, and CreateFileSystem can build
    // a new one.
    g_FileSystem = nullptr;
}

FileSystem* GetFileSystem()
{
    return g_FileSystem;
}

FileSystem::FileSystem()
    : m_Root(nullptr), m_Local(nullptr), m_PlayerDataArchive(nullptr), m_Chain(nullptr), m_Memory(nullptr),
      m_Mounted(MemLabel::File)
{
    // The initializer list leaves this buffer unset, and GetCurrentDirectory reads it up to its
    // terminator.
    m_CurrentDirectory[0] = '\0';
    m_Local = KOVEX_NEW(LocalFileSystemiPhone, MemLabel::File)();
    // This is a second pointer to the same object, so the destructor deletes m_Local and leaves
    // m_Root alone.
    m_Root = m_Local;
    // Mounted on first use, not now.
    m_Memory = KOVEX_NEW(MemoryFileSystem, MemLabel::File)("mem:/");
}

FileSystem::~FileSystem()
{
    // Mounted handlers belong to their owners; only our own go here.
    KOVEX_DELETE(m_Chain, MemLabel::File);
    KOVEX_DELETE(m_Memory, MemLabel::File);
    // The chain refers to the archive and the local disk, so it goes before both of them.
    KOVEX_DELETE(m_PlayerDataArchive, MemLabel::File);
    KOVEX_DELETE(m_Local, MemLabel::File);
}

FileSystemHandler* FileSystem::FindHandler(const char* path)
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    // The test comes before the decrement, so the unsigned index is safe to count down: three
    // mounts are visited as 2, 1, 0, and an empty list is skipped.
    for (size_t i = m_Mounted.size(); i-- > 0;)
    {
        if (m_Mounted[i]->IsOwner(path))
            return m_Mounted[i];
    }
    // The root is returned without asking IsOwner.
    return m_Root;
}

void FileSystem::MountHandler(FileSystemHandler* handler)
{
    if (handler == nullptr)
        return;
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    m_Mounted.push_back(handler);
}

void FileSystem::UnmountHandler(FileSystemHandler* handler)
{
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    UnmountLocked(handler);
}

void FileSystem::UnmountLocked(FileSystemHandler* handler)
{
    // Compacts the list in place: removing X from A, X, B, X moves B to index 1 and leaves kept at
    // 2. As kept never passes i, no element is overwritten before it is read, and the final resize
    // can only shrink the list. A handler that is not mounted changes nothing.
    size_t kept = 0;
    for (size_t i = 0; i < m_Mounted.size(); ++i)
    {
        if (m_Mounted[i] != handler)
            m_Mounted[kept++] = m_Mounted[i];
    }
    m_Mounted.resize_uninitialized(kept);
}

bool FileSystem::IsMountedLocked(const FileSystemHandler* handler) const
{
    for (FileSystemHandler* mounted : m_Mounted)
    {
        if (mounted == handler)
            return true;
    }
    return false;
}

MemoryFileSystem* FileSystem::MountMemoryFileSystem()
{
    // The test and the append share one exclusive lock, so two threads cannot both add the
    // handler. If it is already mounted, it keeps its place in the search order.
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    if (!IsMountedLocked(m_Memory))
        m_Mounted.push_back(m_Memory);
    return m_Memory;
}

bool FileSystem::Delete(FileSystemEntry& entry, bool recursive)
{
    if (entry.handler == nullptr)
        return false;
    const bool deleted = entry.handler->Delete(entry, recursive);
    if (entry.handler == m_Memory)
    {
        // Decided under the exclusive lock, so no binding sees a half-removed list.
        std::unique_lock<std::shared_mutex> lock(m_Lock);
        // This runs even when the delete failed. UnmountHandler would take the lock again, hence
        // the Locked form.
        if (m_Memory->IsEmpty())
            UnmountLocked(m_Memory);
    }
    return deleted;
}

bool FileSystem::Delete(const char* path, bool recursive)
{
    FileSystemEntry entry(path);
    return Delete(entry, recursive);
}

bool FileSystem::Enumerate(const char* path, dynamic_array<FileEntryInfo>& out, bool recursive, uint32_t flags)
{
    FileSystemHandler* chosen = FindHandler(path);
    if (chosen == nullptr)
        return false;
    // Unlike binding, the path is kept with its backslashes here.
    FileSystemEntry entry;
    if (!CopyPathIfItFits(entry.path, path != nullptr ? path : "", path != nullptr ? strlen(path) : 0))
        return false;
    // Set would convert the separators, so the entry is attached by hand. The call below goes
    // through the handler that Attach stored.
    chosen->Attach(entry);
    if (entry.handler == nullptr)
        return false;
    int userWord = 0;
    return entry.handler->Enumerate(entry, out, recursive, &userWord, flags);
}

EngineString FileSystem::ToAbsolute(const char* path)
{
    if (IsAbsoluteForMounted(path))
        return EngineString(path);
    // The shared lock of the test above is released by now; the local handler may call
    // GetCurrentDirectory, which takes it again.
    return m_Local->ToAbsolute(path);
}

bool FileSystem::IsAbsolute(const char* path)
{
    return IsAbsoluteForMounted(path) || m_Local->IsAbsolute(path);
}

bool FileSystem::IsAbsoluteForMounted(const char* path)
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    for (size_t i = m_Mounted.size(); i-- > 0;)
    {
        if (m_Mounted[i]->IsAbsolute(path))
            return true;
    }
    return false;
}

EngineString FileSystem::GetCurrentDirectory()
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    // The text is copied before the lock is released, so a concurrent change cannot be seen
    // halfway.
    return EngineString(m_CurrentDirectory);
}

EngineString FileSystem::SetCurrentDirectory(const char* path)
{
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    EngineString previous(m_CurrentDirectory);
    const char* text = path != nullptr ? path : "";
    const size_t length = strlen(text);
    // The length is tested here because CopyPathIfItFits empties its destination when it refuses a
    // text, which would lose the current directory.
    if (length <= kFileSystemMaxPathLength)
        CopyPathIfItFits(m_CurrentDirectory, text, length);
    return previous;
}

EngineString FileSystem::GetApplicationContentsPath()
{
    return m_Local->GetApplicationContentsPath();
}

EngineString FileSystem::GetLastErrorText()
{
    return m_Local->GetLastErrorText();
}
