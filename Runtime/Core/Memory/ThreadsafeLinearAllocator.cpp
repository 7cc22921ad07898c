/*
 * Hands out memory by bumping one atomic word per block that holds both used bytes and live count,
 * so the usual allocation and free take no lock. A free lowers the live count; space returns only
 * when a block with none left is reset as a whole. The mutex guards changes of the current block
 * and the overflow pointer set. Requests no block can take go to the overflow allocator, and a
 * free tells the two kinds apart by address.
 */
#include "Runtime/Core/Memory/ThreadsafeLinearAllocator.h"

#include <cstring>
#include <new>

#include "Runtime/Core/Memory/MemoryErrors.h"
#include "Runtime/Core/Memory/MemoryPoisoning.h"

namespace
{
uint8_t* AlignDown(uint8_t* ptr, size_t alignment)
{
    // Clearing the low bits works only for a power-of-two alignment.
    return reinterpret_cast<uint8_t*>(reinterpret_cast<uintptr_t>(ptr) & ~(alignment - 1));
}
constexpr int kOverflowMark = 1;
}

// The block table is sized once, so entries never move while other threads read them without the
// lock. If it cannot be had, the maximum becomes 0 and requests go to the overflow allocator.
ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlockCount, const char* name,
                                                     BaseAllocator* overflowAllocator)
    : BaseAllocator(name),
      m_Blocks(static_cast<Block*>(LowLevelAllocator::Malloc(sizeof(Block) * static_cast<size_t>(maxBlockCount)))),
      m_CurrentBlock(-1), m_BlockCount(0), m_OverflowCount(0), m_BlockSize(blockSize),
      m_MaxBlockCount(m_Blocks != nullptr ? maxBlockCount : 0), m_OverflowAllocator(overflowAllocator)
{
    for (int i = 0; i < m_MaxBlockCount; ++i)
        new (&m_Blocks[i]) Block{nullptr, {0}};
    if (m_MaxBlockCount > 0)
    {
        Mutex::AutoLock lock(m_Mutex);
        SwitchBlock(-1);
    }
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    Mutex::AutoLock lock(m_Mutex);
    const int count = m_BlockCount.load();
    for (int i = 0; i < count; ++i)
    {
        // Freed payloads and unused space are still poisoned; the marks must go before the memory
        // is given back.
        UnpoisonMemoryRegion(m_Blocks[i].memory, static_cast<size_t>(m_BlockSize));
        LowLevelAllocator::Free(m_Blocks[i].memory);
    }
    LowLevelAllocator::Free(m_Blocks);
}

ThreadsafeLinearAllocator::Header* ThreadsafeLinearAllocator::HeaderOf(const void* ptr)
{
    return reinterpret_cast<Header*>(const_cast<uint8_t*>(static_cast<const uint8_t*>(ptr)) - kHeaderSize);
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int alignment)
{
    alignment = alignment < 16 ? 16 : alignment;
    const size_t align = static_cast<size_t>(alignment);
    size_t need;
    // The extra align + 15 covers the header and the rounding: 100 bytes at alignment 16 need 131.
    // The second test keeps the distance times 512, plus the index bits, within the signed info
    // word.
    if (__builtin_add_overflow(size, align + 15, &need) || (align + 15) > static_cast<size_t>(INT32_MAX / 512))
        return nullptr;

    if (need < static_cast<size_t>(m_BlockSize))
    {
        for (;;)
        {
            const int index = m_CurrentBlock.load(std::memory_order_acquire);
            if (index < 0)
                break;
            Block& block = m_Blocks[index];
            // One add both reserves the bytes and counts the allocation, so ResetIfIdle cannot see
            // one without the other.
            const uint64_t before = block.state.fetch_add(kLiveOne + need, std::memory_order_acq_rel);
            const size_t used = UsedOf(before) + need;
            if (used <= static_cast<size_t>(m_BlockSize))
            {
                uint8_t* raw = block.memory + used - need;
                // This leaves at least 16 bytes for the header. In a 16-byte aligned block with
                // raw at offset 131, 162 rounds down to 160; the header starts at 144 and 100
                // bytes end at 260, within the reserved 262.
                uint8_t* ptr = AlignDown(raw + align + 15, align);
                UnpoisonMemoryRegion(ptr - kHeaderSize, kHeaderSize + size);
                Header* header = HeaderOf(ptr);
                header->size = size;
                header->info = static_cast<int32_t>((ptr - raw) * 512 + index * 2);
                header->tag = kLiveTag;
                return ptr;
            }
            // Full: the used bytes stay past the end until the block is reset.
            block.state.fetch_sub(kLiveOne, std::memory_order_acq_rel);
            // Several threads can find the same block full. The first to get the lock switches;
            // the rest find the index changed and retry.
            Mutex::AutoLock lock(m_Mutex);
            if (m_CurrentBlock.load(std::memory_order_acquire) == index)
                SwitchBlock(index);
        }
    }
    return AllocateOverflow(need, size, alignment);
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t need, size_t size, int alignment)
{
    if (m_OverflowAllocator == nullptr)
        return nullptr;
    // Raised before the pointer is recorded and lowered after it is gone, so a count of 0 lets
    // IsOwnOverflow answer without the lock.
    m_OverflowCount.fetch_add(1, std::memory_order_acq_rel);
    uint8_t* raw = static_cast<uint8_t*>(m_OverflowAllocator->Allocate(need, 16));
    if (raw == nullptr)
    {
        m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    uint8_t* ptr = AlignDown(raw + static_cast<size_t>(alignment) + 15, static_cast<size_t>(alignment));
    Header* header = HeaderOf(ptr);
    header->size = size;
    // Bit 0 is clear for blocks, whose index is doubled, and set here. A distance of 16 gives
    // 8193, and dividing by 512 gives 16 back.
    header->info = static_cast<int32_t>((ptr - raw) * 512 + kOverflowMark);
    header->tag = kLiveTag;
    Mutex::AutoLock lock(m_Mutex);
    if (!m_OverflowPointers.Set(ptr))
    {
        m_OverflowAllocator->Deallocate(raw);
        m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return nullptr;
    }
    return ptr;
}

// Under the mutex, which every change of the current block holds: makes
// another block current, or marks that none can be had.
void ThreadsafeLinearAllocator::SwitchBlock(int fullBlock)
{
    const int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        if (i == fullBlock)
            continue;
        if (ResetIfIdle(i))
        {
            // Stored only after the reset, or other threads would add to the old used bytes.
            m_CurrentBlock.store(i, std::memory_order_release);
            return;
        }
    }
    if (count < m_MaxBlockCount)
    {
        uint8_t* memory = static_cast<uint8_t*>(LowLevelAllocator::Malloc(static_cast<size_t>(m_BlockSize)));
        if (memory != nullptr)
        {
            PoisonMemoryRegion(memory, static_cast<size_t>(m_BlockSize));
            m_Blocks[count].memory = memory;
            m_Blocks[count].state.store(0, std::memory_order_release);
            // Published after the entry is filled in, because BlockIndexOf reads the table up to
            // this count without the lock.
            m_BlockCount.store(count + 1, std::memory_order_release);
            m_CurrentBlock.store(count, std::memory_order_release);
            return;
        }
    }
    m_CurrentBlock.store(-1, std::memory_order_release);
}

// Resets a block's used bytes if no allocation lives in it.
bool ThreadsafeLinearAllocator::ResetIfIdle(int index)
{
    // The exchange compares used bytes and live count together: if 900 used and 0 live were read
    // and a thread then adds 131 bytes, it fails and the block is left alone.
    uint64_t state = m_Blocks[index].state.load(std::memory_order_acquire);
    return LiveOf(state) == 0 && m_Blocks[index].state.compare_exchange_strong(state, 0, std::memory_order_acq_rel);
}

int ThreadsafeLinearAllocator::BlockIndexOf(const void* ptr) const
{
    const uint8_t* bytes = static_cast<const uint8_t*>(ptr);
    const int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
        if (bytes >= m_Blocks[i].memory && bytes < m_Blocks[i].memory + m_BlockSize)
            return i;
    return -1;
}

bool ThreadsafeLinearAllocator::IsOwnOverflow(const void* ptr)
{
    if (m_OverflowCount.load(std::memory_order_acquire) == 0)
        return false;
    Mutex::AutoLock lock(m_Mutex);
    return m_OverflowPointers.Test(ptr);
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    const int index = BlockIndexOf(ptr);
    if (index >= 0)
    {
        Header* header = static_cast<uint8_t*>(ptr) >= m_Blocks[index].memory + kHeaderSize ? HeaderOf(ptr) : nullptr;
        // The index takes eight bits: distance 16 in block 3 is stored as 8198, and 8198 >> 1 is
        // 4099, whose low byte is 3.
        if (header == nullptr || header->tag != kLiveTag || (header->info & kOverflowMark) != 0 ||
            ((header->info >> 1) & 0xFF) != index)
        {
            ReportInvalidFree(m_Name, ptr);
            return true;
        }
        // Tag and poison come before the live count drops: at 0 another thread may reset the block
        // and hand out these bytes again. The header stays unpoisoned, so a second free can still
        // read the freed tag.
        header->tag = kFreedTag;
        PoisonMemoryRegion(ptr, header->size);
        const uint64_t before = m_Blocks[index].state.fetch_sub(kLiveOne, std::memory_order_acq_rel);
        // The last allocation of a block freed while none is current: it becomes current.
        if (LiveOf(before) == 1 && m_CurrentBlock.load(std::memory_order_acquire) < 0)
        {
            Mutex::AutoLock lock(m_Mutex);
            if (m_CurrentBlock.load(std::memory_order_acquire) < 0 && ResetIfIdle(index))
                m_CurrentBlock.store(index, std::memory_order_release);
        }
        return true;
    }

    uint8_t* raw = nullptr;
    {
        Mutex::AutoLock lock(m_Mutex);
        // Clearing the record under the lock lets only one of two competing frees go on.
        if (m_OverflowCount.load(std::memory_order_acquire) == 0 || !m_OverflowPointers.Clear(ptr))
            return false;
        Header* header = HeaderOf(ptr);
        header->tag = kFreedTag;
        raw = static_cast<uint8_t*>(ptr) - header->info / 512;
    }
    m_OverflowAllocator->Deallocate(raw);
    m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
    return true;
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    if (!TryDeallocate(ptr))
        ReportInvalidFree(m_Name, ptr);
}

void* ThreadsafeLinearAllocator::Reallocate(void* ptr, size_t size, int alignment)
{
    if (ptr == nullptr)
        return Allocate(size, alignment);
    alignment = alignment < 16 ? 16 : alignment;
    if (!Contains(ptr) || HeaderOf(ptr)->tag != kLiveTag)
    {
        ReportInvalidRealloc(m_Name, ptr);
        return nullptr;
    }
    const size_t oldSize = HeaderOf(ptr)->size;
    const bool aligned = (reinterpret_cast<uintptr_t>(ptr) & (static_cast<size_t>(alignment) - 1)) == 0;
    // Shrinking keeps the old size in the header: going from 100 to 60 bytes returns ptr, and
    // GetPtrSize still says 100. Size 0 is such a shrink, not a free.
    if (oldSize >= size && aligned)
        return ptr;
    void* fresh = Allocate(size, alignment);
    if (fresh == nullptr)
        return nullptr;
    memcpy(fresh, ptr, oldSize < size ? oldSize : size);
    Deallocate(ptr);
    return fresh;
}

// Inside a block any address past the first 16 bytes counts, live or not, while an overflow
// pointer must be one still handed out. Reallocate therefore checks the tag too.
bool ThreadsafeLinearAllocator::Contains(const void* ptr)
{
    const int index = BlockIndexOf(ptr);
    if (index >= 0)
        return static_cast<const uint8_t*>(ptr) >= m_Blocks[index].memory + kHeaderSize;
    return IsOwnOverflow(ptr);
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr)
{
    return static_cast<size_t>(HeaderOf(ptr)->size);
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    const int count = m_BlockCount.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const uint64_t state = m_Blocks[i].state.load(std::memory_order_acquire);
        // Failed requests push the used bytes past the end, hence the cap: 1031 used in a
        // 1000-byte block counts as 1000. Overflow allocations are not included.
        if (LiveOf(state) != 0)
            total += UsedOf(state) < static_cast<uint32_t>(m_BlockSize) ? UsedOf(state) : m_BlockSize;
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(m_BlockSize) * static_cast<size_t>(m_BlockCount.load(std::memory_order_acquire));
}
