// The process's memory manager, initialised on the calling thread as the
// engine's main thread if no test did so before: the tests of the entries
// run on the manager they reach.
#pragma once

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

inline MemoryManager& InitializedProcessManager()
{
    MemoryManager& manager = GetMemoryManager();
    if (!manager.IsInitialized())
    {
        Thread::SetMainThreadID();
        manager.ThreadInitialize();
    }
    return manager;
}
