// Resources reached from scripts through the engine assembly: a path
// looked up in the resource manager in lower case with backslashes as
// slashes, the first entry of the asked type handed out (or that component
// of a stored game object), every object of a type (hidden ones too), and
// UnloadAsset refusing game objects and components with the original's
// message while a scene-made asset stays.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Loading/ProceduralLoadingHooks.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/GameManager.h"
#include "Runtime/Player/ResourceManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Textures/Texture2D.h"
#include "scripts/engine/Camera.h"
#include "scripts/engine/RenderingAssets.h"
#include "tests/scripts/engine/Rendering/ScriptRenderingFixture.h"
#include "tests/support/Log/LogCapture.h"

namespace KovexEngine
{
// Lends each test a resource manager whose container it may fill directly. An existing manager is
// borrowed and gets its old entries back; if there is none, one is made and put in the global slot
// for the length of the test.
class ScriptResourcesTest : public ScriptRenderingTest
{
protected:
    void SetUp() override
    {
        ScriptRenderingTest::SetUp();
        resources = GetResourceManager();
        if (resources == nullptr)
        {
            resources = made = static_cast<ResourceManager*>(
                ::Object::Produce(ResourceManager::kClassID, 0, MemLabel::BaseObject, kCreateObjectDefault));
            SetGlobalManager(kResourceManager, made);
        }
        // A full copy, taken before the test inserts anything, since the manager may outlive this
        // test.
        kept = resources->m_Container;
    }
    void TearDown() override
    {
        // Restored before the base teardown destroys the kept objects, so a borrowed manager does
        // not keep entries that refer to them.
        resources->m_Container = kept;
        if (made != nullptr)
        {
            // Only a manager made here is removed and destroyed; a borrowed one stays in its slot.
            SetGlobalManager(kResourceManager, nullptr);
            DestroySingleObject(made);
        }
        ScriptRenderingTest::TearDown();
    }

    // Builds a 4 x 4 texture through the script constructor and hands its native object to Keep,
    // so tests need not release it.
    Texture2D* NewTexture()
    {
        Texture2D* texture = New<Texture2D>();
        Texture2D_ctor(texture, 4, 4, nullptr);
        Keep(texture);
        return texture;
    }
    // Inside this namespace the plain type names are the script side's; the leading :: picks the
    // engine's native class.
    static ::Object* Native(ZarvikObject* wrapper)
    {
        return static_cast<::Object*>(ScriptingWrapperGetCachedPtr(wrapper));
    }

    ResourceManager* resources = nullptr;
    // Stays null when the manager was borrowed, which is how TearDown tells the two cases apart.
    ResourceManager* made = nullptr;
    ResourceManager::Container kept;
};

TEST_F(ScriptResourcesTest, APathIsLookedUpInLowerCaseAndTheFirstEntryOfTheTypeIsHandedOut)
{
    Texture2D* brick = NewTexture();
    Mesh* mesh = New<Mesh>();
    Mesh_ctor(mesh, nullptr);
    Keep(mesh);
    Texture2D* other = NewTexture();
    // Two entries share one key on purpose: the texture goes in first, so a request for any object
    // must return it, while a request for a mesh must pass over it to the second entry.
    resources->m_Container.insert({"textures/brick", PPtr<::Object>(Native(brick))});
    resources->m_Container.insert({"textures/brick", PPtr<::Object>(Native(mesh))});
    resources->m_Container.insert({"textures/other", PPtr<::Object>(Native(other))});

    struct Case
    {
        const char* path;
        ZarvikObject* type;
        ZarvikObject* found;
    };
    // Keys are stored in lower case with forward slashes. "Textures\Brick" becomes
    // "textures/brick" and matches, while "textures//brick" keeps both slashes and matches
    // nothing. An existing path asked for with the wrong type gives null, just as an unknown path
    // does.
    const Case cases[] = {
        {"Textures/Brick", TypeOf<Texture2D>(), brick},  {"TEXTURES/BRICK", TypeOf<Mesh>(), mesh},
        {"textures/brick", TypeOf<Object>(), brick},     {"textures/other", TypeOf<Texture2D>(), other},
        {"textures/other", TypeOf<Mesh>(), nullptr},     {"textures/none", TypeOf<Object>(), nullptr},
        {"Textures\\Brick", TypeOf<Texture2D>(), brick}, {"textures\\other", TypeOf<Object>(), other},
        {"textures//brick", TypeOf<Object>(), nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Resources_LoadOfType(nullptr, Text(c.path), c.type, nullptr), c.found)
            << c.path << (c.type == nullptr ? " without a type" : "");
    EXPECT_EQ(Resources_Load(nullptr, Text("textures/other"), nullptr), other) << "of any engine object";

    bool raised = false;
    // The flag turns true only if a managed exception is thrown and its class is the runtime's
    // null reference class; returning normally leaves it false. The path exists, so the missing
    // type is the only thing wrong with the call.
    try
    {
        Resources_LoadOfType(nullptr, Text("textures/brick"), nullptr, nullptr);
    }
    catch (const zarvik::ManagedException& exception)
    {
        raised = exception.exception()->header.klass == zarvik::corlib().null_reference;
    }
    EXPECT_TRUE(raised) << "a null type raises";
}

TEST_F(ScriptResourcesTest, AComponentTypeFindsThatComponentOnAStoredGameObject)
{
    Kovex::GameObject* enemy = MakeGameObject({"Camera"});
    ::Camera* camera = Get<::Camera>(enemy);
    // The container holds only the game object. The camera has no entry of its own, so it can be
    // found only by looking at the components of the stored object.
    resources->m_Container.insert({"prefabs/enemy", PPtr<::Object>(enemy)});
    ZarvikObject* found = Resources_LoadOfType(nullptr, Text("Prefabs\\Enemy"), TypeOf<Camera>(), nullptr);
    // Comparing with the camera's own wrapper shows that the load returns the existing script
    // object for it and not a second one.
    EXPECT_EQ(found, GetOrCreateScriptingWrapper(camera));
    EXPECT_EQ(Resources_LoadOfType(nullptr, Text("prefabs/enemy"), TypeOf<GameObject>(), nullptr),
              GetOrCreateScriptingWrapper(enemy))
        << "the game object itself when it is asked for";
    // The game object carries no mesh, so the path matches but nothing is handed out.
    EXPECT_EQ(Resources_LoadOfType(nullptr, Text("prefabs/enemy"), TypeOf<Mesh>(), nullptr), nullptr);
}

// A global because the hook is a plain function pointer: the lambda assigned to it cannot capture
// a local counter.
int g_ProceduralWaits = 0;

TEST_F(ScriptResourcesTest, EveryLoadWaitsForPendingProceduralTexturesFoundOrNot)
{
    Texture2D* brick = NewTexture();
    resources->m_Container.insert({"textures/brick", PPtr<::Object>(Native(brick))});
    ProceduralLoadingHooks& hooks = GetProceduralLoadingHooks();
    // The hooks are shared by the whole process, so the previous one is put back at the end. The
    // checks in between are EXPECTs, which carry on after a failure and so still reach that line.
    void (*kept)() = hooks.waitForAll;
    hooks.waitForAll = [] { ++g_ProceduralWaits; };
    g_ProceduralWaits = 0;
    EXPECT_EQ(Resources_LoadOfType(nullptr, Text("textures/brick"), TypeOf<Texture2D>(), nullptr), brick);
    EXPECT_EQ(g_ProceduralWaits, 1);
    // The count must rise from 1 to 2 although nothing is found, so the wait cannot depend on the
    // lookup succeeding.
    EXPECT_EQ(Resources_LoadOfType(nullptr, Text("textures/none"), TypeOf<Texture2D>(), nullptr), nullptr);
    EXPECT_EQ(g_ProceduralWaits, 2);
    hooks.waitForAll = kept;
}

TEST_F(ScriptResourcesTest, EveryObjectOfTheTypeIsFoundHiddenOnesToo)
{
    Texture2D* shown = NewTexture();
    Texture2D* hidden = NewTexture();
    Native(hidden)->SetHideFlags(4 | 1);
    ZarvikArray* found = Resources_FindObjectsOfTypeAll(nullptr, TypeOf<Texture2D>(), nullptr);
    ASSERT_NE(found, nullptr);
    bool sawShown = false, sawHidden = false;
    // Other textures may be alive besides these two, so the test looks for both among the results
    // and does not check the array's length.
    for (uint32_t i = 0; i < zarvik_array_length(found); ++i)
    {
        ZarvikObject* element = zarvik::ArrayAt<ZarvikObject*>(found, int64_t(i));
        sawShown |= element == shown;
        sawHidden |= element == hidden;
        EXPECT_NE(element, nullptr);
    }
    EXPECT_TRUE(sawShown);
    EXPECT_TRUE(sawHidden);
    ZarvikArray* meshes = Resources_FindObjectsOfTypeAll(nullptr, TypeOf<Mesh>(), nullptr);
    for (uint32_t i = 0; i < zarvik_array_length(meshes); ++i)
        EXPECT_NE(zarvik::ArrayAt<ZarvikObject*>(meshes, int64_t(i)), shown) << "a texture is no mesh";
}

TEST_F(ScriptResourcesTest, UnloadAssetRefusesComponentsAndDestroysAnAssetAtOnce)
{
    ::Camera* camera = Get<::Camera>(MakeGameObject({"Camera"}));
    auto* wrapper = static_cast<Object*>(GetOrCreateScriptingWrapper(camera));
    LogCapture log;
    // The camera is refused: one message is logged and the wrapper keeps its native object.
    Resources_UnloadAsset(nullptr, wrapper, nullptr);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"UnloadAsset may only be used on individual assets and can not be "
                                                    "used on GameObject's / Components or AssetBundles"}));
    EXPECT_NE(ScriptingWrapperGetCachedPtr(wrapper), nullptr);

    // An asset a script made goes at once, as one loaded from a file does.
    Texture2D* texture = NewTexture();
    // Read before the unload, because afterwards the wrapper no longer leads to the native object.
    // The ID also stays in the fixture's list, where teardown finds nothing behind it and moves
    // on.
    const int32_t id = Native(texture)->GetInstanceID();
    Resources_UnloadAsset(nullptr, texture, nullptr);
    EXPECT_TRUE(log.Empty());
    EXPECT_EQ(InstanceIDToObject(id), nullptr) << "made by a script, destroyed all the same";
    EXPECT_EQ(ScriptingWrapperGetCachedPtr(texture), nullptr);
    // Unloading null is accepted quietly, with neither a message nor an exception.
    Resources_UnloadAsset(nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.Empty());
}
}
