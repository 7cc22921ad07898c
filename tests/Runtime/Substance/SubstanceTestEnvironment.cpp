// The engine pieces every substance test program stands on: memory, the
// start-up callbacks, the keyword and tag registries, the object model
// with the shader, material, texture and procedural classes, a file system
// and a sandbox whose Library folder holds the download cache.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitCleanup.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Objects/ObjectModelStartup.h"
#include "Runtime/Player/Startup/RegisteredClasses.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Substance/SubstanceClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/support/sandbox/ScopedEnvironmentVariable.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
class SubstanceEnvironment : public ::testing::Environment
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
            RegisterSubstanceClasses();
        };
        InitializeObjectModel(hooks);
        // The download cache lives in the sandbox's Library folder.
        m_Sandbox = std::make_unique<TemporaryFolder>();
        m_SandboxVariable = std::make_unique<ScopedEnvironmentVariable>("VELORA_SANDBOX");
        m_SandboxVariable->Set(m_Sandbox->path());
        if (GetFileSystem() == nullptr)
            CreateFileSystem();
    }
    void TearDown() override
    {
        Kovex::Material::CleanupClass();
        DestroyDefaultPassContext();
        CleanupObjectModel();
        CleanupShaderTags();
        ShaderKeywordMap::Cleanup();
        DestroyFileSystem();
        RunCleanupCallbacks();
        m_SandboxVariable.reset();
        m_Sandbox.reset();
    }

private:
    std::unique_ptr<TemporaryFolder> m_Sandbox;
    std::unique_ptr<ScopedEnvironmentVariable> m_SandboxVariable;
};

::testing::Environment* const g_SubstanceEnvironment = ::testing::AddGlobalTestEnvironment(new SubstanceEnvironment);
}
