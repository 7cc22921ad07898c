#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <dlfcn.h>

#include <cstdlib>

#include "Runtime/Core/Log/Log.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
struct SystemHeap
{
    void* (*malloc)(size_t);
    void* (*realloc)(void*, size_t);
    void (*free)(void*);
    void* (*calloc)(size_t, size_t);
    const char* name;
};

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(KOVEX_LOW_LEVEL_SYSTEM_MALLOC)
constexpr bool kMayUseMimalloc = false;
#else
constexpr bool kMayUseMimalloc = true;
#endif

SystemHeap ChooseSystemHeap()
{
    const SystemHeap runtime{malloc, realloc, free, calloc, "malloc"};
    if (!kMayUseMimalloc)
        return runtime;
    // RTLD_LOCAL: its malloc and free stay out of the process's symbol scope.
    void* library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
        return runtime;
    SystemHeap heap{reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc")),
                    reinterpret_cast<void* (*)(void*, size_t)>(dlsym(library, "mi_realloc")),
                    reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free")),
                    reinterpret_cast<void* (*)(size_t, size_t)>(dlsym(library, "mi_calloc")), "mimalloc"};
    if (heap.malloc == nullptr || heap.realloc == nullptr || heap.free == nullptr || heap.calloc == nullptr)
    {
        dlclose(library);
        return runtime;
    }
    // Never closed: blocks it made live until the process ends.
    return heap;
}

// Chosen on the first call, which comes from the memory manager's creation
// during static initialisation on the main thread.
const SystemHeap& Heap()
{
    static const SystemHeap heap = ChooseSystemHeap();
    return heap;
}
}

void* LowLevelAllocator::Malloc(size_t size)
{
    return Heap().malloc(size);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size)
{
    return Heap().realloc(ptr, size);
}

void LowLevelAllocator::Free(void* ptr)
{
    Heap().free(ptr);
}

void* LowLevelAllocator::Calloc(size_t count, size_t size)
{
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes))
    {
        KOVEX_REPORT("Size overflow in allocator.", kLogInternalCheckError, 0);
        return nullptr;
    }
    return Heap().calloc(count, size);
}

void LowLevelAllocator::WaitBeforeRetry(double seconds)
{
    Thread::Sleep(seconds);
}

const char* LowLevelAllocator::GetSystemHeapName()
{
    return Heap().name;
}
