// A handler made of handlers, asked in turn from the most recently added to
// the first. With the local disk first and an archive second, the archive's
// files shadow the disk's and everything the archive cannot do (writing,
// creating, deleting) falls through to the disk. The chain does not own its
// handlers. Its list is only written while it is built, before it is used.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Files/FileSystemHandler.h"

class HandlerChain : public FileSystemHandler
{
public:
    HandlerChain();

    void PushHandler(FileSystemHandler* handler);

    bool Open(FileSystemEntry& entry, uint32_t mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileSystemEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileSystemEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileSystemEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileSystemEntry&) override { return true; }
    bool Seek(FileSystemEntry&, int64_t, uint32_t) override { return false; }
    uint64_t Position(FileSystemEntry&) override { return 0; }
    bool Truncate(FileSystemEntry&, uint64_t) override { return false; }
    uint64_t Size(FileSystemEntry& entry) override;

    bool IsOwner(const char* path) override;
    EngineString ToAbsolute(const char* path) override;
    bool IsAbsolute(const char* path) override;
    void Attach(FileSystemEntry& entry) override;
    void Detach(FileSystemEntry&) override {}
    const char* GetName() override { return "Chain"; }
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
    bool DeleteRecursive(FileSystemEntry& entry) override { return Delete(entry, true); }
    bool ResolveSymLink(FileSystemEntry& entry, FileSystemEntry& target) override;
    bool Lock(FileSystemEntry& entry, uint32_t mode) override;
    bool Copy(FileSystemEntry& source, FileSystemEntry& destination) override;
    bool Move(FileSystemEntry& source, FileSystemEntry& destination) override;
    std::pair<uint64_t, uint64_t> ReservedEntryPairQuery(FileSystemEntry& entry) override;
    bool ExistsUnlessFlagged(FileSystemEntry& entry, bool flag) override;
    // Every handler appends its items; the chain answers false.
    bool Enumerate(FileSystemEntry& entry, dynamic_array<FileEntryInfo>& out, bool recursive, int* userWord,
                   uint32_t flags) override;
    bool ReservedEntryCheck(FileSystemEntry&) override { return false; }
    bool Exists(FileSystemEntry& entry) override;

private:
    // The handler, newest first, that has the entry.
    FileSystemHandler* FindExisting(FileSystemEntry& entry);

    dynamic_array<FileSystemHandler*> m_Handlers{MemLabel::File};
};
