// The serialization tests run with the memory manager initialised, as in
// the engine, and with the safe read's conversions registered as the
// persistent manager registers them.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Serialize/SafeReadTables.h"

namespace
{
class SerializeEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        RegisterSafeReadConversions();
    }
    void TearDown() override { ClearConversionFunctions(); }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new SerializeEnvironment);
}
