/*
 * Maps a node's own positions onto its reader's stream by adding the node's offset, and cuts reads
 * at the node's end. Read goes through ReadAt, so both move the one position that Seek sets.
 */
#include "Runtime/Files/Archive/ArchiveReadFile.h"

#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileSystemTypes.h"

ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const StorageNode* node) : m_Reader(reader), m_Node(node)
{
    m_Reader->AddRef();
}

ArchiveReadFile::~ArchiveReadFile()
{
    m_Reader->Release(MemLabel::File);
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* count)
{
    const uint64_t nodeSize = static_cast<uint64_t>(m_Node->size);
    if (position > nodeSize)
    {
        if (count != nullptr)
            *count = 0;
        return false;
    }
    // Comparing with what is left avoids adding position and size, which could overflow. At
    // position 90 of 100 bytes, a request for 50 reads 10.
    const uint64_t length = size < nodeSize - position ? size : nodeSize - position;
    uint64_t got = 0;
    // Nothing left to read is an empty read, even at the stream's very end.
    const bool read =
        length == 0 || m_Reader->Read(static_cast<uint64_t>(m_Node->offset) + position, length, destination, &got);
    m_Position = read ? position + got : position;
    if (count != nullptr)
        *count = read ? got : 0;
    return read;
}

bool ArchiveReadFile::Read(uint64_t size, void* destination, uint64_t* count)
{
    return ReadAt(m_Position, size, destination, count);
}

bool ArchiveReadFile::Seek(int64_t offset, uint32_t origin)
{
    const int64_t size = m_Node->size;
    int64_t target = 0;
    bool overflow = false;
    // An offset from the end counts backwards: with size 100, offset 10 gives 90, while offset 0
    // gives 100 and fails below. Reading up to the end may still leave the position at 100.
    if (origin == kFileSeekEnd)
        overflow = __builtin_sub_overflow(size, offset, &target);
    else if (origin == kFileSeekCurrent)
        overflow = __builtin_add_overflow(static_cast<int64_t>(m_Position), offset, &target);
    else
        target = offset;
    if (overflow || target < 0 || target >= size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

uint64_t ArchiveReadFile::GetSize()
{
    return static_cast<uint64_t>(m_Node->size);
}
