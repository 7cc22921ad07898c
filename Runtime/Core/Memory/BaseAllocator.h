// The abstract base of every allocator the memory manager routes to: the
// operations the manager calls and the counters the statistics show.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/AllocatorCounter.h"

class BaseAllocator
{
public:
    explicit BaseAllocator(const char* name);
    virtual ~BaseAllocator();

    BaseAllocator(const BaseAllocator&) = delete;
    BaseAllocator& operator=(const BaseAllocator&) = delete;

    // Allocators made on the heap live under label NewDelete.
    static void* operator new(size_t size);
    static void operator delete(void* ptr);
    // Allocators placed in the manager's arena.
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    virtual void* Allocate(size_t size, int alignment) = 0;
    virtual void* Reallocate(void* ptr, size_t size, int alignment) = 0;
    virtual void Deallocate(void* ptr) = 0;
    // Frees the pointer when this allocator owns it; false (and nothing
    // freed) when it does not.
    virtual bool TryDeallocate(void* ptr);
    // Answered from the allocator's own records: safe for any pointer.
    virtual bool Contains(const void* ptr) = 0;
    // The size of the block as this allocator recorded it.
    virtual size_t GetPtrSize(const void* ptr) = 0;
    virtual bool IsAssigned() const { return true; }
    virtual bool CheckIntegrity() { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_AllocatedBytes.Get(); }
    virtual size_t GetReservedMemorySize() const { return m_ReservedBytes.Get(); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakAllocatedBytes.Get(); }
    virtual size_t GetBookKeepingMemorySize() const { return m_BookKeepingBytes.Get(); }
    virtual int GetNumberOfAllocations() const { return m_AllocationCount.Get(); }

    virtual void ThreadInitialize(BaseAllocator*) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool /*cleanup*/) {}

    const char* GetName() const { return m_Name; }
    int GetAllocatorIdentifier() const { return m_Identifier; }

protected:
    // Counter updates shared by the allocators; callers hold their own lock.
    // Inline: they sit on every allocation path.
    void RegisterAllocation(size_t size, size_t bookKeeping)
    {
        m_AllocatedBytes.Add(size);
        m_BookKeepingBytes.Add(bookKeeping);
        m_AllocationCount.Add(1);
        UpdatePeak();
    }
    void RegisterDeallocation(size_t size, size_t bookKeeping)
    {
        m_AllocatedBytes.Sub(size);
        m_BookKeepingBytes.Sub(bookKeeping);
        m_AllocationCount.Sub(1);
    }
    void UpdatePeak() { UpdatePeak(m_AllocatedBytes.Get()); }
    void UpdatePeak(uint64_t allocatedBytes)
    {
        if (allocatedBytes > m_PeakAllocatedBytes.Get())
            m_PeakAllocatedBytes.Set(allocatedBytes);
    }

    const char* m_Name;
    int m_Identifier;
    AllocatorCounter<int32_t> m_AllocationCount;
    AllocatorCounter<uint64_t> m_AllocatedBytes;
    AllocatorCounter<uint64_t> m_ReservedBytes;
    AllocatorCounter<uint64_t> m_PeakAllocatedBytes;
    AllocatorCounter<uint64_t> m_BookKeepingBytes;
};
