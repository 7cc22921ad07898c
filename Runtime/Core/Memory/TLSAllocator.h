// The thread-local front of the per-thread temporary allocators
// ("ALLOC_TEMP_THREAD"): every call goes to the calling thread's own stack
// allocator, found through a thread-local key. A table of up to 128 of them,
// under a process-wide mutex, serves the statistics.
//
// The key is the record; a plain thread-local word mirrors the calling
// thread's most recent binding, so that the temporary fast path reads one
// thread-local slot instead of calling into the thread library. The mirror
// carries the instance's generation (unique per construction, never 0), so a
// binding of an instance that was destroyed, or whose place was reused,
// never matches.
#pragma once

#include <pthread.h>

#include <atomic>
#include <cstdint>

#include "Runtime/Core/Memory/BaseAllocator.h"

class MemoryManager;

namespace TLSAllocatorDetail
{
struct ThreadBinding
{
    uint64_t generation;
    void* allocator;
};
// Constant-initialised, so reading it costs no initialisation check. An
// unbound thread has generation 0; a bound one always has an allocator.
inline constinit thread_local ThreadBinding t_Binding{0, nullptr};
// What the process front's generation is while none routes TempAlloc: no
// instance has it, and no thread is bound to it.
inline constexpr uint64_t kNoProcessFront = ~uint64_t(0);
// The generation of the process's manager's front while it routes TempAlloc:
// the allocation entries serve the calling thread's binding inline when it
// matches.
inline constinit std::atomic<uint64_t> g_ProcessFrontGeneration{kNoProcessFront};

// The calling thread's stack allocator under the process's manager, or null.
inline void* ProcessThreadAllocator()
{
    const ThreadBinding& binding = t_Binding;
    if (binding.generation != g_ProcessFrontGeneration.load(std::memory_order_relaxed))
        return nullptr;
    // Said so that the callers' own null checks fold into the comparison.
    if (binding.allocator == nullptr)
        __builtin_unreachable();
    return binding.allocator;
}
}

template <class Inner>
class TLSAllocator final : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    // The manager frees a thread's allocator under label Manager at clean-up.
    TLSAllocator(const char* name, MemoryManager* manager);
    ~TLSAllocator() override;

    // Inline: the manager's temporary path goes straight to the thread's allocator.
    void* Allocate(size_t size, int alignment) override
    {
        Inner* allocator = GetThreadAllocator();
        return allocator != nullptr ? allocator->Allocate(size, alignment) : nullptr;
    }
    bool TryDeallocate(void* ptr) override
    {
        Inner* allocator = GetThreadAllocator();
        return allocator != nullptr && allocator->TryDeallocate(ptr);
    }
    void* Reallocate(void* ptr, size_t size, int alignment) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) override;
    size_t GetPtrSize(const void* ptr) override;
    bool IsAssigned() const override;
    bool CheckIntegrity() override { return true; }
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;

    // Binds the allocator to the calling thread.
    void ThreadInitialize(BaseAllocator* allocator) override;
    // Unbinds, destroys and frees the calling thread's allocator.
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    uint64_t GetGeneration() const { return m_Generation; }

    Inner* GetThreadAllocator() const
    {
        const TLSAllocatorDetail::ThreadBinding& binding = TLSAllocatorDetail::t_Binding;
        if (__builtin_expect(binding.generation == m_Generation, 1))
            return static_cast<Inner*>(binding.allocator);
        // Bound to another instance since (a private manager's), or not at all.
        return m_HasKey ? static_cast<Inner*>(pthread_getspecific(m_Key)) : nullptr;
    }

private:
    template <class Read>
    size_t SumOverThreads(Read read) const;

    uint64_t m_Generation;
    pthread_key_t m_Key;
    bool m_HasKey;
    MemoryManager* m_Manager;
    Inner* m_Threads[kMaxThreads];
};
