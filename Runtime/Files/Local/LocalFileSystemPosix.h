// The local disk through standard I/O streams and POSIX calls: every path
// is its own, relative paths are joined to the file system's current
// directory, system errors map to file statuses, and locks are advisory
// locks that are never waited for. One stream per entry that opened it.
#pragma once

#include "Runtime/Files/Local/LocalFileSystemHandler.h"

#include <mutex>

// The handler keeps no per-file state: an open stream lives in the entry's data pointer, so each
// entry carries its own position and lock. The only data member besides the once flag is the
// cached home folder.
class LocalFileSystemPosix : public LocalFileSystemHandler
{
public:
    bool Open(FileSystemEntry& entry, uint32_t mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t* count) override;
    bool Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t* count) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* source,
                 uint64_t* count) override;
    bool Write(FileSystemEntry& entry, uint64_t length, const void* source, uint64_t* count) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, uint32_t origin) override;
    uint64_t Position(FileSystemEntry& entry) override;
    bool Truncate(FileSystemEntry& entry, uint64_t length) override;
    uint64_t Size(FileSystemEntry& entry) override;

    bool IsOwner(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void Attach(FileSystemEntry& entry) override;
    void Detach(FileSystemEntry& entry) override;
    const char* GetName() override;
    bool GetParent(const char* path, EngineString& parent) override;
    const char* LastPathComponent(const char* path) override;
    bool IsDirectory(FileSystemEntry& entry) override;
    bool ReservedEntryQuery(FileSystemEntry& entry) override;
    bool IsSymLink(FileSystemEntry& entry) override;
    DateTime GetModificationTime(FileSystemEntry& entry) override;
    // Answers by briefly taking a lock itself, so the result describes that moment and reserves
    // nothing. To keep others out, call Lock and test its result.
    bool IsLocked(FileSystemEntry& entry) override;
    bool ReservedEntryQueryWithArgument(FileSystemEntry& entry, uint64_t argument) override;
    bool SetFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileSystemEntry& entry) override;
    bool CreateAsDir(FileSystemEntry& entry) override;
    // Without recursive, a folder that still has items is refused by rmdir and stays as it was.
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override;
    // Follows one link, not a chain; an entry that is no link resolves to its own path.
    bool ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target) override;
    // Locking opens the entry when it has no stream yet. Unlocking, and a lock attempt that fails,
    // close the stream, so the caller must open the entry again before using it.
    bool Lock(FileSystemEntry& entry, uint32_t mode) override;
    bool Copy(FileSystemEntry& source, FileSystemEntry& destination) override;
    // The reason for a failure is left in the source entry's status; the destination entry is not
    // changed.
    bool Move(FileSystemEntry& source, FileSystemEntry& destination) override;
    std::pair<uint64_t, uint64_t> ReservedEntryPairQuery(FileSystemEntry& entry) override;
    bool ExistsUnlessFlagged(FileSystemEntry& entry, bool flag) override;
    // Appends to out without clearing it. After a false return, out may still hold the items found
    // before the failure.
    bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, int* userWord,
                   uint32_t flags) override;
    bool ReservedEntryCheck(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;

    EngineString GetApplicationPath() override;
    EngineString GetApplicationContentsPath() override;
    EngineString GetManagedPath() override;
    // Built on the virtual GetApplicationContentsPath, and GetManagedPath is built on this one. A
    // subclass that overrides the contents path therefore moves both folders without replacing
    // them.
    EngineString GetDataPath() override;
    // Creates the Caches folder on the way, unless the user data path is empty.
    EngineString GetTemporaryCachePath() override;
    EngineString GetUserDataPath() override;
    // Reads HOME on each call and returns an empty string when it is unset. GetUserDataPath
    // returns this same folder.
    EngineString GetUserConfigPath() override;
    EngineString GetLastErrorText() override;
    bool ReservedLocalQuery() override;

private:
    const EngineString& HomeFolder();

    // Filled once, on the first path that begins with '~'.
    std::once_flag m_HomeFolderOnce;
    EngineString m_HomeFolder;
};
