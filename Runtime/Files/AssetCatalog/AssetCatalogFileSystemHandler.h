// Serves the prefix "res:": "res:" followed by a name (with or without '/'
// between them) reads the data asset of that name from the application's
// asset catalog. Read-only. The shell mounts it before the engine starts and
// removes it when the player shuts down.
#pragma once

#include "Runtime/Files/FileSystemHandler.h"

class AssetCatalogFileSystemHandler : public FileSystemHandler
{
public:
    // The catalog folder defaults to the bundle's (GetDataAssetCatalogPath).
    explicit AssetCatalogFileSystemHandler(const char* prefix, const char* catalogFolder = nullptr);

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
    bool IsLocked(FileSystemEntry& entry) override;
    bool ReservedEntryQueryWithArgument(FileSystemEntry& entry, uint64_t argument) override;
    bool SetFlags(FileSystemEntry& entry, uint32_t mask, uint32_t flags) override;
    bool CreateAsFile(FileSystemEntry& entry) override;
    bool CreateAsDir(FileSystemEntry& entry) override;
    bool Delete(FileSystemEntry& entry, bool recursive) override;
    bool DeleteRecursive(FileSystemEntry& entry) override;
    bool ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Lock(FileSystemEntry& entry, uint32_t mode) override;
    bool Copy(FileSystemEntry& source, FileSystemEntry& destination) override;
    bool Move(FileSystemEntry& source, FileSystemEntry& destination) override;
    std::pair<uint64_t, uint64_t> ReservedEntryPairQuery(FileSystemEntry& entry) override;
    bool ExistsUnlessFlagged(FileSystemEntry& entry, bool flag) override;
    bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, int* userWord,
                   uint32_t flags) override;
    bool ReservedEntryCheck(FileSystemEntry& entry) override;
    bool Exists(FileSystemEntry& entry) override;

    // The asset a path names: the path past the prefix and the '/' after it.
    const char* AssetNameOf(const char* path) const;

private:
    bool NotSupported(FileSystemEntry& entry);

    EngineString m_Prefix;
    EngineString m_CatalogFolder;
};
