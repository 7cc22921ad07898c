// One node of an open archive read as a file of its own. The file holds a
// reference on its reader for its whole life, so it stays readable after
// the archive is removed from its file system. Its position is its own and
// not locked: one thread uses a file at a time.
#pragma once

#include "Runtime/Files/Memory/IFile.h"

class ArchiveStorageReader;
struct StorageNode;

class ArchiveReadFile : public IFile
{
public:
    ArchiveReadFile(ArchiveStorageReader* reader, const StorageNode* node);
    ~ArchiveReadFile() override;

    bool IsOpen() override { return true; }
    bool Close() override { return true; }
    bool ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* count) override;
    bool Read(uint64_t size, void* destination, uint64_t* count) override;
    bool WriteAt(uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(uint64_t, const void*, uint64_t*) override { return false; }
    // A target at or beyond the node's size fails.
    bool Seek(int64_t offset, uint32_t origin) override;
    uint64_t GetPosition() override { return m_Position; }
    bool SetSize(uint64_t) override { return false; }
    uint64_t GetSize() override;
    bool Flush() override { return true; }

private:
    ArchiveStorageReader* m_Reader;
    const StorageNode* m_Node;
    uint64_t m_Position = 0;
};
