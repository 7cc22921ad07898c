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
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
void RegisterShadedTextureClasses()
{
    RegisterShaderRuntimeClasses();
    RegisterTextureClasses();
}

// Materials and the default pass context go before the classes.
class ShadedTextureEnvironment : public EngineTestEnvironment
{
public:
    ShadedTextureEnvironment()
        : EngineTestEnvironment(kInitCallbacks | kShaderKeywordMap | kShaderTags, &RegisterShadedTextureClasses)
    {
    }

protected:
    void TearDownFirst() override
    {
        Kovex::Material::CleanupClass();
        DestroyDefaultPassContext();
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new ShadedTextureEnvironment);
}
