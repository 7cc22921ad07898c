// The shaded texture tests start the engine pieces they stand on: memory,
// the start-up callbacks (property names), the keyword and tag registries
// and the object model with the shader, material and texture classes.
#include <gtest/gtest.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
class ShadedTextureEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        Thread::SetMainThreadID();
        GetMemoryManager().ThreadInitialize();
        RunInitCallbacks();
        ShaderKeywordMap::Initialize();
        InitShaderTags();
        ObjectModelStartupHooks hooks;
        hooks.registerClassList = &RegisterAllClasses;
        hooks.registerClasses = []
        {
            RegisterShaderRuntimeClasses();
            RegisterTextureClasses();
        };
        InitializeObjectModel(hooks);
    }
    void TearDown() override
    {
        Kovex::Material::CleanupClass();
        DestroyDefaultPassContext();
        CleanupObjectModel();
        CleanupShaderTags();
        ShaderKeywordMap::Cleanup();
        RunCleanupCallbacks();
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new ShadedTextureEnvironment);
}
