// A growable in-memory file kept as a list of fixed-size blocks, so that
// growing it never moves the bytes already there. A block that was never
// written (a null slot) reads as zeros.
#pragma once

#include "Runtime/Core/Containers/dynamic_array.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Files/Memory/MemoryFileData.h"

class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    MultiBlocksMemoryFileData(MemLabel label, uint64_t blockSize);
    ~MultiBlocksMemoryFileData() override;

    // Holds the mutex until UnlockData. A file larger than one block is
    // copied into a temporary buffer.
    bool LockData(void** bytes) override;
    void UnlockData(void* bytes) override;
    uint64_t Read(uint64_t position, uint64_t size, void* destination) override;
    uint64_t Write(uint64_t position, uint64_t size, const void* source) override;
    // Blocks beyond the new size are freed; bytes cut off inside the last
    // kept block are cleared, so growing the file again shows zeros.
    bool SetSize(uint64_t size) override;
    uint64_t GetSize() override;

private:
    bool ResizeBlockList(uint64_t count);
    uint8_t* AllocateBlock();

    uint64_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    uint64_t m_Size;
    Mutex m_Mutex;
};
