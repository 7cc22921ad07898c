/*
 * Routes each allocator call to the Inner allocator bound to the calling thread, and totals memory
 * figures over the allocators listed in a shared table. A thread has to pass through
 * ThreadInitialize before its calls reach anything, and ThreadCleanup on that same thread ends the
 * binding. The pthread key and the thread-local mirror are touched by their own thread alone,
 * while the table is shared and needs the mutex. On an unbound thread calls return null, zero or
 * false, or do nothing.
 */
#include "Runtime/Core/Memory/TLSAllocator.h"

#include <atomic>
#include <new>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Threads/Mutex.h"

namespace
{
// Guards every instance's table. Never destroyed: threads may clean up
// while the process's static objects are being torn down.
Mutex& ThreadTableMutex()
{
    // Built in raw static storage, the mutex gets no destructor registered for process exit; the
    // static pointer's initialiser runs once even if several threads arrive first.
    alignas(Mutex) static unsigned char storage[sizeof(Mutex)];
    static Mutex* mutex = new (storage) Mutex();
    return *mutex;
}
std::atomic<int> g_LiveInstances{0};
// Starts at 1 because generation 0 marks an unbound thread.
std::atomic<uint64_t> g_NextGeneration{1};
}

template <class Inner>
TLSAllocator<Inner>::TLSAllocator(const char* name, MemoryManager* manager)
    : BaseAllocator(name), m_Generation(g_NextGeneration.fetch_add(1, std::memory_order_relaxed)), m_HasKey(false),
      m_Manager(manager), m_Threads()
{
    // fetch_add returns the count before this instance, so a second live one is reported;
    // construction still goes on.
    if (g_LiveInstances.fetch_add(1) != 0)
        KOVEX_REPORT("Only one instance of the TLS allocator is allowed because of TLS implementation", kLogError, 0);
    // With no destructor given, the thread library frees nothing when a thread exits; that is left
    // to ThreadCleanup.
    m_HasKey = pthread_key_create(&m_Key, nullptr) == 0;
    if (!m_HasKey)
        KOVEX_REPORT("Could not create the thread-local key of the temporary allocator", kLogError, 0);
}

template <class Inner>
TLSAllocator<Inner>::~TLSAllocator()
{
    if (m_HasKey)
        pthread_key_delete(m_Key);
    g_LiveInstances.fetch_sub(1);
}

template <class Inner>
void* TLSAllocator<Inner>::Reallocate(void* ptr, size_t size, int alignment)
{
    Inner* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->Reallocate(ptr, size, alignment) : nullptr;
}

template <class Inner>
void TLSAllocator<Inner>::Deallocate(void* ptr)
{
    if (Inner* allocator = GetThreadAllocator())
        allocator->TryDeallocate(ptr);
}

template <class Inner>
bool TLSAllocator<Inner>::Contains(const void* ptr)
{
    Inner* allocator = GetThreadAllocator();
    return allocator != nullptr && allocator->Contains(ptr);
}

template <class Inner>
size_t TLSAllocator<Inner>::GetPtrSize(const void* ptr)
{
    Inner* allocator = GetThreadAllocator();
    return allocator != nullptr ? allocator->GetPtrSize(ptr) : 0;
}

template <class Inner>
bool TLSAllocator<Inner>::IsAssigned() const
{
    return GetThreadAllocator() != nullptr;
}

template <class Inner>
template <class Read>
size_t TLSAllocator<Inner>::SumOverThreads(Read read) const
{
    // Held across the reads too: ThreadCleanup takes its entry out under this mutex before it
    // destroys the allocator, so no entry dies while it is being read.
    Mutex::AutoLock lock(ThreadTableMutex());
    size_t total = 0;
    for (Inner* allocator : m_Threads)
        if (allocator != nullptr)
            total += read(*allocator);
    return total;
}

template <class Inner>
size_t TLSAllocator<Inner>::GetAllocatedMemorySize() const
{
    return SumOverThreads([](const Inner& a) { return a.GetAllocatedMemorySize(); });
}

template <class Inner>
size_t TLSAllocator<Inner>::GetReservedMemorySize() const
{
    return SumOverThreads([](const Inner& a) { return a.GetReservedMemorySize(); });
}

template <class Inner>
size_t TLSAllocator<Inner>::GetBookKeepingMemorySize() const
{
    return SumOverThreads([](const Inner& a) { return a.GetBookKeepingMemorySize(); });
}

template <class Inner>
void TLSAllocator<Inner>::ThreadInitialize(BaseAllocator* allocator)
{
    if (!m_HasKey)
        return;
    // The key is set besides the mirror because binding the thread to another instance overwrites
    // t_Binding, and GetThreadAllocator then falls back to the key.
    pthread_setspecific(m_Key, allocator);
    // Bound to no allocator is unbound: a matching generation always has one.
    TLSAllocatorDetail::t_Binding = allocator != nullptr ? TLSAllocatorDetail::ThreadBinding{m_Generation, allocator}
                                                         : TLSAllocatorDetail::ThreadBinding{0, nullptr};
    Mutex::AutoLock lock(ThreadTableMutex());
    // With every entry taken the allocator still serves its thread, unlisted.
    for (Inner*& entry : m_Threads)
    {
        if (entry == nullptr)
        {
            entry = static_cast<Inner*>(allocator);
            break;
        }
    }
}

template <class Inner>
void TLSAllocator<Inner>::ThreadCleanup()
{
    Inner* allocator = GetThreadAllocator();
    if (allocator == nullptr)
        return;
    pthread_setspecific(m_Key, nullptr);
    // The mirror may belong to another instance by now, and that binding has to survive.
    if (TLSAllocatorDetail::t_Binding.generation == m_Generation)
        TLSAllocatorDetail::t_Binding = {0, nullptr};
    {
        Mutex::AutoLock lock(ThreadTableMutex());
        for (Inner*& entry : m_Threads)
            if (entry == allocator)
                entry = nullptr;
    }
    // Destroyed only after the key, the mirror and the table have let go of it.
    allocator->~Inner();
    m_Manager->Deallocate(allocator, MemLabel::Manager);
}

template <class Inner>
void TLSAllocator<Inner>::FrameMaintenance(bool cleanup)
{
    if (Inner* allocator = GetThreadAllocator())
        allocator->FrameMaintenance(cleanup);
}

// The member bodies live in this source file, so an Inner used elsewhere needs its own
// instantiation here.
template class TLSAllocator<StackAllocator>;
