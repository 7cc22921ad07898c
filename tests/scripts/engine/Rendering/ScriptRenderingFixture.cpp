/*
 * Prepares the shared scripting state once per test suite, then gives each test its own scene and
 * script mapper. Engine calls are registered before the runtime starts, and the assembly list is
 * filled before the manager awakes. During a test, objects made by scripts are remembered by
 * instance ID, and teardown resolves those IDs to destroy whatever still exists before the base
 * fixture closes down.
 */
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"

#include "Runtime/Camera/Effects/CameraEffectsBindings.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Loading/Managed/ResourcesBindings.h"
#include "Runtime/Networking/WebRequest/Managed/WWWBindings.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/Physics/Physics2D/CameraRaycast2DBindings.h"
#include "Runtime/Platform/iOS/DisplayRecords.h"
#include "Runtime/Renderers/Managed/RenderingBindings.h"
#include "Runtime/Scripting/ObjectScriptingBridge.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingStartup.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/RenderTexture.h"
#include "scripts/engine/KovexEngineAssembly.h"

void ScriptRenderingTest::SetUpTestSuite()
{
    KovexEngine::RegisterKovexEngineAssembly();
    RegisterRenderingInternalCalls();
    EnterLightInternalCalls();
    EnterCameraEffectInternalCalls();
    RegisterResourcesInternalCalls();
    RegisterCameraRaycast2DInternalCalls();
    RegisterWWWBindings();
    ASSERT_TRUE(DisplayInternalCallsEntered());
    // Each derived suite runs this setup again in the same process, so a runtime that is already
    // up is left alone.
    if (!zarvik_is_initialized())
    {
        const char* argv[] = {""};
        ASSERT_TRUE(InitializeZarvik("", "", 1, argv));
    }
    PublishObjectScripting();
    MonoManager* manager = GetMonoManagerPtr();
    if (manager == nullptr)
        manager = static_cast<MonoManager*>(
            Object::Produce(kClassMonoManager, 0, MemLabel::BaseObject, kCreateObjectDefault));
    std::vector<EngineString>& names = manager->GetAssemblyNames();
    // Cleared first, so a second suite does not list the assembly twice.
    names.clear();
    names.push_back(EngineString("KovexEngine.dll"));
    manager->AwakeFromLoad(0);
}

void ScriptRenderingTest::SetUp()
{
    ASSERT_TRUE(OpenScene({}));
    mapper =
        dynamic_cast<ScriptMapper*>(Object::Produce(kClassScriptMapper, 0, MemLabel::BaseObject, kCreateObjectDefault));
    // A failure here leaves the mapper null, which TearDown checks for.
    ASSERT_NE(mapper, nullptr);
    SetGlobalManager(kScriptMapper, mapper);
}

void ScriptRenderingTest::TearDown()
{
    RenderTexture::SetActive(nullptr);
    // An ID whose object the test already destroyed resolves to null and is skipped; a stored
    // pointer would dangle.
    for (int32_t id : scriptObjects)
        if (Object* object = InstanceIDToObject(id))
            DestroySingleObject(object);
    if (mapper != nullptr)
    {
        // The slot is emptied first so that it never points at a destroyed mapper.
        SetGlobalManager(kScriptMapper, nullptr);
        DestroySingleObject(mapper);
        mapper = nullptr;
    }
    RenderLoopGLESTest::TearDown();
}

void ScriptRenderingTest::Keep(ZarvikObject* wrapper)
{
    // A wrapper with no native object behind it records nothing.
    if (auto* object = static_cast<Object*>(ScriptingWrapperGetCachedPtr(wrapper)))
        scriptObjects.push_back(object->GetInstanceID());
}

Shader* ScriptRenderingTest::Findable(Shader* shader)
{
    mapper->GetShaders().Add(shader, shader->GetDeclaredName());
    return shader;
}
