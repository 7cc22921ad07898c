// The runtime shader tests start the engine's pieces they stand on: memory,
// the start-up callbacks (property names), the keyword and tag registries
// and the object model with the shader and material classes.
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
// Materials and the default pass context go before the classes.
class ShaderRuntimeEnvironment : public EngineTestEnvironment
{
public:
    ShaderRuntimeEnvironment()
        : EngineTestEnvironment(kInitCallbacks | kShaderKeywordMap | kShaderTags, &RegisterShaderRuntimeClasses)
    {
    }

protected:
    void TearDownFirst() override
    {
        Kovex::Material::CleanupClass();
        DestroyDefaultPassContext();
    }
};

::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new ShaderRuntimeEnvironment);
}
