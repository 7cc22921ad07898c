// Lets an open file object (an archive node, a memory file) be read through
// an entry and a FileAccessor, for code that only knows entries. The entry
// has no path handler; the adapter is its accessor handler and serves one
// open-close cycle: closing the accessor frees the adapter and, when it owns
// the file, closes and frees the file as well.
#pragma once

#include "Runtime/Core/Memory/MemLabel.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemHandler.h"

class IFile;

class IFileAdapter : public FileAccessorHandler
{
public:
    IFileAdapter(MemLabel label, IFile* file, bool ownsFile);

    bool Open(FileSystemEntry& entry, uint32_t mode, uint32_t flags) override;
    bool ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t* count) override;
    bool Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t* count) override;
    bool WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* source,
                 uint64_t* count) override;
    bool Write(FileSystemEntry& entry, uint64_t length, const void* source, uint64_t* count) override;
    // Frees the adapter: the entry's accessor handler becomes null.
    bool Close(FileSystemEntry& entry) override;
    bool Seek(FileSystemEntry& entry, int64_t offset, uint32_t origin) override;
    uint64_t Position(FileSystemEntry& entry) override;
    bool Truncate(FileSystemEntry& entry, uint64_t length) override;
    uint64_t Size(FileSystemEntry& entry) override;

private:
    IFile* m_File;
    MemLabel m_Label;
    bool m_OwnsFile;
};

// An entry with an empty path and a new adapter (allocated under the label)
// over the file. It opens nothing itself.
FileSystemEntry CreateFileAdapterReader(MemLabel label, IFile* file, bool ownsFile);
