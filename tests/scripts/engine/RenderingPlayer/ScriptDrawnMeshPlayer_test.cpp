// The drawn-mesh scene in the booted player: the data writer's first level
// booted as the shell boots it, graphics on llvmpipe (OpenGL ES) and the
// engine's real assembly opened by the scripting manager; the script
// (DrawnMeshScene.h) builds its mesh, material and render texture through
// the managed API, reads the picture back and encodes it. The PNG is the
// screen script-drawn-mesh.png, checked texel by texel.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/Lifecycle/AddComponent.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Shaders/Runtime/ScriptMapper.h"
#include "Runtime/Shaders/Runtime/Shader.h"
#include "scripts/engine/KovexEngineAssembly.h"
#include "tests/Runtime/Camera/RenderLoops/FirstFrame/BootedFirstLevel.h"
#include "tests/scripts/engine/Rendering/DrawnMeshScene.h"
#include "tests/support/Scripting/ScriptFrames.h"
#include "tests/support/sandbox/TemporaryFolder.h"

namespace
{
using namespace DrawnMeshScene;

template <class T>
T* Get(Kovex::GameObject* gameObject)
{
    return dynamic_cast<T*>(gameObject->QueryComponentExactClassID(T::kClassID));
}

TEST(ScriptDrawnMeshPlayerTest, TheBootedPlayerRunsTheScriptThatDrawsAMeshIntoARenderTextureAndEncodesIt)
{
    KovexEngine::RegisterKovexEngineAssembly();
    if (!zarvik_is_initialized())
    {
        const char* argv[] = {""};
        ASSERT_TRUE(InitializeZarvik("", "", 1, argv));
    }
    TemporaryFolder folder("kovex-script-drawn-mesh");
    ASSERT_FALSE(folder.path().empty());
    std::string printed;
    ASSERT_TRUE(WriteAndBootFirstLevel(folder.path(), printed, false, {"KovexEngine.dll"})) << printed;

    const ShaderAssetBuilder programs = ShaderPrograms();
    auto* shader = dynamic_cast<Shader*>(Object::Produce(kClassShader, 0, MemLabel::BaseObject, kCreateObjectDefault));
    ASSERT_NE(shader, nullptr);
    shader->SetCompiledBlob(programs.Compressed(), programs.DecodedSize());
    shader->SetScript(ShaderText().c_str());
    // Scripts find shaders through the level's script mapper, as they find
    // the shipped ones the engine data lists there.
    ScriptMapper* mapper = GetScriptMapper();
    ASSERT_NE(mapper, nullptr);
    mapper->GetShaders().Add(shader, shader->GetDeclaredName());

    Kovex::GameObject* cameraObject = CreateGameObject("Script camera", {"Camera"});
    Camera* camera = Get<Camera>(cameraObject);
    ASSERT_NE(camera, nullptr);
    dynamic_cast<Transform*>(cameraObject->GetTransform())->SetPosition(Vector3f(0, 0, -5));
    camera->SetOrthographic(true);
    camera->SetOrthographicSize(2.0f);
    camera->SetClearFlags(kClearSolidColor);
    camera->SetBackgroundColor(kBackground);
    // The level's own objects stay out of the picture: the quad alone is on
    // the layer the camera draws.
    constexpr uint32_t kScriptLayer = 31;
    camera->SetCullingMask(1u << kScriptLayer);
    Kovex::GameObject* quad = CreateGameObject("Script quad", {"MeshFilter", "MeshRenderer"});
    quad->SetLayer(kScriptLayer);

    auto* cameraWrapper = static_cast<KovexEngine::Camera*>(GetOrCreateScriptingWrapper(camera));
    auto* filterWrapper = static_cast<KovexEngine::MeshFilter*>(GetOrCreateScriptingWrapper(Get<MeshFilter>(quad)));
    auto* rendererWrapper = static_cast<KovexEngine::Renderer*>(GetOrCreateScriptingWrapper(Get<MeshRenderer>(quad)));
    ASSERT_NE(cameraWrapper, nullptr);
    ASSERT_NE(filterWrapper, nullptr);
    ASSERT_NE(rendererWrapper, nullptr);
    ZarvikArray* png = nullptr;
    EXPECT_EQ(
        ManagedExceptionRaisedBy([&] { png = DrawMeshFromScript(cameraWrapper, filterWrapper, rendererWrapper); }), "");
    CheckDrawnMeshPNG(png, "script-drawn-mesh.png");

    DestroyObjectImmediateChecked(quad, true);
    DestroyObjectImmediateChecked(cameraObject, true);
    EXPECT_TRUE(CleanupBootedPlayer());
}
}
