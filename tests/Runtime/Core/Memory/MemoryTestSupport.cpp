/*
 * Builds the memory managers that tests own, and a system layer that refuses large requests on
 * demand. A manager lives in an arena held by its wrapper, which cleans it up once and then
 * destroys it. The system layer passes calls on to the C heap and keeps block sizes in one shared,
 * locked record.
 */
#include "MemoryTestSupport.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"

// Huge requests in these tests must fail with null, not stop the sanitizers.
extern "C" const char* __asan_default_options()
{
    return "allocator_may_return_null=1";
}
extern "C" const char* __tsan_default_options()
{
    return "allocator_may_return_null=1";
}

PrivateMemoryManager::PrivateMemoryManager(bool initialize)
    : m_Arena(std::make_unique<MemoryManager::Arena>()), m_Manager(MemoryManager::CreateInArena(*m_Arena)),
      m_ShutDown(false)
{
    // Makes the calling thread the main one before the manager sets it up.
    Thread::SetMainThreadID();
    if (initialize)
        m_Manager->ThreadInitialize();
}

PrivateMemoryManager::~PrivateMemoryManager()
{
    ShutDown();
    // The manager sits in the arena's storage, so its destructor is called by hand, before m_Arena
    // releases that storage.
    m_Manager->~MemoryManager();
}

void PrivateMemoryManager::ShutDown()
{
    if (!m_ShutDown)
        m_Manager->ThreadCleanup();
    m_ShutDown = true;
}

size_t RefusingLowLevel::refuseFrom = SIZE_MAX;
std::vector<double> RefusingLowLevel::waits;
size_t RefusingLowLevel::mallocCalls = 0;

namespace
{
// Blocks of RefusingLowLevel by their size; the tests' threads use it at once.
struct SizeRecords
{
    std::mutex lock;
    // By address: a block's old address stays a key after realloc moved it.
    std::map<uintptr_t, size_t> live;
    std::map<size_t, size_t> freed;

    void Made(void* ptr, size_t size)
    {
        if (ptr == nullptr)
            return;
        std::lock_guard<std::mutex> guard(lock);
        live[reinterpret_cast<uintptr_t>(ptr)] = size;
    }
    void Moved(uintptr_t from, void* to, size_t size)
    {
        std::lock_guard<std::mutex> guard(lock);
        live.erase(from);
        live[reinterpret_cast<uintptr_t>(to)] = size;
    }
    void Freed(void* ptr)
    {
        if (ptr == nullptr)
            return;
        std::lock_guard<std::mutex> guard(lock);
        auto it = live.find(reinterpret_cast<uintptr_t>(ptr));
        if (it == live.end())
            return;
        // Counts under the last size: a block made with 64 bytes, resized to 128 and freed adds
        // one to 128 and none to 64.
        ++freed[it->second];
        live.erase(it);
    }
};
SizeRecords& Sizes()
{
    // Kept for good, so that blocks freed while statics are destroyed can still be recorded.
    static SizeRecords* records = new SizeRecords;
    return *records;
}
}

size_t RefusingLowLevel::FreedOfSize(size_t size)
{
    std::lock_guard<std::mutex> guard(Sizes().lock);
    auto it = Sizes().freed.find(size);
    return it != Sizes().freed.end() ? it->second : 0;
}

void RefusingLowLevel::Reset()
{
    refuseFrom = SIZE_MAX;
    waits.clear();
    mallocCalls = 0;
    std::lock_guard<std::mutex> guard(Sizes().lock);
    // Live blocks stay recorded, so one made before the reset still counts when freed after it.
    Sizes().freed.clear();
}

void* RefusingLowLevel::Malloc(size_t size)
{
    ++mallocCalls;
    void* ptr = size >= refuseFrom ? nullptr : malloc(size);
    Sizes().Made(ptr, size);
    return ptr;
}

void* RefusingLowLevel::Realloc(void* ptr, size_t size)
{
    // A refusal leaves the block and its record as they were, as a failed realloc does.
    if (size >= refuseFrom)
        return nullptr;
    const uintptr_t from = reinterpret_cast<uintptr_t>(ptr);
    void* resized = realloc(ptr, size);
    if (resized != nullptr)
        Sizes().Moved(from, resized, size);
    return resized;
}

void RefusingLowLevel::Free(void* ptr)
{
    // Recorded first: once freed, the address may go to another thread, whose new record would
    // then be erased.
    Sizes().Freed(ptr);
    free(ptr);
}

void* RefusingLowLevel::Calloc(size_t count, size_t size)
{
    return calloc(count, size);
}

void RefusingLowLevel::WaitBeforeRetry(double seconds)
{
    waits.push_back(seconds);
}
