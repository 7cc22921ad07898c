// The Animator tests' start-up: the object model with the engine's modules,
// the classes clips and renderers need, the animation classes and the test
// doubles.
#include <gtest/gtest.h>

#include "Runtime/Animation/AnimationRegistration.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Renderers/RendererClasses.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Textures/Texture2D.h"
#include "tests/Runtime/Animator/AnimatorTestSupport.h"
#include "tests/support/Startup/EngineTestEnvironment.h"

namespace
{
void EnterAnimatorTestClasses()
{
    RegisterShaderRuntimeClasses();
    RegisterTextureClasses();
    RegisterMeshClasses();
    RegisterRendererClasses();
    RegisterAnimationClasses();
    RegisterClassCallbacks(kClassTestController, &RegisterAnimatorTestClasses, nullptr, nullptr, nullptr);
}

::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new EngineTestEnvironment(
    kEngineModules | kShaderKeywordMap | kTestTimeManager, &EnterAnimatorTestClasses, &RegisterAnimatorTestMessages));
}
