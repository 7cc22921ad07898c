/*
 * Serves an entry's operations from an IFile that already exists. CreateFileAdapterReader places a
 * heap-allocated adapter in the entry, Open puts the file into the entry's data, and later calls
 * pass the entry to the forwarding helpers. Open must therefore come before reading or writing.
 * Close ends the adapter's life, so another cycle needs a new adapter.
 */
#include "Runtime/Files/Memory/IFileAdapter.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/Memory/IFile.h"
#include "Runtime/Files/Memory/OpenFileForwarding.h"

IFileAdapter::IFileAdapter(MemLabel label, IFile* file, bool ownsFile)
    : m_File(file), m_Label(label), m_OwnsFile(ownsFile)
{
}

FileSystemEntry CreateFileAdapterReader(MemLabel label, IFile* file, bool ownsFile)
{
    FileSystemEntry entry;
    entry.accessorHandler = KOVEX_NEW(IFileAdapter, label)(label, file, ownsFile);
    return entry;
}

bool IFileAdapter::Open(FileSystemEntry& entry, uint32_t /*mode*/, uint32_t /*flags*/)
{
    // Mode and flags are ignored: the file keeps whatever access it was made with.
    entry.data = m_File;
    return true;
}

bool IFileAdapter::ReadAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t* count)
{
    return ForwardReadAt(entry, offset, length, buffer, count);
}

bool IFileAdapter::Read(FileSystemEntry& entry, uint64_t length, void* buffer, uint64_t* count)
{
    return ForwardRead(entry, length, buffer, count);
}

bool IFileAdapter::WriteAt(FileSystemEntry& entry, uint64_t offset, uint64_t length, const void* source,
                           uint64_t* count)
{
    return ForwardWriteAt(entry, offset, length, source, count);
}

bool IFileAdapter::Write(FileSystemEntry& entry, uint64_t length, const void* source, uint64_t* count)
{
    return ForwardWrite(entry, length, source, count);
}

bool IFileAdapter::Close(FileSystemEntry& entry)
{
    bool closed = true;
    // Copied to the stack because the label is still needed while the adapter that holds it is
    // being freed.
    const MemLabel label = m_Label;
    if (m_OwnsFile && m_File != nullptr)
    {
        closed = m_File->Close();
        // An owned file is freed under the adapter's label, so it must have been allocated under
        // that label. It is freed even when its Close reports failure, and that result is still
        // returned.
        KOVEX_DELETE(m_File, label);
    }
    entry.accessorHandler = nullptr;
    entry.data = nullptr;
    // Nothing of the adapter may be touched after this.
    KOVEX_DELETE(this, label);
    return closed;
}

bool IFileAdapter::Seek(FileSystemEntry& entry, int64_t offset, uint32_t origin)
{
    return ForwardSeek(entry, offset, origin);
}

uint64_t IFileAdapter::Position(FileSystemEntry& entry)
{
    return ForwardPosition(entry);
}

bool IFileAdapter::Truncate(FileSystemEntry& entry, uint64_t length)
{
    return ForwardTruncate(entry, length);
}

uint64_t IFileAdapter::Size(FileSystemEntry& entry)
{
    IFile* file = OpenFileOf(entry);
    // An entry without an open file has size zero.
    return file != nullptr ? file->GetSize() : 0;
}
