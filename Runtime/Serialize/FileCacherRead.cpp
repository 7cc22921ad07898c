#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"
#include "Runtime/Files/FileSystemTypes.h"

FileCacherRead::FileCacherRead(const char* path, size_t blockSize) : m_BlockSize(blockSize)
{
    FileSystem* fileSystem = GetFileSystem();
    m_Path = fileSystem != nullptr ? fileSystem->ToAbsolute(path) : EngineString(path);
    FileSystemEntry entry(m_Path.c_str());
    m_FileSize = static_cast<size_t>(entry.Size());
    for (Slot& slot : m_Slots)
        slot.buffer = static_cast<uint8_t*>(KOVEX_MALLOC_ALIGNED(MemLabel::File, m_BlockSize, 16));
}

FileCacherRead::~FileCacherRead()
{
    for (Slot& slot : m_Slots)
        KOVEX_FREE(MemLabel::File, slot.buffer);
}

bool FileCacherRead::ReadAt(void* destination, uint64_t offset, uint64_t size)
{
    if (!m_File.IsOpen() && !m_File.Open(m_Path.c_str(), kFileOpenRead, 0))
    {
        ReportDebugMessage(FormatString("Could not open file %s for read", m_Path.c_str()).c_str(), 0, "", __LINE__,
                           kLogError, 0);
        return false;
    }
    return m_File.Read(offset, destination, size) == size;
}

void FileCacherRead::ReadBlock(Slot& slot, size_t block)
{
    const uint64_t offset = uint64_t(block) * m_BlockSize;
    if (offset >= m_FileSize || slot.buffer == nullptr)
        return;
    const uint64_t left = m_FileSize - offset;
    slot.size = left < m_BlockSize ? left : m_BlockSize;
    slot.block = static_cast<int64_t>(block);
    slot.complete = ReadAt(slot.buffer, offset, slot.size);
}

void FileCacherRead::ReportFailedRead(uint64_t size, uint64_t offset) const
{
    const EngineString message = FormatString("Failed to read %llu bytes at offset %llu of the file '%s'",
                                              (unsigned long long)size, (unsigned long long)offset, m_Path.c_str());
    ReportDebugMessage(message.c_str(), 0, "", __LINE__, kLogError, 0);
}

bool FileCacherRead::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    *begin = *end = nullptr;
    // A block at or past the end holds nothing: answering the slot's last
    // read would hand out bytes of another block.
    if (uint64_t(block) * m_BlockSize >= m_FileSize)
        return true;

    // The slot that holds the block, else the last one that no reader
    // holds locked (a batch reader keeps its block locked from one object
    // to the next while another reader may read elsewhere in the file).
    int chosen = -1;
    for (int i = 0; i < kSlotCount && chosen < 0; ++i)
        if (m_Slots[i].block == static_cast<int64_t>(block))
            chosen = i;
    if (chosen < 0)
    {
        chosen = kSlotCount - 1;
        if (m_Slots[chosen].locks > 0)
            chosen = 1 - chosen;
        // Both held: reading into either would change bytes a reader has.
        if (m_Slots[chosen].locks > 0)
        {
            ReportDebugMessage(FormatString("No free cache block to read block %llu of the file '%s' into",
                                            (unsigned long long)block, m_Path.c_str())
                                   .c_str(),
                               0, "", __LINE__, kLogError, 0);
            return false;
        }
        ReadBlock(m_Slots[chosen], block);
    }

    // Read ahead into the other slot, unless a reader holds it.
    Slot& other = m_Slots[1 - chosen];
    if (other.block != static_cast<int64_t>(block) + 1 && other.locks == 0)
        ReadBlock(other, block + 1);

    Slot& slot = m_Slots[chosen];
    if (slot.buffer == nullptr || !slot.complete)
    {
        ReportFailedRead(slot.size, uint64_t(block) * m_BlockSize);
        slot.block = -1; // nothing of it is kept for a later lock
        return false;
    }
    ++slot.locks;
    *begin = slot.buffer;
    *end = slot.buffer + slot.size;
    return true;
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    for (Slot& slot : m_Slots)
        if (slot.block == static_cast<int64_t>(block) && slot.locks > 0)
            --slot.locks;
}

bool FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        ReportDebugMessage("m_FileSize - position < size", 0, "", __LINE__, kLogSeriousError, 0);
    if (!ReadAt(destination, position, size))
    {
        ReportFailedRead(size, position);
        return false;
    }
    return true;
}
