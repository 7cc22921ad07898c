/*
 * Tests the creation of objects from player and script code: built-in primitives, named
 * GameObjects, components added by managed type, interned property names and delayed destruction.
 * The primitive tests first stand in for the player's resources, by storing built-in meshes, a
 * default material ID and a physics interface that records calls; CreatePrimitive then picks these
 * up through global hooks. The component tests pass managed type objects in and follow the
 * returned wrapper back to the engine object. Failures are checked through captured log messages,
 * so a capture must be alive before the call it watches. The global hooks set by the primitive
 * fixture are withdrawn in its TearDown.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Runtime/GfxDevice/Base/FastPropertyName.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Objects/Creation/ScriptedCreation.h"
#include "Runtime/Objects/DelayedCallManager.h"
#include "Runtime/Objects/Lifecycle/DestroyRules.h"
#include "Runtime/Core/Modules/EngineModuleInterfaces.h"
#include "Runtime/Core/Modules/PhysicsModuleInterface.h"
#include "Runtime/Physics/Dynamics/Collider.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Player/BuiltinResourceManager.h"
#include "Runtime/Player/Primitives.h"
#include "Runtime/Player/TimeManager.h"
#include "Runtime/Scripting/MonoBehaviour.h"
#include "Runtime/Scripting/ObjectModelBindings.h"
#include "Runtime/Scripting/ScriptingAPI.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "tests/Runtime/Objects/ObjectTestSupport.h"
#include "tests/Runtime/Objects/StoredObjectProvider.h"
#include "tests/support/Scripting/TestEngineAssembly.h"

namespace
{
using Kovex::GameObject;

// Lists the class IDs in entry order, so comparing the result checks the order of components as
// well as their presence.
std::vector<int> ClassesOf(const GameObject& gameObject)
{
    std::vector<int> classes;
    for (int i = 0; i < gameObject.GetComponentCount(); ++i)
        classes.push_back(gameObject.GetComponentClassIDAtIndex(i));
    return classes;
}

class RecordingPhysics : public IPhysics
{
public:
    void* CreateSharedMesh(Mesh&, bool, const Matrix4x4f&, int) override { return nullptr; }
    void* CreateMeshFromBakedData(bool, const uint8_t*, size_t) override { return nullptr; }
    void ReleaseTriangleMesh(void*) override {}
    Vector3f GetRigidbodyVelocity(Kovex::Component&) override { return Vector3f(); }
    void ReleaseConvexMesh(void*) override {}
    void SetCapsuleColliderHeight(Kovex::Component&, float height) override { heights.push_back(height); }
    std::vector<float> heights;
};

// The query is a plain function without access to the fixture, so the ID reaches it through this
// global.
int32_t g_DefaultMaterialID = 0;
int32_t DefaultMaterialID()
{
    return g_DefaultMaterialID;
}

// The built-in meshes and the default material, as the player would have
// loaded them.
struct PrimitiveFixture : ::testing::Test
{
    // The meshes must be stored before the resource manager is initialized and asked for them, and
    // all hooks must be in place before a test creates a primitive.
    void SetUp() override
    {
        // The meshes are stored objects of the built-in resource file,
        // loaded (and named) when first asked for.
        BuiltinResourceManager& resources = GetBuiltinResourceManager();
        const std::pair<const char*, int64_t> builtinMeshes[] = {
            {"New-Sphere.fbx", 10207}, {"New-Capsule.fbx", 10208}, {"New-Cylinder.fbx", 10206},
            {"Cube.fbx", 10202},       {"New-Plane.fbx", 10209},   {"Quad.fbx", 10210}};
        // The lambda copies name under an init capture, because C++17 does not let a lambda
        // capture a structured binding directly.
        for (auto [name, localID] : builtinMeshes)
            GetStoredObjects().AddStoredObject(resources.GetResourcePath(), localID, kClassMesh,
                                               [name = name](Object& mesh)
                                               {
                                                   // The name is set while the object loads; MeshID
                                                   // later finds the mesh by it.
                                                   mesh.SetName(name);
                                                   // The cube's collider fits these bounds.
                                                   if (std::string(name) == "Cube.fbx")
                                                       static_cast<Mesh&>(mesh).SetLocalAABB(AABB(
                                                           Vector3f(0.0f, 0.5f, 0.0f), Vector3f(0.5f, 1.0f, 1.5f)));
                                               });
        resources.InitializeResources();
        // Asking for each resource by name is what loads it. The pointers stay valid until
        // DestroyAllResources.
        for (auto [name, localID] : builtinMeshes)
            meshes.push_back(dynamic_cast<Mesh*>(resources.GetResource(kClassMesh, name)));
        // Object creation only stores the default material's ID; any object
        // stands for it here.
        material = MakeObject<Mesh>();
        material->SetName("Default-Material");
        // Stored before the query is installed, so the query cannot hand out the ID of an earlier
        // test's object.
        g_DefaultMaterialID = material->GetInstanceID();
        SetDefaultMaterialQuery(&DefaultMaterialID);
        SetIPhysics(&physics);
    }
    // The hooks are cleared first, since physics is a member that dies with the fixture. The
    // GameObjects then go before the meshes and the material they refer to.
    void TearDown() override
    {
        SetIPhysics(nullptr);
        SetDefaultMaterialQuery(nullptr);
        for (GameObject* gameObject : made)
            DestroyObjectImmediateChecked(gameObject, false);
        // Unloads the meshes.
        GetBuiltinResourceManager().DestroyAllResources();
        DestroySingleObject(material);
    }
    // Only successful results are recorded, so TearDown does not meet a null pointer when a test
    // asks for an unknown type.
    GameObject* Primitive(int type)
    {
        GameObject* gameObject = CreatePrimitive(type);
        if (gameObject != nullptr)
            made.push_back(gameObject);
        return gameObject;
    }
    // Returns 0 for an unknown name. That is also the ID of an empty reference, so a misspelt name
    // would match a filter that has no mesh.
    int32_t MeshID(const std::string& name) const
    {
        for (Mesh* mesh : meshes)
            if (name == mesh->GetName())
                return mesh->GetInstanceID();
        return 0;
    }

    std::vector<Mesh*> meshes;
    Mesh* material = nullptr;
    RecordingPhysics physics;
    // Destroyed in TearDown; a test that creates GameObjects in another way has to add them here
    // or destroy them itself.
    std::vector<GameObject*> made;
};

TEST_F(PrimitiveFixture, CubeHasItsMeshAFittedColliderAndTheDefaultMaterial)
{
    // Created before the cube, so an empty list shows that creation logged nothing.
    LogCapture capture;
    GameObject* cube = Primitive(kPrimitiveCube);
    ASSERT_NE(cube, nullptr);
    EXPECT_TRUE(capture.Messages().empty());
    EXPECT_STREQ(cube->GetName(), "Cube");
    EXPECT_TRUE(cube->IsActive());
    // Fixes the order of creation: the collider sits between the filter and the renderer.
    EXPECT_EQ(ClassesOf(*cube),
              (std::vector<int>{kClassTransform, kClassMeshFilter, kClassBoxCollider, kClassMeshRenderer}));

    MeshFilter* filter = dynamic_cast<MeshFilter*>(cube->QueryComponentExactClassID(kClassMeshFilter));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetSharedMeshID(), MeshID("Cube.fbx"));
    // Reset again after the mesh was assigned.
    BoxCollider* collider = dynamic_cast<BoxCollider*>(cube->QueryComponentExactClassID(kClassBoxCollider));
    ASSERT_NE(collider, nullptr);
    // The size is twice the extents given in SetUp: (0.5, 1.0, 1.5) becomes (1, 2, 3). A collider
    // that was not fitted to the mesh bounds would fail here.
    EXPECT_EQ(collider->GetSize(), Vector3f(1.0f, 2.0f, 3.0f));
    // The centre is taken over from the bounds unchanged.
    EXPECT_EQ(collider->GetCenter(), Vector3f(0.0f, 0.5f, 0.0f));
    MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(cube->QueryComponentExactClassID(kClassMeshRenderer));
    ASSERT_NE(renderer, nullptr);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterialID(0), material->GetInstanceID());
}

// Runs all six types through one table. Where the collider class is not registered, the primitive
// must still be complete apart from the collider, and exactly one message must name the class.
TEST_F(PrimitiveFixture, EveryTypeNamesItselfAndSkipsColliderClassesItLacks)
{
    struct Case
    {
        int type;
        const char* name;
        const char* mesh;
        int colliderClass; // -1: the class is missing and reported
        const char* missingClass;
    } cases[] = {
        {kPrimitiveSphere, "Sphere", "New-Sphere.fbx", -1, "SphereCollider"},
        {kPrimitiveCapsule, "Capsule", "New-Capsule.fbx", -1, "CapsuleCollider"},
        {kPrimitiveCylinder, "Cylinder", "New-Cylinder.fbx", -1, "CapsuleCollider"},
        {kPrimitiveCube, "Cube", "Cube.fbx", kClassBoxCollider, nullptr},
        {kPrimitivePlane, "Plane", "New-Plane.fbx", kClassMeshCollider, nullptr},
        {kPrimitiveQuad, "Quad", "Quad.fbx", kClassMeshCollider, nullptr},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case, so messages of the previous type are not counted again.
        LogCapture capture;
        GameObject* gameObject = Primitive(c.type);
        ASSERT_NE(gameObject, nullptr) << c.name;
        EXPECT_STREQ(gameObject->GetName(), c.name);
        // Builds the expected entries in creation order. A sphere gives Transform, MeshFilter,
        // MeshRenderer; a plane has a MeshCollider before the renderer.
        std::vector<int> expected{kClassTransform, kClassMeshFilter};
        if (c.colliderClass >= 0)
            expected.push_back(c.colliderClass);
        expected.push_back(kClassMeshRenderer);
        EXPECT_EQ(ClassesOf(*gameObject), expected) << c.name;

        // Stays empty for types with a collider class, so the comparison also fails on an
        // unexpected message.
        std::vector<std::string> expectedMessages;
        if (c.missingClass != nullptr)
            expectedMessages.push_back(std::string("Can't add component because class '") + c.missingClass +
                                       "' doesn't exist!");
        EXPECT_EQ(capture.Messages(), expectedMessages) << c.name;

        EXPECT_EQ(
            dynamic_cast<MeshFilter*>(gameObject->QueryComponentExactClassID(kClassMeshFilter))->GetSharedMeshID(),
            MeshID(c.mesh))
            << c.name;
        // A mesh collider takes the filter's mesh when reset after it was assigned.
        if (c.colliderClass == kClassMeshCollider)
        {
            // The ID equals that of the filter's mesh, which shows that the mesh was in place when
            // the collider was reset.
            EXPECT_EQ(dynamic_cast<MeshCollider*>(gameObject->QueryComponentExactClassID(kClassMeshCollider))
                          ->GetSharedMeshInstanceID(),
                      MeshID(c.mesh))
                << c.name;
        }
    }
    // No capsule collider class: the height step finds nothing.
    EXPECT_TRUE(physics.heights.empty());
}

// The six types occupy 0 to 5, so 6 and -1 are the nearest values on either side.
TEST_F(PrimitiveFixture, OutOfRangeTypesCreateNothing)
{
    // Comparing the number of live objects also catches a GameObject that was created and then
    // abandoned, which the null result would not show.
    const size_t before = GetLiveObjectCount();
    EXPECT_EQ(Primitive(6), nullptr);
    EXPECT_EQ(Primitive(-1), nullptr);
    EXPECT_EQ(GetLiveObjectCount(), before);
}

TEST_F(PrimitiveFixture, MissingMeshAndMaterialLeaveEmptyReferences)
{
    // Destroys the meshes that SetUp loaded, so the pointers in meshes are dead from here on and
    // MeshID must not be called in this test.
    GetBuiltinResourceManager().DestroyAllResources();
    SetDefaultMaterialQuery(nullptr);
    GameObject* quad = Primitive(kPrimitiveQuad);
    ASSERT_NE(quad, nullptr);
    EXPECT_EQ(dynamic_cast<MeshFilter*>(quad->QueryComponentExactClassID(kClassMeshFilter))->GetSharedMeshID(), 0);
    // Found through the base class, since the test needs just the material list and not the exact
    // renderer.
    Renderer* renderer = dynamic_cast<Renderer*>(quad->QueryComponentDerivedFrom(kClassRenderer));
    // The renderer keeps its one material slot even without a default material; the slot then
    // holds ID 0.
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterialID(0), 0);
}

// A null name is replaced by the default name, while a given name is kept as it is.
TEST(ScriptedCreation, GameObjectWithTransformOnly)
{
    struct Case
    {
        const char* name;
        const char* expected;
    } cases[] = {{nullptr, "New Game Object"}, {"Hero", "Hero"}, {"", ""}};
    for (const Case& c : cases)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(c.name);
        ASSERT_NE(gameObject, nullptr);
        EXPECT_STREQ(gameObject->GetName(), c.expected);
        EXPECT_EQ(ClassesOf(*gameObject), std::vector<int>{kClassTransform});
        EXPECT_TRUE(gameObject->IsActive());
        DestroyObjectImmediateChecked(gameObject, false);
    }
}

// Gives each test a GameObject named "Target" that has just a Transform, and two script classes
// where Boss derives from Enemy. Component counts in the tests include that Transform.
struct AddByTypeFixture : ::testing::Test
{
    static void SetUpTestSuite()
    {
        // The local static keeps the image and classes from being defined again if the suite is
        // set up more than once in a run. Scripting itself is started each time.
        static const bool defined = []
        {
            ZarvikImage* image = zarvik::register_image("AddByType.dll");
            enemy = DefineTestScriptClass(image, "Game", "Enemy");
            boss = DefineTestScriptClass(image, "Game", "Boss", enemy);
            return true;
        }();
        (void)defined;
        StartTestScripting({"AddByType.dll"});
    }
    void SetUp() override { gameObject = CreateGameObjectWithTransform("Target"); }
    // The GameObject goes first, because its behaviours refer to the scripts. Each class is then
    // looked up until no script is left; the loop ends because a destroyed script is no longer
    // found.
    void TearDown() override
    {
        DestroyObjectImmediateChecked(gameObject, false);
        for (ZarvikClass* klass : {enemy, boss})
            while (MonoScript* script = FindMonoScriptForClass(GetScriptingManager().GetScripts(), klass))
                DestroySingleObject(script);
    }
    // Goes from a name to the class and then to its managed type object, which is what
    // AddComponentByScriptingType takes.
    static ScriptingObjectPtr TypeOf(const char* nameSpace, const char* name)
    {
        return scripting_class_get_type_object(FindScriptingClassInAssemblies("", nameSpace, name));
    }

    // Made anew for each test, unlike the two classes below, which are static and outlive it.
    GameObject* gameObject = nullptr;
    static inline ZarvikClass* enemy = nullptr;
    static inline ZarvikClass* boss = nullptr;
};

// Follows one component both ways: from the returned wrapper to the engine object by its cached
// pointer and instance ID, and from the engine object back to the same wrapper.
TEST_F(AddByTypeFixture, EngineClassesByTheirManagedName)
{
    ScriptingObjectPtr box = TypeOf("KovexEngine", "BoxCollider");
    LogCapture capture;
    ScriptingObjectPtr first = AddComponentByScriptingType(*gameObject, box);
    ASSERT_NE(first, nullptr);
    Object* added = static_cast<Object*>(ScriptingWrapperGetCachedPtr(first));
    EXPECT_EQ(added, gameObject->QueryComponentExactClassID(kClassBoxCollider));
    EXPECT_EQ(ScriptingWrapperGetInstanceID(first), added->GetInstanceID());
    // The same managed object comes back for the same component.
    EXPECT_EQ(GetOrCreateScriptingWrapper(added), first);
    EXPECT_NE(AddComponentByScriptingType(*gameObject, box), nullptr); // several allowed
    EXPECT_TRUE(capture.Messages().empty());
}

// Two different refusals: no type at all, and a managed type that is no component class. Both
// return null, log their own message and add nothing.
TEST_F(AddByTypeFixture, InvalidAndForeignTypesAreWarnings)
{
    LogCapture capture;
    EXPECT_EQ(AddComponentByScriptingType(*gameObject, nullptr), nullptr);
    EXPECT_EQ(AddComponentByScriptingType(*gameObject, TypeOf("KovexEngine", "Vector3")), nullptr);
    EXPECT_EQ(capture.Messages(),
              (std::vector<std::string>{"AddComponent asking for invalid type",
                                        "AddComponent asking for \"Vector3\" which is not a Kovex engine type."}));
    // The Transform from SetUp is still the single component.
    EXPECT_EQ(gameObject->GetComponentCount(), 1);
}

// The type is valid here, but the GameObject already has a Transform. The message names both the
// component and the GameObject.
TEST_F(AddByTypeFixture, RefusedAddIsLogged)
{
    LogCapture capture;
    EXPECT_EQ(AddComponentByScriptingType(*gameObject, TypeOf("KovexEngine", "Transform")), nullptr);
    EXPECT_EQ(capture.Messages(),
              std::vector<std::string>{"Can't add component 'Transform' to Target because such a component is already "
                                       "added to the game object!"});
}

// Adding the same script class twice gives two behaviours with separate wrappers that share one
// MonoScript.
TEST_F(AddByTypeFixture, ScriptClassesGetAScriptObjectOnce)
{
    ScriptingObjectPtr bossType = scripting_class_get_type_object(boss);
    ScriptingObjectPtr first = AddComponentByScriptingType(*gameObject, bossType);
    ASSERT_NE(first, nullptr);
    MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(static_cast<Object*>(ScriptingWrapperGetCachedPtr(first)));
    ASSERT_NE(behaviour, nullptr);
    // Entry 0 is the Transform, so the new behaviour is entry 1. Its class ID is that of
    // MonoBehaviour; the script class is known to the behaviour itself.
    EXPECT_EQ(gameObject->GetComponentClassIDAtIndex(1), kClassMonoBehaviour);
    EXPECT_EQ(behaviour->GetScriptClass(), boss);
    EXPECT_EQ(scripting_object_get_class(first), boss) << "the wrapper is the script's own instance";
    // The script was not created by the test, so finding it here shows that adding the component
    // made it.
    MonoScript* script = FindMonoScriptForClass(GetScriptingManager().GetScripts(), boss);
    ASSERT_NE(script, nullptr);
    EXPECT_EQ(behaviour->GetScript(), script);

    ScriptingObjectPtr second = AddComponentByScriptingType(*gameObject, bossType);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(dynamic_cast<MonoBehaviour*>(static_cast<Object*>(ScriptingWrapperGetCachedPtr(second)))->GetScript(),
              script);
    // The Transform and two behaviours.
    EXPECT_EQ(gameObject->GetComponentCount(), 3);
}

// The same name gives the same ID, different names give different IDs, and null gives -1, which no
// valid name can have because IDs start at 0.
TEST(ScriptedCreation, PropertyNamesInternOnce)
{
    // The shader property-name registry, as engine start-up creates it.
    const bool created = !FastPropertyName::RegistryExists();
    if (created)
        FastPropertyName::InitRegistry();
    const int color = PropertyNameToID("_Color");
    EXPECT_GE(color, 0);
    EXPECT_EQ(PropertyNameToID("_Color"), color);
    EXPECT_NE(PropertyNameToID("_MainTex"), color);
    EXPECT_EQ(PropertyNameToID(nullptr), -1);
    // Cleans up just what this test created; a registry that existed before is left to its owner.
    if (created)
        FastPropertyName::CleanupRegistry();
}

// Drives the clock by hand. The delay is 2.0, so the update at 1.0 must leave the object alive and
// the one at 2.5 must destroy it together with its Transform.
TEST(ScriptedCreation, DelayedDestroyRunsWhenDue)
{
    TimeManager* time = MakeObject<TimeManager>();
    DelayedCallManager* manager = MakeObject<DelayedCallManager>();
    // Both managers are installed before anything is scheduled, since scheduling goes through the
    // global managers.
    SetGlobalManager(kTimeManager, time);
    SetGlobalManager(kDelayedCallManager, manager);

    GameObject* doomed = CreateGameObjectWithTransform("Doomed");
    // The IDs are noted now because the pointers cannot be used after the destruction; a lookup by
    // ID can still tell that the objects are gone.
    const int32_t doomedID = doomed->GetInstanceID();
    const int32_t transformID = doomed->GetComponentAtIndex(0).GetInstanceID();
    ScheduleDelayedDestroy(doomed, 2.0f);
    ScheduleDelayedDestroy(nullptr, 0.0f); // nothing to destroy: dropped when due

    // Both clocks are set to the same time, and the frame count is advanced so that each update
    // belongs to a new frame.
    time->m_DynamicTime.m_CurFrameTime = time->m_ActiveTime.m_CurFrameTime = 1.0;
    ++time->m_FrameCount;
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(FindInstanceIDInMap(doomedID), doomed);

    time->m_DynamicTime.m_CurFrameTime = time->m_ActiveTime.m_CurFrameTime = 2.5;
    ++time->m_FrameCount;
    manager->Update(kRunDynamicFrameRate);
    EXPECT_EQ(FindInstanceIDInMap(doomedID), nullptr);
    EXPECT_EQ(FindInstanceIDInMap(transformID), nullptr);
    // Covers both scheduled calls, the one that destroyed the object and the one for null.
    EXPECT_EQ(manager->GetCallCount(), 0u);

    DestroySingleObject(manager);
    DestroySingleObject(time);
}
}
