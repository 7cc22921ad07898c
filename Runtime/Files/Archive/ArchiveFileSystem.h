// The files inside one or more archives, seen as the files of a folder. A
// path becomes a key by removing the root from its beginning and then one
// leading '/'; a node's key is its archive's name prefix followed by its
// path. Opening a file hands out an ArchiveReadFile of the node's reader.
// Read-only: it creates, deletes, moves and locks nothing.
//
// `mutex` guards the index and the reader lists; reads of open files go
// through the file and its reader, outside it.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Files/FileSystemHandler.h"

#include <functional>
#include <map>
#include <string>
#include <sparsehash/dense_hash_map>

class ArchiveStorageReader;
struct StorageNode;

class ArchiveFileSystem : public FileSystemHandler
{
public:
    // One trailing '/' of the root is dropped.
    explicit ArchiveFileSystem(const char* root);
    // Releases the readers it mounted from a path.
    ~ArchiveFileSystem() override;

    // Opens the archive and indexes it; false when it cannot be opened or the
    // path is mounted already.
    bool MountArchive(const char* archivePath, const char* namePrefix);
    // Indexes a reader its caller keeps; no reference is taken.
    bool AddArchive(ArchiveStorageReader* reader);
    // Drops a reader's keys and the reader; neither released nor unmounted.
    bool RemoveArchive(ArchiveStorageReader* reader);
    bool HasArchives();

    bool Open(FileSystemEntry& entry, uint32_t mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t* count) override;
    bool Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t* count) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* source,
                 uint64_t* count) override;
    bool Write(FileSystemEntry& entry, uint64_t length, const void* source, uint64_t* count) override;
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, uint32_t origin) override;
    uint64_t Position(FileSystemEntry& entry) override;
    bool Truncate(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry& entry) override;

    // The path begins with the root.
    bool IsOwner(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void Attach(FileSystemEntry& entry) override;
    void Detach(FileSystemEntry&) override {}
    const char* GetName() override { return "Archive"; }
    bool GetParent(const char* path, EngineString& parent) override;
    const char* LastPathComponent(const char* path) override { return path; }
    bool IsDirectory(FileSystemEntry& entry) override;
    bool ReservedEntryQuery(FileSystemEntry&) override { return false; }
    bool IsSymLink(FileSystemEntry&) override { return false; }
    DateTime GetModificationTime(FileSystemEntry&) override { return DateTime(); }
    bool IsLocked(FileSystemEntry&) override { return false; }
    bool ReservedEntryQueryWithArgument(FileSystemEntry&, uint64_t) override { return false; }
    bool SetFlags(FileSystemEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateAsFile(FileSystemEntry&) override { return false; }
    bool CreateAsDir(FileSystemEntry&) override { return false; }
    bool Delete(FileSystemEntry&, bool) override { return false; }
    bool DeleteRecursive(FileSystemEntry&) override { return false; }
    bool ResolveSymLink(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool Lock(FileSystemEntry&, uint32_t) override { return false; }
    bool Copy(FileSystemEntry&, FileSystemEntry&) override { return false; }
    bool Move(FileSystemEntry& source, FileSystemEntry& destination) override;
    std::pair<uint64_t, uint64_t> ReservedEntryPairQuery(FileSystemEntry&) override { return {0, 0}; }
    bool ExistsUnlessFlagged(FileSystemEntry&, bool) override { return false; }
    bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, int* userWord,
                   uint32_t flags) override;
    bool ReservedEntryCheck(FileSystemEntry&) override { return false; }
    bool Exists(FileSystemEntry& entry) override;

    // The key a path is looked up by.
    EngineString KeyOf(const char* path) const;

private:
    struct IndexedNode
    {
        ArchiveStorageReader* reader;
        const StorageNode* node;
    };
    typedef std::map<EngineString, IndexedNode, std::less<EngineString>,
                     LabelAllocator<std::pair<const EngineString, IndexedNode>, MemLabel::File>>
        FileIndex;
    // Empty key the empty text, deleted key "<>".
    typedef google::dense_hash_map<std::string, ArchiveStorageReader*> MountedPaths;

    void IndexLocked(ArchiveStorageReader* reader);
    const IndexedNode* FindLocked(const EngineString& key) const;

    EngineString m_Root;
    dynamic_array<ArchiveStorageReader*> m_Readers{MemLabel::File};
    MountedPaths m_MountedPaths;
    FileIndex m_Files;
    Mutex m_Mutex;
};
