// The texture tests run with the memory manager initialised and the
// engine's start-up callbacks run.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
class TexturesEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        RunInitCallbacks();
    }
    void TearDown() override { RunCleanupCallbacks(); }
};

::testing::Environment* const g_TexturesEnvironment = ::testing::AddGlobalTestEnvironment(new TexturesEnvironment);
}
