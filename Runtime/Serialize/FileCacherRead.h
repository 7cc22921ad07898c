// The block source of serialized files: a file read through the
// asynchronous read manager into two block-sized slots, so that while one
// block is being transferred the next one is already being read.
//
// A read the manager could not complete (the file vanished or came up
// short) makes LockCacheBlock answer false after reporting it, so the
// CachedReader stops rather than feed the slot's old bytes to a transfer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Files/AsyncRead/AsyncReadManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"

class FileCacherRead : public CacheReaderBase
{
public:
    // The serialized-file reader uses 7168-byte blocks.
    static constexpr size_t kSerializedFileBlockSize = 7168;

    FileCacherRead(const char* path, size_t blockSize);
    ~FileCacherRead() override;

    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    bool DirectRead(void* destination, size_t position, size_t size) override;
    bool LockCacheBlock(size_t block, uint8_t** begin, uint8_t** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    EngineString GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

    // Which block each slot holds (-1: none), for tests and diagnostics.
    int64_t GetSlotBlock(int slot) const { return m_Slots[slot].block; }

private:
    struct Slot
    {
        uint8_t* buffer = nullptr;
        int64_t block = -1;
        bool locked = false;
        AsyncReadCommand request;
    };
    static constexpr int kSlotCount = 2;

    bool IsPending(const Slot& slot) const { return slot.request.status == kAsyncReadPending; }
    void IssueRead(Slot& slot, size_t block);
    void ReportFailedRead(const AsyncReadCommand& request) const;

    EngineString m_Path;
    size_t m_BlockSize;
    size_t m_FileSize = 0;
    Slot m_Slots[kSlotCount];
    AsyncReadCommand m_DirectRequest;
};
