// The files of loaded asset bundles under "archive:/". The handler is
// mounted in the file system while at least one bundle's archive is open and
// binds every "archive:/" entry to an inner archive handler that indexes the
// readers of all open bundles. Mounting and unmounting happen on the main
// thread; lookups are guarded by the inner handler's own mutex.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Files/FileSystemHandler.h"

#include <string>
#include <unordered_map>

class ArchiveFileSystem;
class ArchiveStorageReader;

class AssetBundleFileSystem : public FileSystemHandler
{
public:
    explicit AssetBundleFileSystem(const char* root);
    ~AssetBundleFileSystem() override;

    // Mounts this handler when needed and indexes the reader under its
    // mount prefix.
    bool MountArchive(ArchiveStorageReader* reader);
    // Drops the reader; the handler is unmounted once no reader is left.
    void UnmountArchive(ArchiveStorageReader* reader);
    bool IsMounted() const { return m_IsMounted; }
    ArchiveFileSystem* GetArchives() { return m_Archives; }

    // An attached entry never points at this handler: these answer nothing.
    bool Open(FileSystemEntry&, uint32_t, uint32_t) override { return false; }
    bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry&) override { return false; }
    bool Seek(FileSystemEntry&, int64_t, uint32_t) override { return false; }
    uint64_t Position(FileSystemEntry&) override { return 0; }
    bool Truncate(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry&) override { return 0; }

    bool IsOwner(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void Attach(FileSystemEntry& entry) override;
    void Detach(FileSystemEntry&) override {}
    const char* GetName() override { return "ArchiveRedirect"; }
    bool GetParent(const char*, EngineString&) override { return false; }
    const char* LastPathComponent(const char*) override { return nullptr; }
    bool IsDirectory(FileSystemEntry&) override { return false; }
    bool ReservedEntryQuery(FileSystemEntry& entry) override { return NotSupported(entry); }
    bool IsSymLink(FileSystemEntry& entry) override { return NotSupported(entry); }
    DateTime GetModificationTime(FileSystemEntry& entry) override;
    bool IsLocked(FileSystemEntry& entry) override { return NotSupported(entry); }
    bool ReservedEntryQueryWithArgument(FileSystemEntry&, uint64_t) override { return false; }
    bool SetFlags(FileSystemEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileSystemEntry&) override { return false; }
    bool CreateAsDir(FileSystemEntry&) override { return false; }
    bool Delete(FileSystemEntry&, bool) override { return false; }
    bool DeleteRecursive(FileSystemEntry& entry) override;
    bool ResolveSymLink(FileSystemEntry& entry, FileSystemEntry&) override { return NotSupported(entry); }
    bool Lock(FileSystemEntry& entry, uint32_t) override { return NotSupported(entry); }
    bool Copy(FileSystemEntry& entry, FileSystemEntry&) override { return NotSupported(entry); }
    bool Move(FileSystemEntry& entry, FileSystemEntry&) override { return NotSupported(entry); }
    std::pair<uint64_t, uint64_t> ReservedEntryPairQuery(FileSystemEntry&) override { return {0, 0}; }
    bool ExistsUnlessFlagged(FileSystemEntry& entry, bool) override { return NotSupported(entry); }
    bool Enumerate(FileSystemEntry&, dynamic_array<FileEntryInfo>&, bool, int*, uint32_t) override { return false; }
    bool ReservedEntryCheck(FileSystemEntry& entry) override { return NotSupported(entry); }
    bool Exists(FileSystemEntry&) override { return false; }

private:
    static bool NotSupported(FileSystemEntry& entry);
    void UnmountWhenIdle();

    // Relative path to target path; nothing in this system adds to it.
    std::unordered_map<std::string, std::string> m_Redirects;
    ArchiveFileSystem* m_Archives = nullptr;
    EngineString m_Root;
    bool m_IsMounted = false;
};

// The one instance, made on first use with the root "archive:/" and
// destroyed by a clean-up callback at shutdown.
AssetBundleFileSystem* GetAssetBundleFileSystem();
