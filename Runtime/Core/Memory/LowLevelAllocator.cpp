#include "Runtime/Core/Memory/LowLevelAllocator.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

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
    // The heap keeps a page's free list in its free blocks: the first word
    // of a block just handed out is the next block of its size.
    bool linksInFreeBlocks = false;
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
                    reinterpret_cast<void* (*)(size_t, size_t)>(dlsym(library, "mi_calloc")),
                    "mimalloc",
                    true};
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
    const SystemHeap& heap = Heap();
    void* block = heap.malloc(size);
    // Blocks freed in a scattered order (a whole file of objects destroyed
    // by the ID map's order) come back in that order, and the heap reads
    // each one's link as it hands it out: asking for the next one now hides
    // that cache miss from the next request. Only a hint: whatever the word
    // holds, a prefetch never faults.
    if (heap.linksInFreeBlocks && block != nullptr)
    {
        const void* next;
        std::memcpy(&next, block, sizeof(next));
        __builtin_prefetch(next, 1);
    }
    return block;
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
