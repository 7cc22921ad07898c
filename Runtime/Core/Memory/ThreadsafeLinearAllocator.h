// The job-temporary allocator ("ALLOC_TEMP_JOB"): allocations are an atomic
// add in the current block, shared by all threads; a block is reused once
// every allocation in it has been freed. When no block can be had the
// request overflows to the TempOverflow allocator.
//
// Each returned pointer is preceded by a 16-byte header: the requested size
// (uint64), an int32 info word (distance from the raw allocation * 512, plus
// block index * 2, or plus 1 for an overflow allocation) and the tag
// 0xCACEF00D, overwritten with 0xCDCDCDCD when freed.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/AddressBitMap.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    static constexpr uint32_t kLiveTag = 0xCACEF00D;
    static constexpr uint32_t kFreedTag = 0xCDCDCDCD;
    static constexpr size_t kHeaderSize = 16;

    // overflowAllocator is the allocator of label TempOverflow.
    ThreadsafeLinearAllocator(int blockSize, int maxBlockCount, const char* name, BaseAllocator* overflowAllocator);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, int alignment) override;
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;

    int GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    int GetCurrentBlockIndex() const { return m_CurrentBlock.load(std::memory_order_acquire); }
    int GetOverflowCount() const { return m_OverflowCount.load(std::memory_order_acquire); }

private:
    // Used bytes (low half) and live allocations (high half) of a block in one
    // word, so that a block is only ever reset when no allocation raced into
    // it between the check and the reset.
    struct Block
    {
        uint8_t* memory;
        std::atomic<uint64_t> state;
    };
    static constexpr uint64_t kLiveOne = uint64_t(1) << 32;
    static uint32_t UsedOf(uint64_t state) { return static_cast<uint32_t>(state); }
    static uint32_t LiveOf(uint64_t state) { return static_cast<uint32_t>(state >> 32); }

    struct Header
    {
        uint64_t size;
        int32_t info;
        uint32_t tag;
    };
    static Header* HeaderOf(const void* ptr);

    int BlockIndexOf(const void* ptr) const;
    bool IsOwnOverflow(const void* ptr);
    void SwitchBlock(int fullBlock);
    bool ResetIfIdle(int index);
    void* AllocateOverflow(size_t need, size_t size, int alignment);

    Block* m_Blocks;
    std::atomic<int> m_CurrentBlock;
    std::atomic<int> m_BlockCount;
    std::atomic<int> m_OverflowCount;
    int m_BlockSize;
    int m_MaxBlockCount;
    Mutex m_Mutex;
    BaseAllocator* m_OverflowAllocator;
    // The overflow allocations handed out, so that ownership is known exactly.
    AddressBitMap<LowLevelAllocator> m_OverflowPointers;
};
