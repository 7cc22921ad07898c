// The graphics device tests run with the memory manager initialised and the
// engine's start-up callbacks run (the property-name registry among them),
// as graphics initialisation finds them.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"

namespace
{
class GfxDeviceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        RunInitCallbacks();
    }
    void TearDown() override
    {
        CleanupAsyncUploadManager();
        RunCleanupCallbacks();
    }
};

::testing::Environment* const g_GfxEnvironment = ::testing::AddGlobalTestEnvironment(new GfxDeviceEnvironment);
}
