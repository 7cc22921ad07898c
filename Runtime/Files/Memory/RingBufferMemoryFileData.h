// A stream that arrives while it is read: one producer appends at the end,
// one consumer reads and then discards what it has processed. Positions are
// absolute; the bytes before `dropped` are gone. Released blocks are kept
// for reuse, so a long stream runs in a constant number of allocations.
//
// In blocking mode the producer is held back while more than seven blocks
// are unconsumed and is woken by each Discard that frees a block;
// SetBlocking(false) and destruction wake it for good.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/Memory/MemoryFileData.h"
#include "platform/system/Semaphore.h"

class RingBufferMemoryFileData : public MemoryFileData
{
public:
    RingBufferMemoryFileData(MemLabel label, uint64_t blockSize);
    ~RingBufferMemoryFileData() override;

    // This kind has no contiguous form.
    bool LockData(void** bytes) override;
    void UnlockData(void* bytes) override;
    // Nothing below `dropped`; up to what has been written.
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    // Appends: a write that does not continue at the end stores nothing.
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    bool SetSize(uint64_t size) override;
    // The end of what has been written.
    uint64_t GetSize() override;

    // Releases the leading whole blocks that end before the position.
    void Discard(uint64_t position);
    void SetBlocking(bool blocking);

private:
    // Where the next piece of a write goes, cut to the rest of its block;
    // null when the position is not the end of the stream.
    uint8_t* WritePointer(uint64_t position, uint64_t& size);

    static constexpr uint64_t kBlocksAheadBeforeWaiting = 7;

    uint64_t m_BlockSize;
    uint64_t m_Dropped;
    dynamic_array<uint8_t*> m_Blocks;
    dynamic_array<uint8_t*> m_FreeBlocks;
    uint64_t m_Held;
    Mutex m_Mutex;
    Semaphore m_Semaphore;
    bool m_NonBlocking;
    bool m_Closing;
};
