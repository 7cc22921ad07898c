/*
 * Moves a cursor over reference-counted data that several files may share. Read and Write are the
 * positional calls made at the cursor, and those calls leave the cursor after the last byte moved.
 * The open mode gates reading, writing and resizing. After Close the data pointer is null, and
 * each operation that needs data tests for that.
 */
#include "Runtime/Files/Memory/MemoryFile.h"

#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Files/FileSystemTypes.h"
#include "Runtime/Files/Memory/MultiBlocksMemoryFileData.h"

namespace
{
void StoreCount(uint64_t* count, uint64_t value)
{
    if (count != nullptr)
        *count = value;
}
}

MemoryFile::MemoryFile(MemLabel label, MemoryFileData* data, uint32_t mode)
    : m_Data(data), m_Mode(mode), m_Label(label), m_Position(0)
{
    // Shared data gains a reference here. Data made below gets none, because Close gives back the
    // one it was created with.
    if (m_Data != nullptr)
        m_Data->AddRef();
    else
        m_Data = KOVEX_NEW(MultiBlocksMemoryFileData, label)(label, kDefaultBlockSize);
}

MemoryFile::~MemoryFile()
{
    Close();
}

bool MemoryFile::CanRead() const
{
    // Modes are tested by exclusion, so a mode other than read, write or append allows both
    // directions.
    return m_Data != nullptr && m_Mode != kFileOpenWrite && m_Mode != kFileOpenAppend;
}

bool MemoryFile::CanWrite() const
{
    return m_Data != nullptr && m_Mode != kFileOpenRead;
}

bool MemoryFile::IsOpen()
{
    return m_Data != nullptr;
}

bool MemoryFile::Close()
{
    // The data is freed under the label it was made with, whoever made it.
    if (m_Data != nullptr)
        m_Data->Release();
    // The null pointer makes a second Close harmless, including the one from the destructor.
    m_Data = nullptr;
    return true;
}

bool MemoryFile::ReadAt(uint64_t position, uint64_t size, void* destination, uint64_t* count)
{
    StoreCount(count, 0);
    if (!CanRead())
        return false;
    // Reading at or past the end succeeds with a count of zero and leaves the cursor where it was.
    if (position >= m_Data->GetSize())
        return true;
    const uint64_t read = m_Data->Read(position, size, destination);
    StoreCount(count, read);
    m_Position = position + read;
    return true;
}

bool MemoryFile::Read(uint64_t size, void* destination, uint64_t* count)
{
    return ReadAt(m_Position, size, destination, count);
}

bool MemoryFile::WriteAt(uint64_t position, uint64_t size, const void* source, uint64_t* count)
{
    StoreCount(count, 0);
    // A refused write has already stored a count of zero and does not move the cursor.
    if (!CanWrite() || !IsWithinMemoryFileBound(position, size))
        return false;
    const uint64_t written = m_Data->Write(position, size, source);
    StoreCount(count, written);
    m_Position = position + written;
    return true;
}

bool MemoryFile::Write(uint64_t size, const void* source, uint64_t* count)
{
    return WriteAt(m_Position, size, source, count);
}

bool MemoryFile::Seek(int64_t offset, uint32_t origin)
{
    if (m_Data == nullptr)
        return false;
    const int64_t size = static_cast<int64_t>(m_Data->GetSize());
    int64_t target;
    bool overflow;
    switch (origin)
    {
    case kFileSeekBegin:
        target = offset;
        overflow = false;
        break;
    case kFileSeekCurrent:
        overflow = __builtin_add_overflow(static_cast<int64_t>(m_Position), offset, &target);
        break;
    case kFileSeekEnd:
        // The offset counts back from the end: with size 100, offset 10 gives 90, while offset -10
        // gives 110 and is refused below.
        overflow = __builtin_sub_overflow(size, offset, &target);
        break;
    default:
        return false;
    }
    if (overflow || target < 0 || target > size)
        return false;
    m_Position = static_cast<uint64_t>(target);
    return true;
}

uint64_t MemoryFile::GetPosition()
{
    return m_Position;
}

bool MemoryFile::SetSize(uint64_t size)
{
    // The cursor is not adjusted. After shrinking below it, the next Read succeeds with zero
    // bytes.
    return CanWrite() && m_Data->SetSize(size);
}

uint64_t MemoryFile::GetSize()
{
    return m_Data != nullptr ? m_Data->GetSize() : 0;
}

bool MemoryFile::Flush()
{
    return true;
}
