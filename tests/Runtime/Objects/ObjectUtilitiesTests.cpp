/*
 * Tests the helpers that describe, find and awaken objects: display names, the main camera,
 * hierarchy paths, component searches and ResetAndAwake. Each test builds small hierarchies
 * through ObjectTestSupport, calls a helper and compares the result, then destroys what it made.
 * Classes such as the camera are played by test components whose container entry carries another
 * class ID. Script types come from one test assembly that is defined on first use and shared by
 * the tests.
 */
#include <gtest/gtest.h>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/ObjectUtilities.h"
#include "Runtime/Objects/RendererLinks.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
using Kovex::GameObject;

// FindMainCamera is expected to match this tag value and no neighbouring one.
constexpr uint16_t kMainCameraTag = 5;

// Plays a component of a class this runtime cannot produce yet.
template <class T>
T* AppendAs(GameObject& gameObject, int classID)
{
    // The entry just appended is the last one, so back() is the one to relabel. Only the
    // container's class ID changes; the component's own GetClassID still returns that of T, so
    // this works for lookups that go by the entry.
    T* component = MakeObject<T>();
    gameObject.AppendComponentEntry(component);
    gameObject.GetComponentContainerInternal().back().classID = classID;
    return component;
}

// The script classes of these tests, in an assembly the scripting
// manager loads.
struct UtilityScripts
{
    // enemyAI and enemy share the name "Enemy" in different namespaces, and boss derives from
    // enemy.
    ZarvikClass *enemyAI, *mover, *enemy, *boss, *other;
};
const UtilityScripts& Scripts()
{
    // The classes are defined once, on the first call. Enemy has to exist before Boss, which takes
    // it as its parent.
    static const UtilityScripts scripts = []
    {
        ZarvikImage* image = zarvik::register_image("ObjectUtilities.dll");
        UtilityScripts made{};
        made.enemyAI = DefineTestScriptClass(image, "Game.AI", "Enemy");
        made.mover = DefineTestScriptClass(image, "", "Mover");
        made.enemy = DefineTestScriptClass(image, "Game", "Enemy");
        made.boss = DefineTestScriptClass(image, "Game", "Boss", made.enemy);
        made.other = DefineTestScriptClass(image, "Game", "Other");
        return made;
    }();
    // Outside the initializer, so it runs on each call, and after the image it names has been
    // registered.
    StartTestScripting({"ObjectUtilities.dll"});
    return scripts;
}

MonoScript* MakeScript(ZarvikClass* klass)
{
    return MonoScript::CreateForClass(klass);
}

// A null script is allowed and gives a MonoBehaviour without a script class.
MonoBehaviour* AddBehaviour(GameObject& gameObject, MonoScript* script)
{
    MonoBehaviour* behaviour = MakeObject<MonoBehaviour>();
    gameObject.AddComponentInternal(behaviour);
    behaviour->SetScript(script);
    return behaviour;
}

TEST(ObjectUtilities, ObjectToStringNamesTheEngineOrScriptType)
{
    EXPECT_EQ(ObjectToString(nullptr), "null");

    Mesh* mesh = MakeObject<Mesh>();
    mesh->SetName("Cube");
    EXPECT_EQ(ObjectToString(mesh), "Cube (KovexEngine.Mesh)");
    DestroySingleObject(mesh);

    GameObject* player = MakeGameObject("Player");
    EXPECT_EQ(ObjectToString(player), "Player (KovexEngine.GameObject)");
    // A component has no name of its own and is shown under its GameObject's name, with its own
    // type.
    EXPECT_EQ(ObjectToString(TransformOf(*player)), "Player (KovexEngine.Transform)");

    MonoScript* spacedScript = MakeScript(Scripts().enemyAI);
    MonoScript* plainScript = MakeScript(Scripts().mover);
    EXPECT_EQ(ObjectToString(AddBehaviour(*player, spacedScript)), "Player (Game.AI.Enemy)");
    EXPECT_EQ(ObjectToString(AddBehaviour(*player, plainScript)), "Player (Mover)");
    // The behaviours go before the scripts they refer to. The same order is kept in the other
    // script test.
    DestroyGameObject(player);
    DestroySingleObject(spacedScript);
    DestroySingleObject(plainScript);
}

// Keeps each GameObject it makes until TearDown, so cameras of a finished test cannot be found by
// the next one.
struct MainCameraFixture : ::testing::Test
{
    void TearDown() override
    {
        for (GameObject* gameObject : made)
            DestroyGameObject(gameObject);
    }
    // A GameObject with a Camera (a behaviour under the camera's class ID).
    TestBehaviour* Camera(const char* name, uint16_t tag, bool enabled, bool active = true)
    {
        GameObject* gameObject = MakeGameObject(name, active);
        made.push_back(gameObject);
        gameObject->SetTag(tag);
        // The tag is already set when the camera is appended, and the enabled state comes last.
        TestBehaviour* camera = AppendAs<TestBehaviour>(*gameObject, kClassCamera);
        camera->SetEnabled(enabled);
        return camera;
    }
    std::vector<GameObject*> made;
};

TEST_F(MainCameraFixture, FirstEnabledCameraOfATaggedActiveGameObject)
{
    EXPECT_EQ(FindMainCamera(), nullptr);
    GameObject* noCamera = MakeGameObject("Empty");
    made.push_back(noCamera);
    noCamera->SetTag(kMainCameraTag);
    // Each of these misses one condition: the tag, the active state, or the tag by one (6 instead
    // of 5). With the tagged object that has no camera, none may be returned.
    Camera("Untagged", 0, true);
    Camera("Inactive", kMainCameraTag, true, false);
    Camera("OtherTag", kMainCameraTag + 1, true);
    EXPECT_EQ(FindMainCamera(), nullptr);

    TestBehaviour* disabled = Camera("First", kMainCameraTag, false);
    TestBehaviour* second = Camera("Second", kMainCameraTag, true);
    Camera("Third", kMainCameraTag, true);
    EXPECT_EQ(FindMainCamera(), second);

    // Enabling the first camera last still makes it win over the second, so the order follows the
    // tagged GameObjects and not the time of enabling.
    disabled->SetEnabled(true);
    EXPECT_EQ(FindMainCamera(), disabled);
}

TEST(ObjectUtilities, SceneHierarchyPaths)
{
    GameObject* world = MakeGameObject("World");
    GameObject* arm = MakeGameObject("Arm");
    GameObject* hand = MakeGameObject("Hand");
    TransformOf(*arm)->SetParent(TransformOf(*world));
    TransformOf(*hand)->SetParent(TransformOf(*arm));
    TestComponent* grip = MakeObject<TestComponent>();
    hand->AddComponentInternal(grip);

    // A GameObject and a component on it give the same path, built from the root down.
    EXPECT_EQ(GetSceneHierarchyPath(world), "World");
    EXPECT_EQ(GetSceneHierarchyPath(hand), "World/Arm/Hand");
    EXPECT_EQ(GetSceneHierarchyPath(grip), "World/Arm/Hand");
    EXPECT_EQ(FormatSceneHierarchyPath(grip), "Scene hierarchy path \"World/Arm/Hand\"");
    // An unnamed GameObject still takes its place in the path.
    world->SetName("");
    EXPECT_EQ(GetSceneHierarchyPath(hand), "/Arm/Hand");

    Mesh* mesh = MakeObject<Mesh>();
    mesh->SetName("Asset");
    GameObject* bare = MakeObject<GameObject>();
    bare->Reset();
    bare->SetName("Bare");
    TestComponent* loose = MakeObject<TestComponent>();
    // Four inputs without a path: null, an asset, a GameObject without a Transform, and a
    // component without a GameObject. The list type is spelled out because the elements have
    // different pointer types.
    for (Object* nothing : std::initializer_list<Object*>{nullptr, mesh, bare, loose})
    {
        EXPECT_EQ(GetSceneHierarchyPath(nothing), "");
        EXPECT_EQ(FormatSceneHierarchyPath(nothing), "");
    }
    DestroySingleObject(loose);
    DestroySingleObject(bare);
    DestroySingleObject(mesh);
    // Children are destroyed before their parents, since DestroyGameObject frees one object with
    // its components.
    DestroyGameObject(hand);
    DestroyGameObject(arm);
    DestroyGameObject(world);
}

TEST(ObjectUtilities, FindComponentExactInParentsTakesTheExactClassOnly)
{
    GameObject* canvasObject = MakeGameObject("Canvas");
    GameObject* panel = MakeGameObject("Panel");
    GameObject* button = MakeGameObject("Button");
    TransformOf(*panel)->SetParent(TransformOf(*canvasObject));
    TransformOf(*button)->SetParent(TransformOf(*panel));
    // The canvas is appended before base, so both searches that end at this object have to pick by
    // class ID.
    TestComponent* canvas = AppendAs<TestComponent>(*canvasObject, kClassCanvas);
    TestComponent* base = MakeObject<TestComponent>();
    canvasObject->AddComponentInternal(base);
    panel->AddComponentInternal(MakeObject<TestDerivedComponent>());

    // The search climbs from Button over Panel to Canvas. The next check shows that it begins with
    // the given object itself.
    EXPECT_EQ(FindComponentExactInParents(*button, kClassCanvas), canvas);
    EXPECT_EQ(FindComponentExactInParents(*canvasObject, kClassCanvas), canvas);
    // The panel's component derives from the class asked for: not taken.
    EXPECT_EQ(FindComponentExactInParents(*button, kClassTestComponent), base);
    // With no match up to the root the result is null.
    EXPECT_EQ(FindComponentExactInParents(*button, kClassTestBehaviour), nullptr);

    DestroyGameObject(button);
    DestroyGameObject(panel);
    DestroyGameObject(canvasObject);
}

TEST(ObjectUtilities, QueryComponentOfClassOrScript)
{
    MonoScript* enemyScript = MakeScript(Scripts().enemy);
    MonoScript* bossScript = MakeScript(Scripts().boss);
    MonoScript* otherScript = MakeScript(Scripts().other);

    GameObject* gameObject = MakeGameObject("Actor");
    TestDerivedComponent* derived = MakeObject<TestDerivedComponent>();
    gameObject->AddComponentInternal(derived);
    // Entries after the Transform are now derived, unscripted, asBoss and asEnemy. The
    // expectations below depend on this order.
    MonoBehaviour* unscripted = AddBehaviour(*gameObject, nullptr);
    MonoBehaviour* asBoss = AddBehaviour(*gameObject, bossScript);
    MonoBehaviour* asEnemy = AddBehaviour(*gameObject, enemyScript);

    // Unlike the exact search above, this query accepts a derived class.
    EXPECT_EQ(QueryComponentOfClassOrScript(*gameObject, kClassTestComponent, nullptr), derived);
    // The script is ignored unless the class asked for is MonoBehaviour, so the first behaviour
    // wins although it has no script.
    EXPECT_EQ(QueryComponentOfClassOrScript(*gameObject, kClassBehaviour, enemyScript), unscripted);
    // Asking for MonoBehaviour without a script finds nothing, not even the behaviour that has
    // none.
    EXPECT_EQ(QueryComponentOfClassOrScript(*gameObject, kClassMonoBehaviour, nullptr), nullptr);
    // A Boss is an Enemy, and comes first.
    EXPECT_EQ(QueryComponentOfClassOrScript(*gameObject, kClassMonoBehaviour, enemyScript), asBoss);
    EXPECT_EQ(QueryComponentOfClassOrScript(*gameObject, kClassMonoBehaviour, bossScript), asBoss);
    EXPECT_EQ(QueryComponentOfClassOrScript(*gameObject, kClassMonoBehaviour, otherScript), nullptr);
    (void)asEnemy;

    EXPECT_EQ(IsMonoBehaviour(asEnemy), asEnemy);
    EXPECT_EQ(IsMonoBehaviour(derived), nullptr);
    EXPECT_EQ(IsMonoBehaviour(nullptr), nullptr);

    DestroyGameObject(gameObject);
    for (MonoScript* script : {enemyScript, bossScript, otherScript})
        DestroySingleObject(script);
}

TEST(ObjectUtilities, ResetAndAwakeRunsModeZero)
{
    // The log is shared with other tests and may still hold their entries.
    CallLog().clear();
    TestComponent* component = MakeObject<TestComponent>();
    component->label = "fresh";
    ResetAndAwake(*component);
    EXPECT_EQ(CallLog(), std::vector<std::string>{"fresh:awake0"});
    DestroySingleObject(component);
}
}
