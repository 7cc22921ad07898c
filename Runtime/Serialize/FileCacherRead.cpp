#include "Runtime/Serialize/FileCacherRead.h"

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryMacros.h"
#include "Runtime/Core/Text/FormatString.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/FileSystemEntry.h"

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
    {
        AsyncReadManager::WaitForRequest(slot.request);
        KOVEX_FREE(MemLabel::File, slot.buffer);
    }
    AsyncReadManager::CloseFile(m_Path.c_str());
}

void FileCacherRead::IssueRead(Slot& slot, size_t block)
{
    const uint64_t offset = uint64_t(block) * m_BlockSize;
    if (offset >= m_FileSize || slot.buffer == nullptr)
        return;
    const uint64_t left = m_FileSize - offset;
    slot.request.path = m_Path;
    slot.request.buffer = slot.buffer;
    slot.request.size = left < m_BlockSize ? left : m_BlockSize;
    slot.request.offset = offset;
    slot.request.operation = kAsyncReadOperationRead;
    slot.block = static_cast<int64_t>(block);
    AsyncReadManager::Request(slot.request);
}

void FileCacherRead::ReportFailedRead(const AsyncReadCommand& request) const
{
    const EngineString message =
        FormatString("Failed to read %llu bytes at offset %llu of the file '%s'", (unsigned long long)request.size,
                     (unsigned long long)request.offset, m_Path.c_str());
    ReportDebugMessage(message.c_str(), 0, "", __LINE__, kLogError, 0);
}

bool FileCacherRead::LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end)
{
    *begin = *end = nullptr;
    // A block at or past the end holds nothing: answering the slot's last
    // request would hand out bytes of another block.
    if (uint64_t(block) * m_BlockSize >= m_FileSize)
        return true;

    int chosen = -1;
    for (int i = 0; i < kSlotCount && chosen < 0; ++i)
        if (m_Slots[i].block == static_cast<int64_t>(block))
            chosen = i;
    if (chosen < 0)
    {
        for (int i = kSlotCount - 1; i >= 0 && chosen < 0; --i)
            if (!IsPending(m_Slots[i]))
                chosen = i;
        if (chosen < 0)
        {
            AsyncReadManager::WaitForRequest(m_Slots[0].request);
            chosen = 0;
        }
        IssueRead(m_Slots[chosen], block);
    }

    // Read ahead into the other slot.
    Slot& other = m_Slots[1 - chosen];
    if (!IsPending(other) && other.block != static_cast<int64_t>(block) + 1)
        IssueRead(other, block + 1);

    Slot& slot = m_Slots[chosen];
    AsyncReadManager::WaitForRequest(slot.request);
    if (slot.buffer == nullptr || slot.request.status != kAsyncReadComplete)
    {
        ReportFailedRead(slot.request);
        slot.block = -1;  // nothing of it is kept for a later lock
        return false;
    }
    slot.locked = true;
    *begin = slot.buffer;
    *end = slot.buffer + slot.request.size;
    return true;
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    for (Slot& slot : m_Slots)
        if (slot.block == static_cast<int64_t>(block))
            slot.locked = false;
}

bool FileCacherRead::DirectRead(void* destination, size_t position, size_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        ReportDebugMessage("m_FileSize - position < size", 0, "", __LINE__, kLogSeriousError, 0);
    m_DirectRequest.path = m_Path;
    m_DirectRequest.buffer = destination;
    m_DirectRequest.size = size;
    m_DirectRequest.offset = position;
    m_DirectRequest.operation = kAsyncReadOperationRead;
    AsyncReadManager::Request(m_DirectRequest);
    AsyncReadManager::WaitForRequest(m_DirectRequest);
    if (m_DirectRequest.status != kAsyncReadComplete)
    {
        ReportFailedRead(m_DirectRequest);
        return false;
    }
    return true;
}
