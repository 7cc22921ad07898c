// These tests run with the process's memory manager initialised, as in the
// engine, so that each label's storage lands in its own allocator.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
class InitializedMemoryManager : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new InitializedMemoryManager);
}
