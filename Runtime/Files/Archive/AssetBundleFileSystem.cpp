/*
 * Answers for the paths under one root by handing each entry to some other handler, and keeps
 * itself registered in the global file system only while that is useful. MountArchive registers it
 * and fills an inner archive handler; UnmountArchive empties that handler again and
 * UnmountWhenIdle takes the registration back. Attach is where paths are resolved: a redirect
 * comes first, then the inner archives, then the local disk. The instance behind
 * GetAssetBundleFileSystem is shared and is created without a lock.
 */
#include "Runtime/Files/Archive/AssetBundleFileSystem.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Paths/PathNames.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/Local/LocalFileSystemiPhone.h"

#include <cstring>

namespace
{
AssetBundleFileSystem* g_AssetBundleFileSystem = nullptr;

void DestroyAssetBundleFileSystem(void*)
{
    if (g_AssetBundleFileSystem != nullptr)
    {
        KOVEX_DELETE(g_AssetBundleFileSystem, MemLabel::File);
        // Clearing the pointer lets a later GetAssetBundleFileSystem build a new instance instead
        // of returning the deleted one.
        g_AssetBundleFileSystem = nullptr;
    }
}

InitCleanupRegistration g_AssetBundleFileSystemCleanup(nullptr, DestroyAssetBundleFileSystem);

bool BeginsWith(const char* path, const EngineString& prefix)
{
    // Case-sensitive. With the prefix "archive:/" nine characters are compared, so "archive:/a"
    // matches, while "archive:" fails at its terminator.
    return path != nullptr && strncmp(path, prefix.c_str(), prefix.size()) == 0;
}
}

AssetBundleFileSystem* GetAssetBundleFileSystem()
{
    if (g_AssetBundleFileSystem == nullptr)
        g_AssetBundleFileSystem = KOVEX_NEW(AssetBundleFileSystem, MemLabel::File)("archive:/");
    return g_AssetBundleFileSystem;
}

AssetBundleFileSystem::AssetBundleFileSystem(const char* root) : m_Root(root != nullptr ? root : "") {}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    // The registration goes first, so the file system no longer holds this handler when its
    // archives are deleted.
    if (m_IsMounted)
    {
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->UnmountHandler(this);
    }
    if (m_Archives != nullptr)
        KOVEX_DELETE(m_Archives, MemLabel::File);
}

bool AssetBundleFileSystem::MountArchive(ArchiveStorageReader* reader)
{
    if (!m_IsMounted)
    {
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->MountHandler(this);
        m_IsMounted = true;
    }
    if (m_Archives == nullptr)
        m_Archives = KOVEX_NEW(ArchiveFileSystem, MemLabel::File)(m_Root.c_str());
    // The handler is mounted before the reader is added, so a refused reader on an otherwise empty
    // handler has to be rolled back through UnmountWhenIdle.
    const bool added = m_Archives->AddArchive(reader);
    if (!added)
        UnmountWhenIdle();
    return added;
}

void AssetBundleFileSystem::UnmountArchive(ArchiveStorageReader* reader)
{
    if (m_Archives == nullptr)
        return;
    m_Archives->RemoveArchive(reader);
    UnmountWhenIdle();
}

void AssetBundleFileSystem::UnmountWhenIdle()
{
    // Redirects need the handler mounted even without archives. The inner handler is kept when
    // idle, so pointers from GetArchives last until destruction and the next mount reuses it.
    if (m_IsMounted && m_Redirects.empty() && m_Archives != nullptr && !m_Archives->HasArchives())
    {
        if (FileSystem* fileSystem = GetFileSystem())
            fileSystem->UnmountHandler(this);
        m_IsMounted = false;
    }
}

bool AssetBundleFileSystem::IsOwner(const char* path)
{
    return BeginsWith(path, m_Root);
}

EngineString AssetBundleFileSystem::ToAbsolute(const char* path)
{
    if (IsAbsolute(path))
        return EngineString(path);
    return AppendPathName(m_Root, EngineString(path != nullptr ? path : ""));
}

bool AssetBundleFileSystem::IsAbsolute(const char* path)
{
    return BeginsWith(path, m_Root);
}

void AssetBundleFileSystem::Attach(FileSystemEntry& entry)
{
    // Redirects are keyed by the path without the root.
    const char* relative = SkipPathPrefix(entry.path, m_Root.c_str(), m_Root.size(), true);
    const auto redirect = m_Redirects.find(relative);
    if (redirect != m_Redirects.end())
    {
        CopyPathIfItFits(entry.path, redirect->second.c_str(), redirect->second.size());
        FileSystem* fileSystem = GetFileSystem();
        // The new path may belong to another handler, so the owner is looked up again; if none is
        // found, the entry stays unbound.
        if (FileSystemHandler* target = fileSystem != nullptr ? fileSystem->FindHandler(entry.path) : nullptr)
            target->Attach(entry);
        return;
    }
    if (m_Archives != nullptr)
    {
        m_Archives->Attach(entry);
        return;
    }
    if (FileSystem* fileSystem = GetFileSystem())
        fileSystem->GetLocalHandler()->Attach(entry);
}

DateTime AssetBundleFileSystem::GetModificationTime(FileSystemEntry& entry)
{
    // The status on the entry tells this default time from a real one.
    NotSupported(entry);
    return DateTime();
}

bool AssetBundleFileSystem::DeleteRecursive(FileSystemEntry& entry)
{
    Delete(entry, true);
    return true;
}

bool AssetBundleFileSystem::NotSupported(FileSystemEntry& entry)
{
    entry.status = kFileStatusNotSupported;
    return false;
}
