#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <cstdlib>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"

void* LowLevelAllocator::Malloc(size_t size)
{
    return malloc(size);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    return realloc(ptr, size);
}

void LowLevelAllocator::Free(void* ptr)
{
    free(ptr);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes))
    {
        KOVEX_REPORT("Size overflow in allocator.", kLogInternalCheckError, 0);
        return nullptr;
    }
    return calloc(count, size);
}

void LowLevelAllocator::WaitBeforeRetry(double seconds)
{
    Thread::Sleep(seconds);
}
