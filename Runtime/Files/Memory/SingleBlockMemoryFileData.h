// An in-memory file in one contiguous block: either storage of its own, or a
// caller's buffer that it borrows without copying. Borrowed bytes are never
// freed by the data unless it was asked to take them over; a write cannot
// reach past a borrowed buffer.
#pragma once

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/Memory/MemoryFileData.h"

class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With bytes and a size: borrows them (owning them when takeOwnership is
    // set; they must then come from the same label). Without bytes: a zeroed
    // block of that size of its own.
    SingleBlockMemoryFileData(MemLabel label, void* bytes, uint64_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    // Holds the mutex until UnlockData.
    bool LockData(void** bytes) override;
    void UnlockData(void* bytes) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    // Growing past a borrowed buffer copies it into storage of its own.
    bool SetSize(uint64_t size) override;
    uint64_t GetSize() override;

private:
    bool Reserve(uint64_t capacity);
    // Bytes between the old and the new size read as zeros.
    void GrowSize(uint64_t size);

    uint8_t* m_Bytes;
    uint64_t m_Size;
    uint64_t m_Capacity;
    bool m_OwnsBytes;
    Mutex m_Mutex;
};
