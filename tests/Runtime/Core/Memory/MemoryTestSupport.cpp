#include "MemoryTestSupport.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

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
    Thread::SetMainThreadID();
    if (initialize)
        m_Manager->ThreadInitialize();
}

PrivateMemoryManager::~PrivateMemoryManager()
{
    ShutDown();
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

void RefusingLowLevel::Reset()
{
    refuseFrom = SIZE_MAX;
    waits.clear();
    mallocCalls = 0;
}

void* RefusingLowLevel::Malloc(size_t size)
{
    ++mallocCalls;
    return size >= refuseFrom ? nullptr : malloc(size);
}

void* RefusingLowLevel::Realloc(void* ptr, size_t size)
{
    return size >= refuseFrom ? nullptr : realloc(ptr, size);
}

void RefusingLowLevel::Free(void* ptr)
{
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
