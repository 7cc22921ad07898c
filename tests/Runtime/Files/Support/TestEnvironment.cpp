// The tests run with the process's memory manager initialised, as in the
// engine, on a main thread the runtime knows.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"

namespace
{
class FilesTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new FilesTestEnvironment);
}
