// The shader tests run with the memory manager initialised and the shader
// registries created, as the engine's start-up callbacks leave them.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
class ShadersEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        RunInitCallbacks();
        ShaderKeywordMap::Initialize();
        InitShaderTags();
    }
    void TearDown() override
    {
        CleanupShaderTags();
        ShaderKeywordMap::Cleanup();
        RunCleanupCallbacks();
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new ShadersEnvironment);
}
