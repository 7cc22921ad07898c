// Files and folders that live only in memory, under "mem:/". Any path that
// begins with the root string is served here. A path's key drops everything up
// to and including the root and every '/' after it, one trailing '/', and is
// lower-cased: "mem:/Folder/A.bin" and "mem:folder/a.bin" are one file.
// Folders need not exist for their contents.
//
// Only one writer may have a file open at a time; readers may be open with
// it or with each other. Open files keep their own reference to the data, so
// they keep working after their node is deleted or moved.
#pragma once

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Memory/LabelAllocator.h"
#include "Runtime/Files/FileSystemHandler.h"

#include <functional>
#include <map>

class MultiBlocksMemoryFileData;

struct MemoryFileNode
{
    enum State
    {
        kOpenForReading = 1,
        kOpenForWriting = 2,
        kClosed = 8,
    };

    // One reference; null for a folder.
    MultiBlocksMemoryFileData* data;
    DateTime time; // always zero
    int state;
};

class MemoryFileSystem : public FileSystemHandler
{
public:
    // "mem:/" is kept as the root "mem:".
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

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

    // Only the root folder is left.
    bool IsEmpty();

    // The key a path names.
    EngineString KeyOf(const char* path) const;

private:
    typedef std::map<EngineString, MemoryFileNode*, std::less<EngineString>,
                     LabelAllocator<std::pair<const EngineString, MemoryFileNode*>, MemLabel::File>>
        NodeMap;

    MemoryFileNode* FindLocked(const EngineString& key);
    MemoryFileNode* FindOrCreateLocked(const EngineString& key, bool asFolder);
    bool CreateLocked(const EngineString& key, bool asFolder);
    void FreeNode(MemoryFileNode* node);

    NodeMap m_Nodes;
    Mutex m_Mutex;
    EngineString m_Root;
};
