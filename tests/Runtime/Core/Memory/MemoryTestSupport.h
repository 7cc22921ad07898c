// Helpers shared by the memory tests, beside the shared log capture: a private
// memory manager, and system layers that refuse or count requests.
#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/LowLevelAllocator.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "tests/support/Log/LogCapture.h"

// A memory manager of the test's own, initialised on the calling (main)
// thread and shut down when the fixture ends, so that the process's manager
// is never touched.
class PrivateMemoryManager
{
public:
    explicit PrivateMemoryManager(bool initialize = true);
    ~PrivateMemoryManager();

    MemoryManager& operator*() { return *m_Manager; }
    MemoryManager* operator->() { return m_Manager; }
    MemoryManager* get() { return m_Manager; }

    // Shuts the manager down now (the main thread's clean-up).
    void ShutDown();

private:
    std::unique_ptr<MemoryManager::Arena> m_Arena;
    MemoryManager* m_Manager;
    bool m_ShutDown;
};

// A system layer whose Malloc and Realloc can be told to refuse requests from
// a given size up, and which records the retry waits, counts its Malloc
// calls and knows how many of the blocks of a given size it made were freed.
struct RefusingLowLevel
{
    static size_t refuseFrom; // requests of this size or more fail
    static std::vector<double> waits;
    static size_t mallocCalls;

    static void Reset();
    static size_t FreedOfSize(size_t size);
    static void* Malloc(size_t size);
    static void* Realloc(void* ptr, size_t size);
    static void Free(void* ptr);
    static void* Calloc(size_t count, size_t size);
    static void WaitBeforeRetry(double seconds);
};
