// The block source of serialized files: a file read into two block-sized
// slots, the block asked for and the one after it, so that a reader moving
// forward finds its next block already there. A slot locked by one reader
// is not taken for another's block: with both locked, a third block is
// refused and reported.
//
// The reads are made on the calling thread: a block of a file the system
// has cached is read in a few microseconds, far less than handing each one
// to the background read thread and waiting for it to come back (a wait
// that grows with every other thread competing for the processor).
//
// A read that could not be completed (the file vanished or came up short)
// makes LockCacheBlock answer false after reporting it, so the CachedReader
// stops rather than feed the slot's old bytes to a transfer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Strings/EngineString.h"
#include "Runtime/Files/Utilities/File.h"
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
        int locks = 0;         // readers holding it locked
        bool complete = false; // the last read into it delivered every byte
        uint64_t size = 0;     // of the last read into it
    };
    static constexpr int kSlotCount = 2;

    void ReadBlock(Slot& slot, size_t block);
    bool ReadAt(void* destination, uint64_t offset, uint64_t size);
    void ReportFailedRead(uint64_t size, uint64_t offset) const;

    EngineString m_Path;
    size_t m_BlockSize;
    size_t m_FileSize = 0;
    Slot m_Slots[kSlotCount];
    File m_File; // opened at the first read
};
